/*
 * Writes the log line before the box opens; gCreation.told filters repeats by feature name.
 */
#include "common/not_built.h"

#include "common/state.h"
#include "platform/ui/ui.h"
#include "common/logs.h"

namespace ros {

void NotBuilt(const QString& feature)
{
    LogOut(QStringLiteral("未実装の機能: ") + feature);
    MsgBox(QStringLiteral("「%1」はこの版ではまだ使えません。").arg(feature), btn::Information, TiTle());
}

void NotBuiltOncePerRun(const QString& feature)
{
    if (gCreation.told.contains(feature)) return;
    // Recorded first, so a repeat during the box stays quiet.
    gCreation.told.insert(feature);
    NotBuilt(feature);
}

}  // namespace ros
