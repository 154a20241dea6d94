// Stored values that the program cannot read: a text in a column of whole
// numbers or numbers (勤務No 「夜勤」, 人数 「many」), a date column holding
// something no date form reads (日付 「not a date」), or a blob in any of
// them. The loaders take such a value as 0 or empty and pass over a row
// whose date is unreadable, so the planner would not know which rows are
// missing. The check looks at every table of the schema and at the period
// snapshots of those tables, groups what it finds by table and month, and
// changes nothing.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace ros {

namespace db {
class Connection;
}

struct UnreadableRows {
    QString table;      // as the database names it (a snapshot with its prefix)
    QString month;      // "2026年12月", "日付不明", or empty for a table of no period
    qint64 rows = 0;    // rows with at least one unreadable value
    QStringList columns;  // the columns that hold them, in the table's order
};

// Every (table, month) with unreadable rows, ordered by table and month.
// Rows of the live period tables (T_Work_…) belong to the period
// currentYear/currentMonth (0: no month); a snapshot's to its prefix; a
// table with a 日付 column to the month of each row's date.
std::vector<UnreadableRows> FindUnreadableRows(const db::Connection& cn, int currentYear, int currentMonth);

// The one message that names them (empty when there are none): table,
// month and number of rows per line, the file, and that nothing was
// deleted.
QString UnreadableRowsText(const std::vector<UnreadableRows>& found, const QString& file);

// The check on the current database with the loaded period: the message
// shown once (OK, title "読み取れないデータ") and each line logged. A
// check that fails itself is logged and shows nothing. True when something
// was found.
bool ReportUnreadableRows(int currentYear, int currentMonth);

}  // namespace ros
