/*
 * Builds a link label that carries only the page path; the help root is put in front at each
 * click, so a label already shown follows a changed root.
 */
#include "editors/conditions/help_label_ui.h"

#include "common/online_help.h"
#include "platform/ui/guarded_slot.h"

#include <QLabel>

namespace ros {

QLabel* EditorHelpLabel(QWidget* parent, const QString& path, const QString& where, const QString& text)
{
    auto* l = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(path, text.toHtmlEscaped()), parent);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    QObject::connect(l, &QLabel::linkActivated, parent,
                     guardedSlot(where, [](const QString& p) { OnlineHelp(HelpRootAddress() + p); }));
    return l;
}

}  // namespace ros
