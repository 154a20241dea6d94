// The help link of the condition editors: a label whose click opens the
// online help page `path` (under the configured help root), inside the
// handlers' guard named `where`.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace ros {

QLabel* EditorHelpLabel(QWidget* parent, const QString& path, const QString& where,
                        const QString& text = QStringLiteral("ヘルプ"));

}  // namespace ros
