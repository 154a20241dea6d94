#include "common/colour_pick.h"

#include "common/shift_colours.h"
#include "common/state.h"
#include "common/colour_codes.h"
#include "platform/ui/ui.h"

namespace ros {

int PaletteCount()
{
    const qint64 rows = PaletteRowsLoaded();
    return rows > 0 ? static_cast<int>(qMin<qint64>(rows, kColourCodeCount)) : kColourCodeCount;
}

Value PickColour(const Value& current)
{
    gDialog.DialogValue = current;
    gDialog.DialogOk = false;
    const Value a = ui().decide(QStringLiteral("frmColorPalette"), current);
    if (a.isEmpty()) return gDialog.DialogValue;  // Esc: nothing changed
    if (a.isNumeric()) {
        gDialog.DialogValue = Value(static_cast<int>(a.toInt64()));
        gDialog.DialogOk = true;
    } else {
        gDialog.DialogValue = Value(QString());
        gDialog.DialogOk = false;
    }
    return gDialog.DialogValue;
}

}  // namespace ros
