// What the tests of the maintenance window's doors share: a copy of the
// current database changed by statements (the file an import takes), and
// the row of a table in the window's table list.
#pragma once

#include "maintenance/maintenance_window_ui.h"
#include "platform/db/connection.h"
#include "store/connections.h"
#include "common/state.h"

#include <QFile>
#include <QStringList>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace ros::test {

// The current database copied to file (the connections closed first), the
// statements run on the copy.
inline QString ChangedCopyOfDb(const QString& file, const QStringList& statements)
{
    CloseAllCn();
    EXPECT_TRUE(QFile::copy(CurrentDbFile(), file));
    db::Connection cn;
    EXPECT_TRUE(cn.open(file, gPaths.Db_Password).ok());
    for (const QString& s : statements) cn.execute(s);
    cn.close();
    return file;
}

// The row of table in the maintenance window's table list.
inline int MaintenanceTableRow(frm保守& w, const QString& table)
{
    for (int r = 0; r < w.tableList()->rowCount(); ++r)
        if (w.tableList()->item(r, 1)->text() == table) return r;
    ADD_FAILURE() << "no row " << table.toStdString();
    return 0;
}

}  // namespace ros::test
