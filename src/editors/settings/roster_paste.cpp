// The paste of a roster table copied from a spreadsheet: the table is read
// by its header row, every cell is checked first, the planner sees one list
// of what will be added and changed, and the rows are written in one
// transaction (all of them or none).
#include "common/clipboard.h"
#include "common/grid_utils.h"
#include "common/msgbox.h"
#include "common/state.h"
#include "editors/settings/roster_editor.h"
#include "model/prime_loader.h"
#include "platform/os/error.h"
#include "platform/os/message_text.h"
#include "platform/os/vb.h"
#include "platform/ui/tab_text.h"
#include "platform/ui/ui.h"

#include <QHash>

#include <array>
#include <cmath>

namespace ros {

namespace roster_paste {

namespace {

// Parse pads shorter lines to this width, so the loops below index table[r][c] up to it with no
// size test. A table from elsewhere must keep the same width.
constexpr int kCols = 11;

// Chooses the cell check in Check. Other has no check of its own there, but such a cell still
// meets RosterRowFaults when its header names a grid column.
enum class Kind { Other, Id, Name, Exclude, Order, Group, Planned, Allowance };

Kind kindOf(const QString& header)
{
    // The keys are in lower case because the header is lowered before the lookup: "ID" and "Id"
    // both find "id", and グループNo finds グループno.
    static const QHash<QString, Kind> kinds{
        {QStringLiteral("id"), Kind::Id},          {QStringLiteral("氏名"), Kind::Name},
        {QStringLiteral("除外"), Kind::Exclude},   {QStringLiteral("並び順"), Kind::Order},
        {QStringLiteral("グループno"), Kind::Group}, {QStringLiteral("予定休み数"), Kind::Planned},
        {QStringLiteral("許容日数"), Kind::Allowance},
    };
    return kinds.value(header.toLower(), Kind::Other);
}

// Both limits count as inside. With 0 to 31, "31" passes, while "2.5" fails because its floor is
// 2. out is set only on success.
bool wholeIn(const QString& cell, double lo, double hi, double* out = nullptr)
{
    double v = 0;
    if (!ReadNumber(cell, &v) || v != std::floor(v) || v < lo || v > hi) return false;
    if (out) *out = v;
    return true;
}

// The column of the roster grid a header fills (-1 none): its caption, or
// 予定総勤務時間, the field's own name, for 予定勤務時間.
int gridColumnOf(const QString& header)
{
    if (header.compare(QStringLiteral("予定総勤務時間"), Qt::CaseInsensitive) == 0) return rostercol::予定勤務時間;
    for (int g = 0; g < rostercol::Count; ++g)
        if (header.compare(RosterColumnName(g), Qt::CaseInsensitive) == 0) return g;
    return -1;
}

// The pasted column that fills each column of the roster grid (-1 none):
// of equal headers the rightmost, whose cells are the ones kept.
std::array<int, rostercol::Count> sourceColumns(const QStringList& headers)
{
    std::array<int, rostercol::Count> source;
    source.fill(-1);
    // Going left to right, a later equal header overwrites the earlier index: with 氏名 in columns 1
    // and 4, 4 stays. FindHeaderColumn scans from the right to reach the same column, and the two
    // must go on agreeing.
    for (int c = 0; c < kCols && c < headers.size(); ++c)
        if (const int g = gridColumnOf(headers[c]); g >= 0) source[static_cast<size_t>(g)] = c;
    return source;
}

// A checked cell as the paste writes it into the roster's column.
Value writtenValue(int gridColumn, const QString& cell)
{
    // Compares with the exact spelling "True", so the cell must already have been through the 除外
    // case of Check, which rewrites "TRUE", "1" and "-1" to it.
    if (gridColumn == rostercol::除外) return Value(cell == QStringLiteral("True"));
    return cell.isEmpty() ? Value::null() : Value(cell);
}

}  // namespace

// Row 0 of the result is the header. Blank lines are dropped, so row numbers count only the lines
// kept. cuts may be null when the caller does not ask what was left out.
std::vector<QStringList> Parse(const QString& text, Cuts* cuts)
{
    std::vector<QStringList> table;
    TabTextBounds bounds;
    bounds.cols = kCols;
    bounds.cellChars = kGridCellChars;
    TabTextReader reader(text, bounds);
    TabTextLine line;
    bool more = false;
    while (reader.next(&line)) {
        if (line.blank) continue;
        // Tested only once a further line with content has been read: a table of exactly kMaxLines
        // rows followed by blank lines does not count as cut.
        if (static_cast<int>(table.size()) >= kMaxLines) {
            more = true;
            break;
        }
        while (line.cells.size() < kCols) line.cells.append(QString());
        table.push_back(std::move(line.cells));
    }
    if (cuts) {
        cuts->lines = more;
        cuts->text = reader.textCut();
    }
    return table;
}

// Gives the rightmost column with this header, ignoring case, or -1 when there is none or the
// table is empty.
int FindHeaderColumn(const std::vector<QStringList>& table, const QString& name)
{
    if (table.empty()) return -1;
    for (int c = kCols - 1; c >= 0; --c)
        if (table[0][c].compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

// Returns one line of text per refused cell, empty when the table passes; a header alone passes
// too. It also rewrites the 除外 cells in place, so the caller must write from this same table, not
// from a fresh parse.
QString Check(std::vector<QStringList>& table, const std::vector<int>& maxLengths)
{
    if (table.empty()) return QString();
    const std::array<int, rostercol::Count> source = sourceColumns(table[0]);
    QString problems;
    for (size_t r = 1; r < table.size(); ++r) {
        // One message per column for the current row; the first one set is kept.
        std::array<QString, kCols> msgs;
        for (int c = 0; c < kCols; ++c) {
            const QString& header = table[0][c];
            QString& cell = table[r][c];
            // The trimmed text serves the checks only; apart from 除外, the cell stays as it was
            // pasted.
            const QString t = cell.trimmed();
            QString& msg = msgs[static_cast<size_t>(c)];
            switch (kindOf(header)) {
            case Kind::Id:
                if (!wholeIn(t, 1, 1999999999)) msg = QStringLiteral("1～1999999999の整数を入力");
                break;
            case Kind::Name:
                if (t.isEmpty()) msg = QStringLiteral("空白は不許可");
                break;
            // Empty or FALSE in any case becomes "False"; TRUE, 1 and -1 become "True". Other
            // numbers, 0 included, are refused.
            case Kind::Exclude: {
                double v = 0;
                if (t.isEmpty() || t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
                    cell = QStringLiteral("False");
                else if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ||
                         (ReadNumber(t, &v) && (v == 1 || v == -1)))
                    cell = QStringLiteral("True");
                else
                    msg = QStringLiteral("空白 , TRUE , FALSE , 1 , -1 のいずれかを指定して下さい。 ");
                break;
            }
            case Kind::Order:
                if (!t.isEmpty() && !wholeIn(t, -999999, 999999)) msg = QStringLiteral("-999999～999999の整数を入力");
                break;
            case Kind::Group:
                if (!t.isEmpty() && !wholeIn(t, 0, 999998)) msg = QStringLiteral("0以上の整数を入力");
                break;
            case Kind::Planned:
            case Kind::Allowance:
                // The tolerance takes the range the roster grid gives it.
                if (!t.isEmpty() && !wholeIn(t, 0, 31)) msg = QStringLiteral("0以上31以下の整数を入力");
                break;
            case Kind::Other: break;
            }
        }
        // The row as the paste would write it meets the roster grid's own
        // checks (control characters, the lengths the columns keep): the
        // paste stores nothing the grid would refuse.
        std::vector<Value> row(rostercol::Count, Value::null());
        // Grid columns the paste does not bring stay null here. Where equal headers occur, only
        // the rightmost cell enters the row.
        for (int g = 0; g < rostercol::Count; ++g)
            if (const int c = source[static_cast<size_t>(g)]; c >= 0) row[static_cast<size_t>(g)] = writtenValue(g, table[r][c]);
        // A fault in a column the paste does not bring has no cell to point at (c is -1) and is
        // dropped. A message already set by the switch above wins over the grid's.
        for (const auto& [g, why] : RosterRowFaults(row, maxLengths)) {
            const int c = source[static_cast<size_t>(g)];
            if (c >= 0 && msgs[static_cast<size_t>(c)].isEmpty()) msgs[static_cast<size_t>(c)] = why;
        }
        for (int c = 0; c < kCols; ++c)
            if (const QString& msg = msgs[static_cast<size_t>(c)]; !msg.isEmpty())
                problems += QStringLiteral("%1行目 %2 - %3 : %4\n").arg(r + 1).arg(table[0][c], QuotedValue(table[r][c]), msg);
    }
    return problems;
}

}  // namespace roster_paste

// Turns away a second call while one is running, and writes the grid's pending row first: if that
// row is refused, the paste does not start.
void RosterEditor::cmdPaste_Click()
{
    if (pasting_) return;
    pasting_ = true;
    // Its destructor resets the flag and the splash on every way out, an exception included. It is
    // built after the pasting_ test, so a call turned away there leaves the running paste's flag
    // alone.
    struct Done {
        RosterEditor& ed;
        ~Done()
        {
            ed.pasting_ = false;
            ed.splash_.clear();
        }
    } done{*this};
    if (!rosterRs_.isOpen() || !roster_->commitRow()) return;
    runPaste();
}

// Reads, checks, asks, then writes: the pasted rows do not touch the database before the planner
// answers OK. True is returned only after the commit.
bool RosterEditor::runPaste()
{
    using namespace roster_paste;
    const QString text = ClipboardGetTextRetry();
    if (text.isEmpty()) {
        MsgBox(QStringLiteral("クリップボードにテキストデータがありません。"), btn::OkOnly, TiTle());
        return false;
    }
    setSplash(QStringLiteral("データ解析中・・・・・・・"));
    Cuts cuts;
    std::vector<QStringList> table = Parse(text, &cuts);
    const int idCol = FindHeaderColumn(table, QStringLiteral("ID"));
    const int nameCol = FindHeaderColumn(table, QStringLiteral("氏名"));
    QString problem;
    // Only one missing header is reported, 氏名 before ID. An empty table has neither and so reports
    // 氏名; past this point the table has at least its header row.
    if (nameCol < 0)
        problem = QStringLiteral("氏名 フィールドがありません");
    else if (idCol < 0)
        problem = QStringLiteral("ID フィールドがありません");
    if (!problem.isEmpty()) {
        setSplash(QString());
        MsgBox(QStringLiteral("-- クリップボード内のデータ --\n\n") + problem + QStringLiteral("\n"), btn::OkOnly, TiTle());
        return false;
    }
    const QString problems = Check(table, rosterMaxLengths());
    if (!problems.isEmpty()) {
        setSplash(QString());
        MsgBox(problems + QStringLiteral("\n名簿は変更していません。"), btn::OkOnly, TiTle());
        return false;
    }
    const int n = static_cast<int>(table.size()) - 1;
    // Sized like the table, so ids[r] belongs to table[r]; index 0, the header, is unused.
    std::vector<long long> ids(table.size(), 0);
    QString preview;
    try {
        for (int r = 1; r <= n; ++r) {
            double v = 0;
            ReadNumber(table[r][idCol], &v);
            // The cast drops no fraction, since Check has refused every ID that is not a whole
            // number.
            ids[r] = static_cast<long long>(v);
            // Asked before anything is written: a new ID that stands twice in the paste is listed
            // as 追加 both times, though its second row will update the first.
            const bool exists =
                cn_.scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_名簿\" WHERE \"ID\" = ?1"), {Value(ids[r])}).toInt64() > 0;
            preview += (exists ? QStringLiteral("変更 : ") : QStringLiteral("追加 : ")) + QuotedValue(table[r][idCol]) +
                       QStringLiteral("　") + QuotedValue(table[r][nameCol]) + QStringLiteral("\n");
            setSplash(QStringLiteral("データ解析中・・残 - %1").arg(n - r));
        }
    } catch (const RosError& e) {
        setSplash(QString());
        MsgBox(e.text(), btn::OkOnly | btn::SystemModal, QStringLiteral("エラー発生"));
        return false;
    }
    setSplash(QString());
    // What the paste left out is said above the list.
    QString left;
    if (cuts.lines)
        left += QStringLiteral("貼り付けは %1 行（見出しを含む）までです。それより後の行は取り込みません。\n").arg(kMaxLines);
    if (cuts.text)
        left += QStringLiteral("%1 文字を超えるセルは、%1 文字までを取り込みます。\n").arg(kGridCellChars);
    if (!left.isEmpty()) left += QStringLiteral("\n");
    // Cancel is the default button, and any answer but OK leaves before the first write.
    if (MyMsgBox(left + QStringLiteral("全%1件 宜しいですか？\n\n").arg(n) + preview, btn::OkCancel | btn::DefaultButton2,
                 QStringLiteral("追加・更新確認"), 300, 400, 0, QString(), -1, QString(), -1, QString(), -1, -1) !=
        answer::Ok)
        return false;

    // Which field of T_名簿 each column fills: of equal headers the
    // rightmost alone, the cells the checks above saw.
    const int plannedCol = FindHeaderColumn(table, QStringLiteral("予定休み数"));
    const int allowCol = FindHeaderColumn(table, QStringLiteral("許容日数"));
    const std::array<int, rostercol::Count> source = sourceColumns(table[0]);
    // An entry left empty means the column is not written to T_名簿: an unknown header, the left one
    // of two equal headers, or a grid column that is no field of that table.
    std::vector<QString> fieldOf(kCols);
    for (const db::ColumnInfo& f : cn_.columns(QStringLiteral("T_名簿"))) {
        for (int c = 0; c < kCols; ++c) {
            const QString& h = table[0][c];
            const int g = gridColumnOf(h);
            if (g < 0 || source[static_cast<size_t>(g)] != c) continue;
            // The second test covers the one caption that differs from its field: a column headed
            // 予定勤務時間 fills 予定総勤務時間.
            if (h.compare(f.name, Qt::CaseInsensitive) == 0 ||
                (f.name == QStringLiteral("予定総勤務時間") && h == QStringLiteral("予定勤務時間")))
                fieldOf[static_cast<size_t>(c)] = f.name;
        }
    }
    setSplash(QStringLiteral("名簿設定中・・・・・・・"));
    try {
        // Declared inside the try block, so an exception ends the transaction uncommitted before
        // the handler below shows its message.
        db::Transaction tx(cn_);
        for (int r = 1; r <= n; ++r) {
            const Value id(ids[r]);
            const QStringList& row = table[r];
            // These two columns go to T_Work_予定休み数, whose row is created first if the member has
            // none, since an UPDATE alone would then change nothing. An empty cell passes through
            // vb::Val here, not to null as in writtenValue.
            if (plannedCol >= 0 || allowCol >= 0) {
                if (cn_.scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_Work_予定休み数\" WHERE \"Id\" = ?1"), {id}).toInt64() == 0)
                    cn_.execute(QStringLiteral("INSERT INTO \"T_Work_予定休み数\" (\"Id\") VALUES (?1)"), {id});
                if (plannedCol >= 0)
                    cn_.execute(QStringLiteral("UPDATE \"T_Work_予定休み数\" SET \"予定休み数\" = ?1 WHERE \"Id\" = ?2"),
                                {Value(vb::Val(row[plannedCol])), id});
                if (allowCol >= 0)
                    cn_.execute(QStringLiteral("UPDATE \"T_Work_予定休み数\" SET \"許容日数\" = ?1 WHERE \"Id\" = ?2"),
                                {Value(vb::Val(row[allowCol])), id});
            }
            // Opened afresh for each row, so an ID that occurs twice finds the record its first
            // row added, and the later row's values stay.
            workRs_.open(cn_, QStringLiteral("SELECT * FROM \"T_名簿\" WHERE \"ID\" = ?1"), {id}, db::LockType::Optimistic,
                         db::CursorType::Keyset);
            if (workRs_.rows() == 0) {
                workRs_.addNew();
                workRs_.setValue(QStringLiteral("ID"), id);
            } else {
                workRs_.moveFirst();
            }
            for (int c = 0; c < kCols; ++c) {
                const QString& field = fieldOf[static_cast<size_t>(c)];
                // The ID is set only on a new record above, from the number already read; an
                // existing record keeps its key.
                if (field.isEmpty() || field.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0) continue;
                workRs_.setValue(field, writtenValue(gridColumnOf(table[0][c]), row[c]));
            }
            workRs_.update();
            workRs_.close();
            setSplash(QStringLiteral("名簿設定中・・残 - %1").arg(n - r));
        }
        // The pasted rows may not pass the limit of active members: then
        // nothing of them is written.
        if (const int active = ActiveMemberCount(cn_); active > lim::Members)
            throw RosError(err::ApplicationDefined, MemberLimitText(active));
        // Reached only with every row written and the active count at or below lim::Members;
        // exactly the limit still passes. The count runs after the updates so that it includes
        // them.
        tx.commit();
    } catch (const RosError& e) {
        // The exception may have come between open and close, and workRs_ is a member that
        // outlives this call.
        workRs_.close();
        setSplash(QString());
        MsgBox(e.text(), btn::OkOnly | btn::SystemModal, QStringLiteral("エラー発生"));
        return false;
    }
    setSplash(QString());
    LoadRosterGrid();
    markDirty(1);
    return true;
}

}  // namespace ros
