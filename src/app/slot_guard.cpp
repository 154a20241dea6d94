// The program's side of the handlers' guard (platform/ui/guarded_slot.h).
#include "app/commands.h"
#include "common/state.h"
#include "model/sheet_appearance.h"
#include "platform/ui/guarded_slot.h"
#include "store/logs.h"

namespace ros {

void InstallSlotGuard()
{
    SlotGuardHooks h;
    h.title = [] { return TiTle(); };
    h.log = [](const QString& line) { LogOut(QStringLiteral("Error ") + line); };
    // While the start-up or a command's closing steps run (ProcStatus set),
    // a dialog's handler that fails leaves the state to that sequence, which
    // puts it back itself at its end.
    h.recover = [] {
        if (gApp.ProcStatus.isEmpty()) RestoreIdleWorkbook();
    };
    SetSlotGuardHooks(std::move(h));
}

}  // namespace ros
