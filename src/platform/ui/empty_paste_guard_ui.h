// A paste with nothing to paste. Qt's text boxes (QPlainTextEdit,
// QTextEdit) paste what the clipboard holds without asking first whether
// it holds anything, and the installed Qt ends the program there when the
// clipboard offers no format at all: on X11 the clipboard is empty after a
// fresh login, or once the program that copied has ended.
//
// The guard, installed once per application before the first window
// shows, takes the paste key (Ctrl+V, Shift+Insert) with an empty or
// vanished clipboard as nothing to paste in every control of the program,
// and likewise the middle click that pastes X11's selection into a text
// box while no selection is offered.
#pragma once

namespace ros {

void InstallEmptyPasteGuard();

}  // namespace ros
