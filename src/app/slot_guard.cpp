// The program's side of the handlers' guard (platform/ui/guarded_slot.h).
#include "app/commands.h"
#include "common/main_busy.h"
#include "common/state.h"
#include "model/workbook/model_load.h"
#include "model/workbook/sheet_appearance.h"
#include "platform/ui/guarded_slot.h"
#include "common/logs.h"
#include "platform/os/error.h"

namespace ros {

void InstallSlotGuard()
{
    SlotGuardHooks h;
    h.title = [] { return TiTle(); };
    h.log = [](const QString& line) { LogOut(QStringLiteral("Error ") + line); };
    // A load of the month that a fault of the database's file ended is told
    // as the creation run tells one: the file, read or write, why, and the
    // roster as before; any other step that such a fault ended the same way.
    h.text = [](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const RosError& e) {
            return CommandFaultBoxText(HeldRunName(), e);
        } catch (...) {
        }
        return QString();
    };
    // While the start-up or a command's closing steps run (ProcStatus set),
    // a dialog's handler that fails leaves the state to that sequence, which
    // puts it back itself at its end.
    h.recover = [] {
        if (gApp.ProcStatus.isEmpty()) RestoreIdleWorkbook();
    };
    SetSlotGuardHooks(std::move(h));
}

}  // namespace ros
