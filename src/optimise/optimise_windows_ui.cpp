/*
 * Puts the optimiser's lists and dialogs on screen behind hooks the rest of the program calls.
 * InstallOptimiserWindows registers one Lists object, an opener and an unloader, and later calls
 * through them end up at the windows here. The result list is one shared window that is refilled,
 * while the exchange dialog is built anew for each call.
 */
#include "optimise/optimise_windows_ui.h"

#include "common/window_utils_ui.h"

#include "common/main_busy.h"
#include "engine/warnings.h"
#include "optimise/best_shift_list_ui.h"
#include "optimise/best_shift_store.h"
#include "optimise/result_lists_ui.h"
#include "platform/ui/nested_loop_ui.h"

#include <QCursor>
#include <QPointer>

namespace ros {

namespace {

std::function<void(frmリストボックス_交換&)>& exchangeRunner()
{
    static std::function<void(frmリストボックス_交換&)> run;
    return run;
}

QPointer<frmリスト結果>& resultList()
{
    // The QPointer turns null when Qt deletes the window on close, so the next ShowListResult
    // builds a new one instead of using a dead pointer.
    static QPointer<frmリスト結果> w;
    return w;
}

class Lists final : public ResultListHooks {
public:
    void ShowListResult(const QString& desc, const QStringList& items) override
    {
        if (!resultList()) {
            resultList() = new frmリスト結果;
            resultList()->setAttribute(Qt::WA_DeleteOnClose);
            resultList()->Form_Load();
            CentreOnMainWindow(resultList());
        }
        resultList()->Fill(desc, items);
        resultList()->show();
        resultList()->raise();
    }
    void ShowExchangeList(const QString& top, const QStringList& items, bool refusedIncluded) override
    {
        frmリストボックス_交換 dlg;
        dlg.Form_Load();
        dlg.Fill(top, items, refusedIncluded);
        dlg.PlaceAt(QCursor::pos());
        if (exchangeRunner())
            exchangeRunner()(dlg);
        else
            ExecDialog(dlg);
    }
};

}  // namespace

frmリスト結果* resultListWindow() { return resultList().data(); }

void setExchangeDialogRunner(std::function<void(frmリストボックス_交換&)> run) { exchangeRunner() = std::move(run); }

void InstallOptimiserWindows()
{
    // Static because setResultLists is given its address, which has to stay valid after this call
    // returns.
    static Lists lists;
    setResultLists(&lists);
    setBestShiftListOpener([](const BestShiftStore& shown) { ShowBestShiftList(shown, false); });
    RegisterWorkFormUnloader("frmベストシフトリスト", [] { UnloadBestShiftList(); });
}

}  // namespace ros
