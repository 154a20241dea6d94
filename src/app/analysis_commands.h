// The main window's analysis, adjustment and mode commands: the nine
// report checks of the roster on the sheet, the automatic work-day and
// work-hour adjustments, the consecutive-days-off adjustment, the
// single-day removals, best-shift mode and its ranking key, and the
// repairs of the "作成後の個別調整" menu with their reloads and messages.
// Core code: the main window is reached through MainWindowServices and
// AppWindow, the user through the UI seam.
#pragma once

#include "engine/scans.h"

#include <QString>

#include <functional>
#include <vector>

namespace ros {

// The window order restored: on top of all windows, or at the bottom when
// "バックグラウンドで実行" is checked.
void RestoreWindowOrder();

// The report texts of the run scans ("" when the list is empty).
QString WorkRunReportText(const std::vector<WorkRunEntry>& list, int n);
QString OffRunReportText(const std::vector<OffRunEntry>& list, int n);

// The nine report commands (each collects the current state first).
void Sub_mnuChkYoin();
void Sub_mnuChkWorkLowLimit();
void Sub_mnuChkWorkLowLimitGrp();
void Sub_mnuChkDayOnCnt();
void Sub_mnuChkDayOffCnt();
void Sub_mnuChkKinsiPattern();
void Sub_mnuChkHissuPattern();
void Sub_mnuHissuMember();
void Sub_mnuChkFlexYoin();

// Adjustments and modes.
void Sub_mnuDayAdj();
// Runs with 勤務時間調整 switched on for its duration.
void Sub_mnuTimeAdj();
void Sub_mnuAdjDayOffCnt();
void Sub_mnuErase1dayWork();
void Sub_mnuErase1dayOff();
void Sub_mnuBestShift();
void Sub_mnuPri(int index);
void Sub_mnu単勤単休総数();

// The commands of the menus that do more than hand over.
void mnuChkAllAlert_Click();           // 全警告チェック
void mnuAdjOveroff_Click();            // 休±均等化
void mnuDebugMinKinmuModefy_Click();   // 勤務回数下限調整
void mnuDebugMinKinmuModefyGrp_Click();  // 勤務回数下限調整(Grp)
void mnu優先割当_Click();              // 勤務優先割当調整
void mnuFlexYoin_Click();              // フレックス要員割当調整
void mnuChkConsHolidays_Click();       // 連休個数一覧

// Register these commands (and the other analysis items of the engine and
// the optimiser) in the command table.
void InstallAnalysisCommands();

// The two debug items whose features the optimiser provides later: until
// an entry is given here the item stays disabled.
void SetMemoryDumpEntry(QString (*dump)());      // 配列ダンプ
void SetShiftSwapDebugEntry(void (*swap)());     // OptimizeShiftSwap

// Windows that other subsystems provide. Until one is given its items stay
// disabled; giving it wires them with the steps around the window.
// "最適化(勤務交換)", "　　　(休み交換)", "ランダム入替": DialogParam = the
// index, then the weights window shown and waited for.
void SetOptimiseWeightsWindow(std::function<void()> showAndWait);
// "スクリプト関数テスト" (both items) and "勤務可能判定": the current state
// collected with its notice, then the tester shown modeless.
void SetScriptTesterWindows(std::function<void()> functionTester, std::function<void()> feasibilityTester);
// "公開用HTML生成": the publishing window shown and waited for while
// visible, then the main window on top (the process priority is left
// alone).
void SetPublishingWindow(std::function<void()> showAndWaitVisible);
// "カレンドラからインポート": ImportData.
void SetImportEntry(std::function<void()> importData);

}  // namespace ros
