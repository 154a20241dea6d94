#include "app/custom_query.h"

#include "common/text_utils.h"
#include "common/csv.h"
#include "common/files.h"
#include "common/state.h"
#include "maintenance/save_question.h"
#include "model/model_state.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/db_value.h"
#include "platform/db/session.h"
#include "platform/os/encoding.h"
#include "platform/os/error.h"
#include "platform/os/message_text.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/defaults.h"
#include "store/recordset_access.h"
#include "store/settings.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace ros {

namespace {

const QString kBeginMark = QStringLiteral("#BiginDate#");
const QString kEndMark = QStringLiteral("#EndDate#");
// The parameters that take the marks' place.
const QString kBeginParam = QStringLiteral(":ros_BiginDate");
const QString kEndParam = QStringLiteral(":ros_EndDate");

// A read-only connection of its own to the current database.
void openReadOnly(db::Connection& cn)
{
    const db::OpenResult o = cn.open(CurrentDbFile(), gPaths.Db_Password, db::OpenMode::ReadOnly);
    if (!o.ok()) throw OpenError(o);
}

// The first word of a statement, after blanks and comments.
QString firstKeyword(const QString& sql)
{
    static const QRegularExpression lead(QStringLiteral(R"(^(?:\s+|--[^\n]*(?:\n|$)|/\*.*?\*/)*([A-Za-z]+))"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = lead.match(sql);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

class Refusal {
public:
    explicit Refusal(QString why) : why_(std::move(why)) {}
    const QString& why() const { return why_; }

private:
    QString why_;
};

// Prepare the text as exactly one read-only query; raises Refusal when it
// is anything else, RosError when the engine rejects it.
db::detail::Stmt prepareQuery(sqlite3* h, const QString& sql)
{
    // Preparing is not always harmless (the cipher's key pragmas act while
    // they are prepared), so only a query's own first words get that far.
    const QString kw = firstKeyword(sql);
    if (kw != QLatin1String("SELECT") && kw != QLatin1String("WITH") && kw != QLatin1String("VALUES"))
        throw Refusal(QStringLiteral("カスタムクエリには SELECT 文だけが使えます。"));
    const QByteArray text = sql.toUtf8();
    int tail = 0;
    db::detail::Stmt st;
    const int rc = db::detail::Stmt::tryPrepare(h, text, &st, &tail);
    if (rc != SQLITE_OK) db::throwEngine(h, rc, QStringLiteral("クエリを実行できません。"));
    if (!st) throw Refusal(QStringLiteral("クエリがありません！"));
    // Whatever follows must be blanks, comments or semicolons (checked as
    // text: a second statement is never prepared).
    static const QRegularExpression nothingMore(QStringLiteral(R"(^(?:\s+|;|--[^\n]*(?:\n|$)|/\*.*?\*/)*$)"),
                                                QRegularExpression::DotMatchesEverythingOption);
    if (!nothingMore.match(QString::fromUtf8(text.mid(tail))).hasMatch())
        throw Refusal(QStringLiteral("カスタムクエリに書ける文は一つだけです。"));
    if (!sqlite3_stmt_readonly(st.get()))
        throw Refusal(QStringLiteral("このクエリはデータを変更するため実行できません。"));
    return st;
}

}  // namespace

QueryPeriod CustomQueryPeriod(int year, int month, int startDay)
{
    // DateSerial rules: the first of the month, then the day offset.
    const QDate firstOfMonth = QDate(year, 1, 1).addMonths(month - 1);
    QueryPeriod p;
    p.first = firstOfMonth.addDays(startDay - 1);
    p.last = firstOfMonth.addMonths(1).addDays(startDay - 2);
    return p;
}

QString CustomQueryCsv(const QStringList& names, const std::vector<std::vector<Value>>& rows)
{
    QString out;
    for (int i = 0; i < names.size(); ++i) {
        if (i > 0) out += u',';
        out += CsvField(names.at(i), false, i);
    }
    out += kCrLf;
    for (const std::vector<Value>& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i > 0) out += u',';
            out += CsvValue(row[i].toText());
        }
        out += kCrLf;
    }
    return out;
}

CustomQueryResult RunCustomQuery(int index)
{
    CustomQueryResult r;
    if (index < 0 || index >= kCustomQueryCount) {
        MsgBox(QStringLiteral("クエリがありません！"), btn::OkOnly, TiTle());
        r.outcome = CustomQueryOutcome::NoQuery;
        return r;
    }
    UpdateRs();  // pending changes of the shared recordset first; a failure is passed over
    // The column name comes from this fixed form only.
    const QString sql = GetDt(QStringLiteral("T_基本設定"), QStringLiteral("CustomQuery_%1").arg(index + 1)).toText();
    return ExecuteCustomQuery(sql);
}

CustomQueryResult ExecuteCustomQuery(const QString& sql)
{
    CustomQueryResult r;
    if (sql.trimmed().isEmpty()) {
        MsgBox(QStringLiteral("クエリがありません！"), btn::OkOnly, TiTle());
        r.outcome = CustomQueryOutcome::NoQuery;
        return r;
    }
    if (シフト保存確認() == answer::Cancel) {
        r.outcome = CustomQueryOutcome::Cancelled;
        return r;
    }
    const QueryPeriod period = CustomQueryPeriod(gModel.作成年, gModel.作成月, gModel.基準開始日);
    // Double quotes delimit literals in a custom query, as the planners
    // write them: "山田" is the text, never the column of that name.
    QString text = sql;
    text.replace(u'"', u'\'');
    text.replace(kBeginMark, kBeginParam);
    text.replace(kEndMark, kEndParam);

    try {
        db::Connection cn;
        openReadOnly(cn);
        db::detail::Stmt st = prepareQuery(cn.handle(), text);
        sqlite3_stmt* s = st.get();
        // Bind the dates by name, wherever the marks stood; any other
        // parameter of the text stays Null.
        for (int i = 1; i <= sqlite3_bind_parameter_count(s); ++i) {
            const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(s, i));
            if (name == kBeginParam) st.bind(i, Value(period.first));
            else if (name == kEndParam) st.bind(i, Value(period.last));
        }
        const int ncol = sqlite3_column_count(s);
        QStringList names;
        std::vector<db::FieldType> types;
        for (int i = 0; i < ncol; ++i) {
            names << QString::fromUtf8(sqlite3_column_name(s, i));
            const char* decl = sqlite3_column_decltype(s, i);
            types.push_back(db::fieldTypeOf(decl ? QString::fromUtf8(decl) : QString()));
        }
        std::vector<std::vector<Value>> rows;
        while (st.step() == SQLITE_ROW) {
            std::vector<Value> row;
            row.reserve(static_cast<size_t>(ncol));
            for (int i = 0; i < ncol; ++i) row.push_back(db::readValue(s, i, types[static_cast<size_t>(i)]));
            rows.push_back(std::move(row));
        }
        r.csv = CustomQueryCsv(names, rows);
    } catch (const Refusal& x) {
        MsgBox(x.why() + QStringLiteral("\r\n\r\n") + QuotedValue(sql), btn::OkOnly | btn::Exclamation, TiTle());
        r.outcome = CustomQueryOutcome::Refused;
        return r;
    } catch (const RosError& e) {
        MsgBox(e.text() + QStringLiteral("\r\n\r\n") + QuotedValue(sql), btn::OkOnly, TiTle());
        r.outcome = CustomQueryOutcome::Failed;
        return r;
    }
    ui().decide(QStringLiteral("frmData"), Value(r.csv));
    r.outcome = CustomQueryOutcome::Shown;
    return r;
}

bool SaveDataText(const QString& text)
{
    FileDialogRequest req;
    req.kind = FileDialogRequest::Kind::Save;
    req.title = QStringLiteral("名前を付けて保存");
    req.initialDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    req.filter = QStringLiteral("CSV ファイル (*.CSV *.csv);;すべてのファイル (*)");
    req.defaultExt = QStringLiteral("CSV");
    const QString path = ui().fileDialog(req);
    if (path.isEmpty()) return false;
    return MyFileWrite(path, text);  // through a temporary file; a failure is shown
}

bool ResetSettings()
{
    if (MsgBox(QStringLiteral("設定値を初期状態に戻します。\r\n\r\n名簿や勤務情報などには、影響ありません。"),
               btn::OkCancel | btn::DefaultButton2, QStringLiteral("設定値の初期化")) != answer::Ok)
        return false;
    if (MsgBox(QStringLiteral("本当に宜しいですか？"), btn::OkCancel | btn::DefaultButton2, QStringLiteral("再確認")) !=
        answer::Ok)
        return false;
    try {
        OpenedCn();
        schema::factoryReset(Cn());
    } catch (const RosError& e) {
        MsgBox(e.text(), btn::OkOnly, TiTle());
        return false;
    }
    MsgBox(QStringLiteral("設定値の初期化を完了しました。"), btn::OkOnly, QStringLiteral("初期化完了"));
    return true;
}

}  // namespace ros
