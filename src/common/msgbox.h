// MyMsgBox: the program's own modal message box. The request travels as one
// packet in gDialog.DialogParam (eleven fields joined by U+0001) and through
// the UI seam, whose real implementation is the window frmMsgBox; the answer
// uses the platform's numbering (answer::).
#pragma once

#include <functional>

#include "platform/ui/ui.h"

#include <QString>
#include <QStringList>

namespace ros {

int MyMsgBox(const QString& prompt, int buttons, const QString& title, int width, int height, int waitMs = 0,
             const QString& text1 = QString(), qint32 colour1 = -1, const QString& text2 = QString(),
             qint32 colour2 = -1, const QString& text3 = QString(), qint32 colour3 = -1, qint32 mode = -1);

// The request packet of a box and its reading back (missing fields are
// empty, numbers read with Val).
QString MsgBoxPacket(const MsgBoxRequest& r);
MsgBoxRequest MsgBoxFromPacket(const QString& packet);

// Captions of the buttons of a button set, left to right ("Ok", "Cancel",
// "中止", …); empty for sets 5 and above.
QStringList MsgBoxCaptions(int buttons);
// Index (0..2) of the default button of a button set.
int MsgBoxDefaultIndex(int buttons);
// The button Esc and the close box press, as Qt's message boxes choose it:
// the only button, else キャンセル, else いいえ, else 中止; -1 when none.
int MsgBoxEscapeIndex(int buttons);
// The answer a caption stands for; 0 for anything else.
int MsgBoxAnswerOf(const QString& caption);
// The caption of an answer in the box's own wording; empty for 0.
QString MsgBoxCaptionOf(int answer);

// The countdown field of a box started with waitMs when remainingMs are
// left: the whole seconds last passed (a 5000 ms box shows 4 from its
// first second on, then 3, 2, 1 and 0). False while no whole second has
// passed yet (the field stays empty).
bool MsgBoxCountdownText(qint64 waitMs, qint64 remainingMs, QString* text);

// Store the box's outer size (pixels) through the keeper the store installs
// (into 幅_MyMsgBox / 高_MyMsgBox of the open database). Never raises; does
// nothing while no keeper is installed.
void RememberMsgBoxSize(int widthPx, int heightPx);
// The store installs its keeper with the main connection (store/msgbox_size.h).
void SetMsgBoxSizeKeeper(std::function<void(int, int)> fn);

// The character that separates the fields of the packet.
inline QChar MsgBoxFieldSeparator() { return QChar(0x0001); }

}  // namespace ros
