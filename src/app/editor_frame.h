// The frame around every settings editor: the before-step clears the
// change keys and flags and takes the main window out of the way, the
// after-step refreshes the workbook and memory by what the editor changed
// (the full refresh for the member data, the period or when asked; else
// the light one by the change keys) and gives the main window back. Scope
// guards make sure that an error inside an editor or a refresh never
// leaves the main window disabled, busy or off top.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace ros {

void 共通キー前処理();
// fullRefresh: force the full refresh.
void 共通キー後処理(bool fullRefresh);

// How an editor is shown inside the frame: the caller's function shows it
// and returns once it is closed (modeless and waited for, or modal).
using EditorShow = std::function<void()>;
// Pattern E: before-step, start tab, the editor, after-step. The after-step
// runs also when the editor raises; the error then reaches the caller.
void RunEditorFrame(const EditorShow& show, int startTab = -1, bool fullRefresh = false);

// The settings editors by window name (frm動作設定, frm名簿設定, …): each
// subsystem registers how its editor is shown (modeless and waited for, or
// modal: the function returns once the editor is closed). A menu or button
// whose editor is not registered has no command and stays disabled.
void RegisterEditor(const QString& formName, EditorShow show);
bool IsEditorRegistered(const QString& formName);
void ClearEditors();

// Which control opens which editor, and how.
struct EditorMenu {
    QString control;   // menu item or button
    QString form;      // the editor window
    int startTab;      // -1: unchanged
    bool fullRefresh;  // the maintenance window
    bool frame;        // false: no before-step (the stored-period loader)
    QString name;      // the window's own name, which every box of it gives
                       // (its own and the after-step's); empty: the
                       // control's caption
};
const std::vector<EditorMenu>& EditorMenus();
// Open the editor of a control (index: the element of a control array,
// the maintenance tab).
void OpenEditorOf(const QString& control, int index);

// Before a refresh would put another month on the sheet (the database's
// period moved since the sheet was written: a change of the period whose
// refresh failed, or one made outside the program), the unsaved roster on
// it is asked about (保存確認). True when the refresh may go on: nothing
// unsaved, the same month, はい (stored) or いいえ; false when it stays:
// キャンセル, or a save that could not store it (which tells why). A read of
// the database's period that fails raises as a failed load of the month:
// the door stops before it changes anything, and its box tells the failure.
bool AskBeforeAnotherMonth();

// The forced refresh of the menu "強制更新". When it would put another
// month on the sheet (the database's period moved since the sheet was
// written), an unsaved roster is asked about first (保存確認); キャンセル, or
// a save that cannot store it, ends it with the sheet as it was.
void mnul強制情報更新_Click();
// The same refresh without the question, for a command that asked it
// before it changed the database (the new-database command).
void ForcedRefreshAfterAsking();

// The tab the next editor opens on (reset to 0 by the after-step).
int StartTabNo();
void SetStartTabNo(int tab);

// What the after-step ran last (tests): 0 none, 1 light, 2 full.
int LastRefreshKind();

}  // namespace ros
