#include "store/msgbox_size.h"

#include "common/logs.h"
#include "platform/os/error.h"
#include "store/connections.h"
#include "store/schema_ops.h"
#include "store/settings.h"

#include <exception>

namespace ros {

void StoreMsgBoxSize(int widthPx, int heightPx)
{
    // Called from the button handler: nothing may escape from here, and no
    // database is opened for it. Only an open main connection whose
    // settings table has both columns is written.
    static const QString table = QStringLiteral("T_設定値");
    try {
        db::Connection& cn = Cn();
        if (!cn.isOpen()) return;
        if (!schema::FieldExists(cn, table, QStringLiteral("幅_MyMsgBox")) ||
            !schema::FieldExists(cn, table, QStringLiteral("高_MyMsgBox")))
            return;
        PutDt(table, QStringLiteral("幅_MyMsgBox"), Value(widthPx));
        PutDt(table, QStringLiteral("高_MyMsgBox"), Value(heightPx));
    } catch (const RosError& e) {
        LogOut(QStringLiteral("MyMsgBox: size not stored: ") + e.text());
    } catch (const std::exception& e) {
        LogOut(QStringLiteral("MyMsgBox: size not stored: ") + QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace ros
