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

// The tip of an editor's button that copies the shown data.
inline const QString kCopyButtonTip =
    QStringLiteral("表示中のデータをクリップボードにコピーします。エクセルなどに貼り付けて御利用下さい。");

}  // namespace ros
