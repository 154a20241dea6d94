/*
 * An application-wide event filter swallows paste keys and middle-button releases when the
 * clipboard or selection offers no format. InstallEmptyPasteGuard() hangs a single filter object
 * on the application, which shows it events ahead of their receivers. Returning true from
 * eventFilter() ends the event there; false lets it travel on.
 */
#include "platform/ui/empty_paste_guard_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace ros {

namespace {

// The clipboard (or the selection) offers nothing: no data, or data of no
// format (its owner gone).
bool nothingToPaste(QClipboard::Mode mode)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    return !data || data->formats().isEmpty();
}

// A text box, or the viewport it takes its clicks on.
bool isTextBox(const QWidget* w)
{
    for (int up = 0; w && up < 2; ++up, w = w->parentWidget())
        if (qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w)) return true;
    return false;
}

class EmptyPasteGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The application's filter also sees objects that are not widgets, such as a QWindow; the
        // cast to QWidget below relies on this test.
        if (!watched->isWidgetType()) return false;
        if (e->type() == QEvent::KeyPress)
            return static_cast<QKeyEvent*>(e)->matches(QKeySequence::Paste) && nothingToPaste(QClipboard::Clipboard);
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton)
            return QGuiApplication::clipboard()->supportsSelection() && isTextBox(static_cast<QWidget*>(watched)) &&
                   nothingToPaste(QClipboard::Selection);
        return false;
    }
};

}  // namespace

void InstallEmptyPasteGuard()
{
    const QString name = QStringLiteral("ros_empty_paste_guard");
    QCoreApplication* app = QCoreApplication::instance();
    // The named child marks the guard as installed, so a second call adds nothing; without an
    // application object the call has no effect.
    if (!app || app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
    auto* guard = new EmptyPasteGuard(app);
    guard->setObjectName(name);
    app->installEventFilter(guard);
}

}  // namespace ros
