#include "common/dialog_place_ui.h"

#include "common/colour_ui.h"
#include "common/dialog_place.h"
#include "common/window_place_ui.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ros {

namespace {

QRect screenPx() { return WindowArea(); }

}  // namespace

qint32 GetDialogLeft(const QWidget* dialog)
{
    const int w = dialog ? dialog->frameGeometry().width() : 0;
    return DialogLeftAt(PxToTwipsX(w), QCursor::pos().x(), PxToTwipsX(screenPx().right() + 1));
}

qint32 GetDialogTop(const QWidget* dialog)
{
    const int h = dialog ? dialog->frameGeometry().height() : 0;
    return DialogTopAt(PxToTwipsY(h), QCursor::pos().y(), PxToTwipsY(screenPx().bottom() + 1));
}

void PlaceDialog(QWidget* dialog)
{
    if (!dialog) return;
    dialog->move(TwipsToPxX(GetDialogLeft(dialog)), TwipsToPxY(GetDialogTop(dialog)));
    // Wholly on the screen, frame included, and above its opener.
    PlaceWindow(dialog);
}

}  // namespace ros
