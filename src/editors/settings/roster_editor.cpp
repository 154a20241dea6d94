/*
 * Edits the member roster and the groups in two grids over one database connection, with one tab
 * open at a time. Leaving a tab goes through TabStrip1_BeforeClick, which commits the pending row
 * and closes that grid's recordset; TabStrip1_Click then opens the other. A refused row puts
 * kCancel in cancelMark_, and that keeps the tab or the window open. The free functions build the
 * queries and check values without touching the editor, while the hooks set in the constructor
 * apply them as rows are written. Form_Unload reports the changes collected in tag_ to the rest of
 * the program.
 */
#include "editors/settings/roster_editor.h"

#include "common/change_keys.h"
#include "common/clipboard.h"
#include "common/colour_pick.h"
#include "common/grid_export.h"
#include "common/state.h"
#include "editors/conditions/group_picker.h"
#include "editors/conditions/pickers.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "platform/os/message_text.h"
#include "platform/os/value_utils.h"
#include "platform/os/vb.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/settings.h"

#include <cmath>
#include <map>

namespace ros {

namespace {

// Form_Unload looks for this word in tag_, ignoring case, to decide whether the roster data counts
// as changed.
const QString kDirty = QStringLiteral("dirty");
// The error of a row that would pass the limit of active members.
constexpr long kMemberLimit = 32010;
// The error of a row whose value a column cannot keep.
constexpr long kRowRefused = 3421;
// The value of cancelMark_ that stops a tab change or a close. TabStrip1_BeforeClick clears the
// mark before saving and compares it afterwards.
const QString kCancel = QStringLiteral("Cancel");
const QString kDeleteAsk = QStringLiteral("選択しているレコードを削除します。よろしいですか？");

// The second button is the default, so pressing Enter without reading cancels. Callers go on only
// when the answer is Ok.
int askOkCancel(const QString& prompt, const QString& title)
{
    return MsgBox(prompt, btn::OkCancel | btn::DefaultButton2, title);
}

void showRosterError(const RosError& e) { MsgBox(e.text(), btn::OkOnly); }

// The close's one question about a new row that cannot be written (why:
// the refusal's own words, empty when a cell check refused already).
bool askDiscardNewRow(const QString& why)
{
    QString prompt = QStringLiteral("入力中の新しい行は保存できません。\n");
    if (!why.isEmpty()) prompt += why + u'\n';
    prompt += QStringLiteral("\n入力を取り消して閉じますか？");
    // Cancel is the default here too, so a stray Enter keeps the typed row instead of dropping it.
    return MsgBox(prompt, btn::OkCancel | btn::DefaultButton2, QStringLiteral("確認")) == answer::Ok;
}

// Infinity equals its own floor, so the finite test has to be there to keep it out.
bool isWhole(double v) { return std::isfinite(v) && v == std::floor(v); }

}  // namespace

const std::array<int, 9>& RosterColumnWidths()
{
    static const std::array<int, 9> w{450, 700, 650, 1800, 1000, 1000, 1000, 1000, 1000};
    return w;
}

const std::array<int, 5>& GroupColumnWidths()
{
    static const std::array<int, 5> w{600, 1800, 1300, 2500, 3000};
    return w;
}

// The order of the selected columns must match rostercol, because rows, column names and length
// limits are all indexed by it. The LEFT JOIN keeps members who have no row in T_Work_予定休み数; their
// two day columns come back null.
QString RosterQuery(bool showAll)
{
    QString sql = QStringLiteral(
        "SELECT m.\"除外\" AS \"除外\", m.\"ID\" AS \"ID\", m.\"並び順\" AS \"並び順\", m.\"氏名\" AS \"氏名\","
        " m.\"フリガナ\" AS \"フリガナ\", m.\"グループNo\" AS \"グループNo\", m.\"補助GrpNo\" AS \"補助GrpNo\","
        " w.\"予定休み数\" AS \"予定休み数\", w.\"許容日数\" AS \"許容日数\", m.\"予定総勤務時間\" AS \"予定勤務時間\","
        " m.\"メモ\" AS \"メモ\", m.rowid AS ros_rowid"
        " FROM \"T_名簿\" m LEFT JOIN \"T_Work_予定休み数\" w ON w.\"Id\" = m.\"ID\" ");
    // A null 除外 counts as 0, so a member whose flag was never set is still listed.
    if (!showAll) sql += QStringLiteral("WHERE COALESCE(m.\"除外\", 0) = 0 ");
    // Members without a 並び順 sort last: the cell check allows at most 999999, which stays below the
    // 9999999 put in for null. Ties are settled by ID.
    sql += QStringLiteral("ORDER BY COALESCE(m.\"並び順\", 9999999), m.\"ID\"");
    return sql;
}

// The column order must match groupcol, which indexes the rows. There is no ORDER BY, so the query
// promises no particular order.
QString GroupQuery()
{
    return QStringLiteral(
        "SELECT \"グループNo\" AS \"No\", \"グループ名\" AS \"グループ名\", \"色\" AS \"色\", \"包含Grp\" AS \"包含Grp\","
        " \"メモ\" AS \"メモ\", rowid AS ros_rowid FROM \"T_グループ\"");
}

// An unknown label gives an empty string, not a default page.
QString RosterHelpPage(const QString& label)
{
    if (label == QStringLiteral("hlp_名簿")) return QStringLiteral("input/data.htm#meibo");
    if (label == QStringLiteral("hlp_エクセルからの貼り付け")) return QStringLiteral("input/data.htm#from_excel");
    if (label == QStringLiteral("hlp_グループ")) return QStringLiteral("input/data.htm#group");
    if (label == QStringLiteral("hlp_包含Grp")) return QStringLiteral("input/data.htm#grp-grps");
    return QString();
}

QString GroupColumnToolTip(int col)
{
    switch (col) {
    case groupcol::色: return QStringLiteral("色：(任意)氏名リストにグループ単位で色分けされる");
    case groupcol::包含Grp:
        return QStringLiteral("包含Grp：(任意)複数指定可　指定したグループ内の全メンバーを新メンバーとする");
    case groupcol::メモ: return QStringLiteral("メモ：(任意)覚え書き");
    default: return QString();
    }
}

// Character 8 is backspace; without it a wrong digit could not be erased while typing.
bool ColourKeyAllowed(QChar ch) { return ch == QChar(8) || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')); }

// Reads a typed number strictly. NFKC folding turns full-width input into plain characters, so
// "１２" reads as 12 and "－３" as -3. Blank, non-numeric or overflowing text such as "1e999" returns
// false and leaves *out as it was. Pass null for out to test the text alone.
bool ReadNumber(const QString& text, double* out)
{
    const QString t = text.normalized(QString::NormalizationForm_KC).trimmed();
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+') ||
              c == QLatin1Char('e') || c == QLatin1Char('E')))
            return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    if (out) *out = v;
    return true;
}

QString RosterColumnName(int col)
{
    static const char* const names[] = {"除外", "ID", "並び順", "氏名", "フリガナ", "グループNo",
                                        "補助GrpNo", "予定休み数", "許容日数", "予定勤務時間", "メモ"};
    return col >= 0 && col < rostercol::Count ? QString::fromUtf8(names[col]) : QString();
}

// Checks the name before the memo and returns the first refusal. When both pass, *column is not
// written, so the caller must set its own starting value.
QString GroupTextRefusal(const std::vector<Value>& row, int* column)
{
    for (int c : {groupcol::グループ名, groupcol::メモ}) {
        if (c >= static_cast<int>(row.size())) continue;
        const QString refusal =
            ControlCharRefusal(c == groupcol::メモ ? QStringLiteral("メモ") : QStringLiteral("グループ名"), NullToSpc(row[static_cast<size_t>(c)]));
        if (refusal.isEmpty()) continue;
        if (column) *column = c;
        return refusal;
    }
    return QString();
}

// Checks a whole row and returns one reason per column, keyed by column number. An empty map means
// the row can be kept. Nothing is shown or changed here, so it can serve both the write check and
// the later message. Columns beyond the end of a short row read as empty, so a row without ID or
// 氏名 is still refused.
std::map<int, QString> RosterRowFaults(const std::vector<Value>& row, const std::vector<int>& maxLengths)
{
    const int n = static_cast<int>(row.size());
    const auto text = [&](int c) { return c < n ? NullToSpc(row[static_cast<size_t>(c)]) : QString(); };
    const auto whole = [](const QString& t) {
        double v = 0;
        // The bound keeps the value within 32 bits on either side of zero: 2147483647 passes,
        // 2147483648 and 1.5 do not.
        return ReadNumber(t, &v) && isWhole(v) && std::fabs(v) <= 2147483647.0;
    };
    // The first reason of each column.
    std::map<int, QString> faults;
    // emplace does not replace an existing entry, so the order of the checks decides which reason
    // a column keeps. An over-long name with a TAB in it reports the TAB, since the length check
    // runs last.
    const auto fault = [&](int c, const QString& reason) { faults.emplace(c, reason); };
    if (n > rostercol::除外 && !row[rostercol::除外].isNull()) {
        bool ok = false;
        row[rostercol::除外].toBool(&ok);
        if (!ok) fault(rostercol::除外, QStringLiteral("除外 は 0 または -1 で入力して下さい。"));
    }
    double v = 0;
    // The empty case is split off so that a missing ID gets its own words; "0", "1.5" and
    // "2000000000" all fall to the second message.
    if (text(rostercol::ID).isEmpty())
        fault(rostercol::ID, QStringLiteral("ID は必須です。"));
    else if (!ReadNumber(text(rostercol::ID), &v) || !isWhole(v) || v < 1 || v > 1999999999)
        fault(rostercol::ID, QStringLiteral("１以上の整数を入力して下さい！"));
    if (!text(rostercol::並び順).isEmpty() && !whole(text(rostercol::並び順)))
        fault(rostercol::並び順, QStringLiteral("空白または整数を入力して下さい！"));
    if (text(rostercol::氏名).isEmpty()) fault(rostercol::氏名, QStringLiteral("氏名 は必須です。"));
    // Names and the memo are one line each: a TAB or a line break would
    // split every list and report they travel in.
    for (int c : {rostercol::氏名, rostercol::フリガナ, rostercol::メモ}) {
        const QString refusal = ControlCharRefusal(RosterColumnName(c), text(c));
        if (!refusal.isEmpty()) fault(c, refusal);
    }
    if (!text(rostercol::グループNo).isEmpty() && !whole(text(rostercol::グループNo)))
        fault(rostercol::グループNo, QStringLiteral("グループNo は整数で入力して下さい（グループ一覧から選べます）。"));
    // Unlike the neighbouring columns this one may hold a fraction, so 8.5 is accepted.
    if (!text(rostercol::予定休み数).isEmpty() && !ReadNumber(text(rostercol::予定休み数), &v))
        fault(rostercol::予定休み数, QStringLiteral("予定休み数 は数字で入力して下さい。"));
    if (!text(rostercol::予定勤務時間).isEmpty() && !whole(text(rostercol::予定勤務時間)))
        fault(rostercol::予定勤務時間, QStringLiteral("予定勤務時間 は整数で入力して下さい。"));
    for (int c = 0; c < n && c < static_cast<int>(maxLengths.size()); ++c) {
        // A limit of 0 or less means no length check for the column. size() counts UTF-16 units,
        // so a character outside the basic plane counts as two.
        const int max = maxLengths[static_cast<size_t>(c)];
        if (max > 0 && text(c).size() > max)
            fault(c, QStringLiteral("%1 は %2 文字までです（%3 文字入力されています）。")
                         .arg(RosterColumnName(c))
                         .arg(max)
                         .arg(text(c).size()));
    }
    return faults;
}

QString RosterRowProblem(const std::vector<Value>& row, const std::vector<int>& maxLengths, int* column)
{
    // The leftmost column at fault is named.
    const std::map<int, QString> faults = RosterRowFaults(row, maxLengths);
    // std::map is sorted by key, so begin() is the lowest column number whatever order the checks
    // ran in. *column becomes -1 when the row has no fault.
    if (column) *column = faults.empty() ? -1 : faults.begin()->first;
    return faults.empty() ? QString() : faults.begin()->second;
}

// ---------------------------------------------------------------- frame

RosterEditor::RosterEditor()
    : roster_(std::make_unique<RosterGridModel>(cn_, rosterRs_)), group_(std::make_unique<RosterGridModel>(cn_, groupRs_))
{
    // These two columns come from the joined table T_Work_予定休み数, not from T_名簿; the writeExtra
    // hook below stores them.
    roster_->setExtraColumns({rostercol::予定休み数, rostercol::許容日数});
    RosterGridHooks rh;
    rh.beforeColUpdate = [this](int col, QString& text, const Value& old) { return rosterBeforeColUpdate(col, text, old); };
    rh.writeExtra = [](db::Connection& cn, const std::vector<Value>& row, const std::vector<char>& typed, bool isNew) {
        const Value& id = row[rostercol::ID];
        if (id.isNull() || NullToSpc(id).isEmpty())
            throw RosError(3315, QStringLiteral("ID は必須です。"));
        if (NullToSpc(row[rostercol::氏名]).isEmpty()) throw RosError(3315, QStringLiteral("氏名 は必須です。"));
        const bool days = typed[rostercol::予定休み数] != 0, allow = typed[rostercol::許容日数] != 0;
        // Nothing is written when neither day column was typed. A new row is the exception: if it
        // already carries a value in either column, that value must be stored although nobody
        // typed it.
        if (!days && !allow && !(isNew && (!row[rostercol::予定休み数].isNull() || !row[rostercol::許容日数].isNull())))
            return;
        double idNo = 0;
        if (!ReadNumber(NullToSpc(id), &idNo)) throw RosError(13, QStringLiteral("型が一致しません。（ID）"));
        // A blank 予定休み数 stays null, so clearing the cell clears the stored number instead of
        // turning it into 0.
        Value planned = Value::null();
        if (!row[rostercol::予定休み数].isNull()) {
            double d = 0;
            if (!ReadNumber(NullToSpc(row[rostercol::予定休み数]), &d))
                throw RosError(13, QStringLiteral("型が一致しません。（予定休み数）"));
            planned = Value(d);
        }
        const Value tolerance = row[rostercol::許容日数];
        const Value key(static_cast<long long>(idNo));
        // The member may have no row in this table yet, as the LEFT JOIN allows. The first value
        // typed then inserts one with both columns.
        if (cn.scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_Work_予定休み数\" WHERE \"Id\" = ?1"), {key}).toInt64() == 0) {
            cn.execute(QStringLiteral("INSERT INTO \"T_Work_予定休み数\" (\"Id\", \"予定休み数\", \"許容日数\") VALUES (?1, ?2, ?3)"),
                       {key, planned, tolerance});
            return;
        }
        // For an existing member just the typed column is updated, leaving the other as stored. A
        // new member overwrites both, so values already stored under the same ID do not carry over
        // to him.
        if (days || isNew)
            cn.execute(QStringLiteral("UPDATE \"T_Work_予定休み数\" SET \"予定休み数\" = ?1 WHERE \"Id\" = ?2"), {planned, key});
        if (allow || isNew)
            cn.execute(QStringLiteral("UPDATE \"T_Work_予定休み数\" SET \"許容日数\" = ?1 WHERE \"Id\" = ?2"), {tolerance, key});
    };
    // A row with a value its column cannot keep is refused whole, the
    // column named; one that makes one more member active must stay
    // within the limit.
    rh.checkRow = [this](db::Connection& cn, const std::vector<Value>& row, const std::vector<Value>& before) {
        const QString why = RosterRowProblem(row, rosterMaxLengths(), nullptr);
        if (!why.isEmpty()) throw RosError(kRowRefused, why);
        const auto active = [](const std::vector<Value>& r) {
            return static_cast<int>(r.size()) > rostercol::除外 && !r[rostercol::除外].toBool();
        };
        // Just a change from inactive to active can raise the count. Editing a member who is
        // already active passes even at the limit, and an empty before row counts as inactive.
        if (!active(row) || active(before)) return;
        // The 1 added stands for this row. With the limit already reached, count is one above it
        // and the row is refused.
        const int count = ActiveMemberCount(cn) + 1;
        if (count > lim::Members) throw RosError(kMemberLimit, MemberLimitText(count));
    };
    rh.error = [this](const RosError& e) { rosterRefused(e); };
    rh.afterInsert = [this] {
        ShowRosterCount();
        markDirty(1);
    };
    // An update can change 除外 and a new row adds a member, so both refresh the count and mark the
    // roster tab as changed.
    rh.afterUpdate = rh.afterInsert;
    roster_->setHooks(std::move(rh));

    RosterGridHooks gh;
    gh.error = [this](const RosError& e) { groupRefused(e); };
    // A group needs its number and name, and a number for its colour; the
    // table itself would take a row without them.
    gh.writeExtra = [this](db::Connection&, const std::vector<Value>& row, const std::vector<char>&, bool) {
        // The column from an earlier refusal is forgotten before the row is checked again. The
        // error thrown below is general; groupRefused works out the exact words through
        // groupProblem.
        groupErrorCol_ = -1;
        double d = 0;
        const QString no = NullToSpc(row[groupcol::No]), colour = NullToSpc(row[groupcol::色]);
        if (!ReadNumber(no, &d) || NullToSpc(row[groupcol::グループ名]).isEmpty() ||
            (!colour.isEmpty() && !ReadNumber(colour, &d)) || !GroupTextRefusal(row, nullptr).isEmpty())
            throw RosError(3315, QStringLiteral("グループの入力値が不正です。"));
    };
    gh.afterInsert = [this] { markDirty(2); };
    gh.afterUpdate = gh.afterInsert;
    group_->setHooks(std::move(gh));
}

RosterEditor::~RosterEditor() = default;

bool RosterEditor::Form_Load()
{
    try {
        QString path = CurrentDbFile();
        // A non-zero result means the open failed. Engine code and message are used when present;
        // otherwise 3024 and the path stand in, so the user still sees which file it was.
        if (OpenCnObj(cn_, path)) {
            const db::OpenResult& r = LastOpenResult();
            throw RosError(r.engineCode ? r.engineCode : 3024, r.message.isEmpty() ? path : r.message);
        }
        // Any start number other than 2 opens the roster tab. tab_ is still 0 at this point, so
        // selectTab has nothing to save first.
        const int start = gDialog.StartTabNo == 2 ? 2 : 1;
        selectTab(start);
        return true;
    } catch (const RosError& e) {
        showRosterError(e);
        return false;
    }
}

// Returns false when the current tab refuses to let go; tab_ and its grid then stay as they were.
// Choosing the tab already shown does nothing and does not commit its row.
bool RosterEditor::selectTab(int tab)
{
    if (tab == tab_) return true;
    if (tab_ != 0 && TabStrip1_BeforeClick()) return false;
    TabStrip1_Click(tab);
    return true;
}

// Returns true to stop the change, not to allow it. The savers return nothing and report a refusal
// through cancelMark_, so it must be cleared first or an old refusal would block this change. The
// grid is closed only after a successful save.
bool RosterEditor::TabStrip1_BeforeClick()
{
    cancelMark_.clear();
    if (tab_ == 1) SaveTabRoster();
    if (tab_ == 2) SaveTabGroups();
    if (cancelMark_ == kCancel) return true;
    if (tab_ == 1) closeGrid(rosterRs_, *roster_);
    if (tab_ == 2) closeGrid(groupRs_, *group_);
    return false;
}

void RosterEditor::TabStrip1_Click(int tab)
{
    tab_ = tab == 2 ? 2 : 1;
    // The change mark is kept for the window's whole life: a tab changed
    // during an earlier visit still counts at unload.
    if (tab_ == 1)
        LoadTabRoster();
    else
        LoadTabGroups();
}

bool RosterEditor::cmdClose_Click()
{
    // While this is set, commitOrRefuse may offer to drop a new row that cannot be written. The
    // guard resets it on every way out, so a later tab change does not ask that question.
    closing_ = true;
    struct Done {
        bool& b;
        ~Done() { b = false; }
    } done{closing_};
    if (tab_ != 0 && TabStrip1_BeforeClick()) return false;
    Form_Unload();
    return true;
}

void RosterEditor::Form_Unload()
{
    // A second call does nothing, so the change is reported once even if the window is unloaded
    // twice.
    if (unloaded_) return;
    unloaded_ = true;
    rosterRs_.close();
    groupRs_.close();
    workRs_.close();
    // The models read from the recordsets, so they are reloaded once those are closed, and the
    // connection goes last.
    roster_->reload();
    group_->reload();
    cn_.close();
    // One marked tab is enough. The break keeps 名簿データ from being added twice when both tabs were
    // changed.
    for (const QString& t : tag_)
        if (t.compare(kDirty, Qt::CaseInsensitive) == 0) {
            gFlags.DataChanged = 1;
            ChangeFlagAdd(QStringLiteral("名簿データ"));
            break;
        }
}

void RosterEditor::cmdCopy_Click(int index) { CopyRecordsetToClipboard(index == 0 ? rosterRs_ : groupRs_); }

void RosterEditor::closeGrid(db::Recordset& rs, RosterGridModel& m)
{
    // Close before reload, so that the model no longer shows rows of a closed recordset.
    rs.close();
    m.reload();
}

// The saver's commit: a row the database refuses (or a refused cell still
// open) keeps the tab; nothing typed is dropped. At the window's close, a
// new row that cannot be written is asked about once instead: OK drops it
// and the window closes, キャンセル keeps the window on it.
bool RosterEditor::commitOrRefuse(RosterGridModel& m)
{
    if (closing_ && m.newRowTyped()) {
        QString why;
        const auto refused = [&](const RosError& e) {
            // For the groups the reason comes from groupProblem, because the hook's own error text
            // is general. When no column is at fault, the error's description is used instead.
            why = &m == group_.get() ? groupProblem(nullptr) : QString();
            if (why.isEmpty()) why = e.description();
        };
        // The handler passed here collects the reason for the question below. If commitRow fails
        // without calling it, why stays empty and the question is asked without a reason.
        if (m.commitRow(refused)) return true;
        if (askDiscardNewRow(why)) {
            m.discardEdit();
            return true;
        }
        cancelMark_ = kCancel;
        return false;
    }
    if (m.commitRow()) return true;
    cancelMark_ = kCancel;
    return false;
}

// ---------------------------------------------------------------- roster tab

void RosterEditor::LoadTabRoster()
{
    showAll_ = NullToZero(GetDt(QStringLiteral("T_設定値"), QStringLiteral("名簿_全て表示"), true)) != 0;
    LoadRosterGrid();
}

void RosterEditor::LoadRosterGrid()
{
    // A row still being edited is offered for writing before the grid is read again. Callers that
    // want it dropped close the recordset first, as cmd名簿初期化_Click does.
    if (rosterRs_.isOpen()) roster_->commitRow();
    rosterRs_.close();
    roster_->reload();
    try {
        rosterRs_.open(cn_, RosterQuery(showAll_), {}, db::LockType::Optimistic, db::CursorType::Keyset);
    } catch (const RosError& e) {
        showRosterError(e);
    }
    // Runs after a failed open too: the grid is then empty and the count shows 0.
    roster_->reload();
    roster_->setEditable(true);
    ShowRosterCount();
    retryCaption_ = QString::number(gSettings.許容適用再試行回数);
}

void RosterEditor::SaveTabRoster()
{
    if (rosterRs_.isOpen()) commitOrRefuse(*roster_);
    // Runs even when the row was refused or no recordset is open; the refusal itself is left in
    // cancelMark_ for the caller.
    個人情報読込();
}

void RosterEditor::ShowRosterCount()
{
    countCaption_ = QStringLiteral("全%1件").arg(rosterRs_.isOpen() ? roster_->dataRows() : 0);
}

// Checks one cell as it is left. False refuses the entry; true accepts it, with text rewritten to
// plain digits where the column is a checked number, so "０１２" in ID becomes "12". Columns under
// default pass here and are checked with the whole row in RosterRowFaults.
bool RosterEditor::rosterBeforeColUpdate(int col, QString& text, const Value&)
{
    const QString entry = text.normalized(QString::NormalizationForm_KC).trimmed();
    double v = 0;
    switch (col) {
    case rostercol::ID: {
        if (!ReadNumber(entry, &v) || !isWhole(v) || v < 1 || v > 1999999999) {
            MsgBox(QStringLiteral("１以上の整数を入力して下さい！"), btn::OkOnly, QStringLiteral("入力エラー"));
            return false;
        }
        const Value id(static_cast<long long>(v));
        // The question goes to the table, not the grid, so an ID held by an excluded member who is
        // not listed is found as well.
        if (cn_.scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_名簿\" WHERE \"ID\" = ?1"), {id}).toInt64() > 0) {
            MsgBox(QStringLiteral("ID=") + QuotedValue(text) + QStringLiteral(" は既に存在してます！"), btn::OkOnly, TiTle());
            return false;
        }
        text = QString::number(static_cast<long long>(v));
        return true;
    }
    case rostercol::並び順:
        // This range is tighter than the one in RosterRowFaults and keeps typed values below the
        // 9999999 that RosterQuery gives to blanks.
        if (!entry.isEmpty() && (!ReadNumber(entry, &v) || !isWhole(v) || v < -999999 || v > 999999)) {
            MsgBox(QStringLiteral("空白または整数を入力して下さい！"), btn::OkOnly, QStringLiteral("入力エラー"));
            return false;
        }
        text = entry.isEmpty() ? QString() : QString::number(static_cast<long long>(v));
        return true;
    case rostercol::許容日数: {
        bool digits = !entry.isEmpty();
        for (QChar c : entry) digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        // Blank, or one or two digits up to 31: "31" and "07" pass, "32" and "007" do not. A sign
        // or decimal point fails the digit test.
        if (!entry.isEmpty() && (!digits || entry.size() > 2 || entry.toInt() > 31)) {
            MsgBox(QStringLiteral("予定休み数 以上　かつ　31以下の数字、もしくは、空白を入力して下さい！"), btn::OkOnly,
                   QStringLiteral("入力エラー"));
            return false;
        }
        text = entry;
        // The flag is raised when the cell is accepted, without waiting for the row to be written.
        gFlags.DataChanged = 1;
        return true;
    }
    case rostercol::除外:
    case rostercol::氏名:
    case rostercol::フリガナ:
    case rostercol::予定勤務時間:
    case rostercol::メモ: gFlags.DataChanged = 1; return true;
    default: return true;
    }
}

void RosterEditor::rosterRefused(const RosError& e)
{
    // The member limit concerns the whole table, so its message names no column.
    if (e.number() == kMemberLimit) {
        MsgBox(e.description(), btn::OkOnly, QStringLiteral("入力エラー"));
        cancelMark_ = kCancel;
        return;
    }
    // The column at fault is named; a refusal no column explains (the ID
    // another row holds, the database's own) keeps the ID's words.
    int col = -1;
    const QString why = rosterProblem(&col);
    if (col >= 0)
        MsgBox(QStringLiteral("[%1] の入力値を確認して下さい。\n").arg(RosterColumnName(col)) + why, btn::OkOnly,
               QStringLiteral("入力エラー"));
    else
        MsgBox(QStringLiteral("[ID] の入力値を確認して下さい。\n") + e.text(), btn::OkOnly, QStringLiteral("入力エラー"));
    cancelMark_ = kCancel;
}

// The limits follow the field order of RosterQuery, which is why they can be indexed by rostercol.
// With the recordset closed the list is empty and RosterRowFaults skips its length checks.
std::vector<int> RosterEditor::rosterMaxLengths() const
{
    std::vector<int> out;
    if (!rosterRs_.isOpen()) return out;
    for (int c = 0; c < rosterRs_.fieldCount(); ++c) out.push_back(rosterRs_.field(c).maxLength);
    return out;
}

QString RosterEditor::rosterProblem(int* column) const
{
    if (column) *column = -1;
    // With no row being edited the result is empty and *column is -1, which rosterRefused takes as
    // a refusal no column explains.
    if (!roster_->hasPending()) return QString();
    std::vector<Value> row;
    for (int c = 0; c < roster_->columnCount(); ++c) row.push_back(roster_->value(roster_->pendingRow(), c));
    return RosterRowProblem(row, rosterMaxLengths(), column);
}

bool RosterEditor::rosterEnter()
{
    // The cursor moves down only once the row is written, and stops at the last row.
    if (!roster_->commitRow()) return false;
    if (rRow_ >= 0 && rRow_ < roster_->rowCount() - 1) ++rRow_;
    return true;
}

bool RosterEditor::rosterDelete(int row, bool keyQuestion)
{
    if (row < 0 || row >= roster_->rowCount()) return false;
    // keyQuestion puts one more question in front of the usual one; both must be answered OK.
    if (keyQuestion && askOkCancel(kDeleteAsk, QStringLiteral("レコード削除")) != answer::Ok) return false;
    if (askOkCancel(kDeleteAsk, QStringLiteral("レコード削除")) != answer::Ok) return false;
    // The member's stored rosters go with him, by the ID of the row itself.
    const bool ok = roster_->deleteRow(row, [](db::Connection& cn, const std::vector<Value>& vals) {
        const Value id = vals[rostercol::ID];
        if (!id.isNull()) cn.execute(QStringLiteral("DELETE FROM \"T_勤務表\" WHERE \"ID\" = ?1"), {id});
    });
    // After a failure the grid is read again, so it shows what the table really holds.
    if (!ok) {
        LoadRosterGrid();
        return false;
    }
    markDirty(1);
    ShowRosterCount();
    return true;
}

void RosterEditor::chk全て表示_Click(bool checked)
{
    showAll_ = checked;
    // Stored before the reload so that LoadTabRoster finds the same choice at the next visit.
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("名簿_全て表示"), Value(checked ? 1 : 0));
    LoadRosterGrid();
}

void RosterEditor::cmd名簿初期化_Click()
{
    if (askOkCancel(QStringLiteral("名簿データ および 勤務データ を全て初期化します。\n\n元には戻せません。\nよろしいですか？"),
                    QStringLiteral("初期化")) != answer::Ok)
        return;
    if (askOkCancel(QStringLiteral("本当に初期化してよろしいですね！"), QStringLiteral("再確認")) != answer::Ok) return;
    // Off while the tables are being emptied; the guard turns it on again on every way out.
    initEnabled_ = false;
    struct Enable {
        bool& b;
        ~Enable() { b = true; }
    } enable{initEnabled_};
    roster_->cancelEdit();
    roster_->cancelEdit();
    // Pending edits are cancelled and the recordset is closed before the deletes. LoadRosterGrid
    // then finds it closed and skips its commit, so no half-typed row returns to the emptied
    // table.
    rosterRs_.close();
    roster_->reload();
    bool done = false;
    try {
        // Both tables are emptied in one transaction. done is set after the commit, so a failed
        // attempt shows its error and leaves the tab unmarked.
        db::Transaction tx(cn_);
        cn_.execute(QStringLiteral("DELETE FROM \"T_勤務表\""));
        cn_.execute(QStringLiteral("DELETE FROM \"T_名簿\""));
        tx.commit();
        done = true;
    } catch (const RosError& e) {
        showRosterError(e);
    }
    LoadRosterGrid();
    ShowRosterCount();
    if (done) markDirty(1);
}

void RosterEditor::lblグループ一覧_Click()
{
    // The selected cell decides the dialog: グループNo takes one group, 補助GrpNo may take several. Any
    // other cell gets the message and nothing is changed.
    const int col = rCol_, row = rRow_;
    if ((col != rostercol::グループNo && col != rostercol::補助GrpNo) || row < 0 || row >= roster_->rowCount()) {
        MsgBox(QStringLiteral("グループNoを入力するセルを選択後に再度クリックして下さい！"), btn::OkOnly,
               QStringLiteral("セル未選択"));
        return;
    }
    const QString current = roster_->text(row, col);
    if (col == rostercol::グループNo) {
        const Value v = PickGroup(Value(current));
        const QString t = NullToSpc(v);
        // An empty result leaves the cell alone. Otherwise the text is reduced to its number
        // before it is typed in.
        if (!t.isEmpty()) roster_->typeCell(row, col, QString::number(vb::Val(t)));
        return;
    }
    // A result of 0 means a choice was made; it is read from gDialog.DialogValue, the shared state
    // the dialog leaves it in.
    if (PickGroups(Value(current)) == 0) roster_->typeCell(row, col, NullToSpc(gDialog.DialogValue));
}

void RosterEditor::rosterDblClick(int col)
{
    if (col == rostercol::グループNo || col == rostercol::補助GrpNo) lblグループ一覧_Click();
}

void RosterEditor::setSplash(const QString& text)
{
    splash_ = text;
    // repaint is an optional callback; without one the text is just stored.
    if (repaint) repaint();
}

// ---------------------------------------------------------------- groups tab

void RosterEditor::LoadTabGroups() { LoadGroupGrid(); }

// Unlike LoadRosterGrid this does not commit a pending row first. A tab change has saved it by
// then, and after a failed delete the grid is simply read afresh.
void RosterEditor::LoadGroupGrid()
{
    groupRs_.close();
    group_->reload();
    try {
        groupRs_.open(cn_, GroupQuery(), {}, db::LockType::Optimistic, db::CursorType::Keyset);
    } catch (const RosError& e) {
        showRosterError(e);
    }
    group_->reload();
    group_->setEditable(true);
}

void RosterEditor::SaveTabGroups()
{
    if (groupRs_.isOpen()) commitOrRefuse(*group_);
}

// Finds the words and the column for a refused group row, reading the pending row. Later checks
// overwrite earlier ones, so the last fault wins: with both number and name empty the name is
// reported, and a colour that is not a number takes precedence over everything. If all checks
// pass, the text is empty and *column is -1.
QString RosterEditor::groupProblem(int* column) const
{
    const auto val = [&](int c) { return NullToSpc(group_->value(group_->pendingRow(), c)); };
    QString msg;
    int col = -1;
    double d = 0;
    if (val(groupcol::No).isEmpty()) {
        msg = QStringLiteral("グループNoは必須です。");
        col = groupcol::No;
    } else if (!ReadNumber(val(groupcol::No), &d)) {
        msg = QStringLiteral("グループNoは0以上の整数");
        col = groupcol::No;
    }
    if (val(groupcol::グループ名).isEmpty()) {
        msg = QStringLiteral("グループ名は必須です。");
        col = groupcol::グループ名;
    }
    std::vector<Value> row;
    for (int c = 0; c < groupcol::Count; ++c) row.push_back(group_->value(group_->pendingRow(), c));
    int textCol = -1;
    const QString refusal = GroupTextRefusal(row, &textCol);
    if (!refusal.isEmpty()) {
        msg = refusal;
        col = textCol;
    }
    if (!val(groupcol::色).isEmpty() && !ReadNumber(val(groupcol::色), &d)) {
        msg = QStringLiteral("色番号は 1～15 の整数です。");
        col = groupcol::色;
    }
    if (column) *column = col;
    return msg;
}

void RosterEditor::groupRefused(const RosError& e)
{
    int col = -1;
    const QString msg = groupProblem(&col);
    MsgBox(msg.isEmpty() ? e.text() : msg, btn::OkOnly, QStringLiteral("入力不正"));
    groupErrorCol_ = col;
    // The cursor moves to the column at fault. When the database itself refused the row, col is -1
    // and the cursor stays.
    if (col >= 0) gCol_ = col;
    cancelMark_ = kCancel;
}

// True marks a key the cell must not take, such as a letter in the 色 column. Enter commits the row
// and moves down one, stopping at the last row; it returns false whether or not the commit
// succeeded.
bool RosterEditor::groupKeyPress(QChar ch)
{
    cancelMark_.clear();
    if (ch == QChar(13)) {
        if (group_->commitRow() && gRow_ >= 0 && gRow_ < group_->rowCount() - 1) ++gRow_;
        return false;
    }
    // ESC is no character of the colour: it cancels the input there too.
    return gCol_ == groupcol::色 && ch != QChar(27) && !ColourKeyAllowed(ch);
}

bool RosterEditor::groupDelete(int row, bool keyQuestion)
{
    if (row < 0 || row >= group_->rowCount()) return false;
    if (keyQuestion && askOkCancel(kDeleteAsk, QStringLiteral("レコード削除")) != answer::Ok) return false;
    if (askOkCancel(QStringLiteral("選択レコードを削除します。よろしいですか？"), QStringLiteral("削除確認")) != answer::Ok)
        return false;
    // No further statement goes along with the row, unlike rosterDelete, which also removes the
    // member's rows from T_勤務表.
    if (!group_->deleteRow(row)) {
        LoadGroupGrid();
        return false;
    }
    markDirty(2);
    return true;
}

void RosterEditor::groupDblClick(int col)
{
    if (col == groupcol::色) lblColorPalette_Click();
    if (col == groupcol::包含Grp) lblグループ一覧_Grp_Click();
}

void RosterEditor::lblColorPalette_Click()
{
    if (gCol_ != groupcol::色 || gRow_ < 0) {
        MsgBox(QStringLiteral("「色」を入力するセルにカーソルを置いて下さい。"), btn::OkOnly);
        return;
    }
    const QString current = group_->text(gRow_, gCol_);
    PickColour(Value(current));
    const QString t = NullToSpc(gDialog.DialogValue);
    // An empty or unchanged colour is not typed, so closing the palette without a new choice does
    // not start an edit of the row.
    if (!t.isEmpty() && t != current) group_->typeCell(gRow_, gCol_, t);
}

void RosterEditor::lblグループ一覧_Grp_Click()
{
    if (gCol_ != groupcol::包含Grp || gRow_ < 0) {
        MsgBox(QStringLiteral("「包含Grp」を入力するセルを選択後に再度クリックして下さい！"), btn::OkOnly,
               QStringLiteral("セル未選択"));
        return;
    }
    // The cell's present text is handed over as the starting choice, and any result other than 0
    // leaves it untouched.
    if (PickGroups(Value(group_->text(gRow_, gCol_))) == 0)
        group_->typeCell(gRow_, gCol_, NullToSpc(gDialog.DialogValue));
}

}  // namespace ros
