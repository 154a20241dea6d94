// The roster workbook's macros, registered by name. They read the database
// through the program's connection (Cn) and the settings interface; they
// keep no connection and no password of their own.
#include "common/colour_codes.h"
#include "model/workbook/roster_workbook_impl.h"
#include "platform/db/recordset.h"
#include "platform/os/error.h"
#include "platform/sheet/cf_formula.h"
#include "store/connections.h"
#include "store/settings.h"

#include <QHash>

namespace ros::book {

using namespace xl;

namespace {

Worksheet& roster(Workbook& b) { return b.sheet(sRoster()); }

db::Connection& connection()
{
    QString path;
    if (OpenCn(path)) throw OpenError(LastOpenResult());
    return Cn();
}

// The shift kinds, their required staff, the rest symbol and colours, the
// period and the holidays, from the database onto the sheets DB, CmbList
// and 人員配置表. Everything is read before the first cell is written, so
// that a file that fails under the reads ends the macro with the workbook
// as it was: never a period left blank or the kinds cleared, whose roster
// would count no cells (and so not be asked for at the exit).
void loadFromDatabase(Workbook& b)
{
    db::Connection& cn = connection();
    Worksheet& r = roster(b);
    Worksheet& dbs = b.sheet(sDb());
    Worksheet& cmb = b.sheet(sCmbList());

    // Palette: code -> complementary (text) code.
    QHash<int, int> complement;
    {
        db::Recordset rs;
        rs.open(cn, QStringLiteral("SELECT \"No\", \"補色\" FROM \"T_ColorPalette\""));
        for (; !rs.eof(); rs.moveNext()) complement.insert(int(rs.value(0).toReal()), int(rs.value(1).toReal()));
    }
    const auto inkOf = [&](int code) { return Color(ColorCodeToRgb(complement.value(code, 0))); };
    const Value year = GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成年"));
    const Value month = GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成月"));
    const Value start = GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("基準開始日"));
    db::Recordset kinds, required, holidays;
    kinds.open(cn, QStringLiteral("SELECT \"No\", \"勤務名\", \"略称\", \"区分\", \"勤務時間\", \"色\", \"開始時刻\", \"終了時刻\""
                                  " FROM \"T_勤務種別表\" ORDER BY \"並び順\", \"No\""));
    required.open(cn, QStringLiteral("SELECT \"No\", \"日\", \"人数\" FROM \"T_Work_要員\""));
    const int restCode = int(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("休み色")).toReal());
    const QString restSymbol = GetDt(QStringLiteral("T_基本設定"), QStringLiteral("休み記号")).toText();
    holidays.open(cn, QStringLiteral("SELECT \"休日\", \"祝日名\" FROM \"T_休日リスト\" ORDER BY rowid"));

    // Period.
    r.setValue(rPeriod, cId, year.isNull() || year.isEmpty() ? Value() : Value(qint64(year.toReal())));
    r.setValue(rPeriod, cName, month.isNull() || month.isEmpty() ? Value() : Value(qint64(month.toReal())));
    r.setValue(ctl基準開始日, cCtlValue, Value(std::max<qint64>(1, qint64(start.toReal()))));

    // Kinds.
    dbs.all().clearContents();
    const char* heads[] = {"No", "勤務名", "略称", "区分", "勤務時間", "塗り", "文字色", "開始時刻", "終了時刻"};
    for (int i = 0; i < 9; ++i) dbs.setValue(1, i + 1, Value(QString::fromUtf8(heads[i])));
    dbs.setValue(1, dbsheet::cFirstRequired, Value(QStringLiteral("要員(日1..31)")));
    QHash<int, int> rowOfNo;
    int n = 0;
    for (; !kinds.eof() && n < kMaxKinds; kinds.moveNext()) {
        const int row = dbsheet::rFirstKind + n++;
        const int no = int(kinds.value(0).toReal());
        const int code = int(kinds.value(5).toReal());
        dbs.setValue(row, dbsheet::cNo, Value(no));
        dbs.setValue(row, dbsheet::cName, Value(kinds.value(1).toText()));
        dbs.setValue(row, dbsheet::cAbbr, Value(kinds.value(2).toText()));
        dbs.setValue(row, dbsheet::cDayValue, Value(kinds.value(3).toReal()));
        dbs.setValue(row, dbsheet::cHours, Value(kinds.value(4).toReal()));
        dbs.setValue(row, dbsheet::cFill, Value(qint64(ColorCodeToRgb(code))));
        dbs.setValue(row, dbsheet::cInk, Value(qint64(inkOf(code))));
        dbs.setValue(row, dbsheet::cStart, kinds.value(6).isNull() ? Value() : kinds.value(6));
        dbs.setValue(row, dbsheet::cEnd, kinds.value(7).isNull() ? Value() : kinds.value(7));
        rowOfNo.insert(no, row);
    }
    for (; !required.eof(); required.moveNext()) {
        const int row = rowOfNo.value(int(required.value(0).toReal()), 0);
        const int day = int(required.value(1).toReal());
        if (row && day >= 1 && day <= kMaxDays)
            dbs.setValue(row, dbsheet::cFirstRequired + day - 1, Value(qint64(required.value(2).toReal())));
    }
    const char* sets[] = {"休み記号", "休み塗り", "休み文字色", "種別数", "期間開始"};
    for (int i = 0; i < 5; ++i) dbs.setValue(i + 1, dbsheet::cSetLabel, Value(QString::fromUtf8(sets[i])));
    dbs.setValue(dbsheet::setRestSymbol, dbsheet::cSetValue, Value(restSymbol));
    dbs.setValue(dbsheet::setRestFill, dbsheet::cSetValue, Value(qint64(ColorCodeToRgb(restCode))));
    dbs.setValue(dbsheet::setRestInk, dbsheet::cSetValue, Value(qint64(inkOf(restCode))));
    dbs.setValue(dbsheet::setKindCount, dbsheet::cSetValue, Value(n));

    // The input list of the roster cells.
    cmb.all().clearContents();
    for (int i = 0; i < n; ++i) cmb.setValue(i + 1, 1, dbs.cellAt(dbsheet::rFirstKind + i, dbsheet::cAbbr).value);
    cmb.setValue(n + 1, 1, Value(restSymbol));

    // Holidays of the period, one row per day in the list's order.
    Array2<Value> hol(1, kMaxDays);
    for (int day = 1; !holidays.eof() && day <= kMaxDays; holidays.moveNext(), ++day) {
        const QString name = holidays.value(1).toText().trimmed();
        const bool dayOff = holidays.value(0).toReal() != 0;
        hol(1, day) = Value(!name.isEmpty() ? QStringLiteral("祝") : dayOff ? QStringLiteral("休") : QString());
    }
    b.name(QStringLiteral("休日調査")).setValues(hol);
    layoutKinds(r, readBookData(b));
}

// The roster block of the present members and days.
Range presentBlock(Worksheet& r)
{
    const int m = std::clamp(ctlInt(r, ctlMember_Cnt), 0, kMaxMembers);
    const int d = std::clamp(ctlInt(r, ctlDay_Cnt), 0, kMaxDays);
    return Range(&r, rFirstMember, cFirstDay, rFirstMember + std::max(m, 1) - 1, cFirstDay + std::max(d, 1) - 1);
}

Value 基本情報設定(Workbook& b, const MacroArgs& args)
{
    Worksheet& r = roster(b);
    loadFromDatabase(b);
    const bool loading = !args.isEmpty() && args.front().toBool();
    r.setValue(ctlLoading, cCtlValue, Value(loading));
    r.calculate();
    return Value();
}

Value 勤務Clear(Workbook& b)
{
    clearRosterBlock(roster(b));
    return Value();
}

Value 勤務AllClear(Workbook& b)
{
    Worksheet& r = roster(b);
    clearRosterBlock(r);
    // The member list stays: the full refresh writes it (名簿更新) before it
    // clears the roster, and ClearAllSheetData empties it when all goes.
    for (const char* name : {"先月_結果", "先月_日", "先月_末日", "過去計"}) {
        const Range x = b.name(QString::fromUtf8(name));
        x.clearContents();
        x.setFill(kNone);
        x.setFontColor(kAutomatic);
    }
    r.block(rFirstMember, cFirstKindSum, rLastMember, cHolidayWork).clearContents();
    if (Shape* mark = r.shape(shapeRecUpdate())) {
        mark->fillVisible = false;
        r.shapeChanged();
    }
    return Value();
}

Value 画面状態設定(Workbook& b)
{
    Worksheet& r = roster(b);
    b.activate(r);
    r.calculate();
    const bool fix = b.name(QStringLiteral("FixShift")).value().toBool();
    r.freezeAt(rFirstMember, fix ? cFirstKindSum : cFirstDay);
    r.setScroll(rFirstMember, fix ? cFirstKindSum : cFirstDay);
    r.select(r.cells(rFirstMember, cFirstDay));
    return Value();
}

Value 色置換(Workbook& b, bool kinds)
{
    Worksheet& r = roster(b);
    r.calculate();
    const Range t = presentBlock(r);
    colourBlock(r, readBookData(b), t.row(), t.column(), t.lastRow(), t.lastColumn(), kinds, !kinds, !kinds);
    return Value();
}

// The row/column highlight: the formula is read first, so a formula that
// cannot be read leaves the present highlight as it is.
Value 行列ハイライト条件付き書式(Workbook& b, const MacroArgs& args)
{
    try {
        if (args.size() < 3) throw RosError(449, QStringLiteral("引数は省略できません。"));
        const Range area = b.name(QStringLiteral("行列ハイライト条件付き書式範囲"));
        const QString formula = args[0].toText();
        CfFormula::compile(formula, area.worksheet(), area.row(), area.column());
        area.worksheet().deleteFormatConditions(area);
        area.worksheet().addFormatCondition(area, formula, Color(args[1].toInt64()), Color(args[2].toInt64()));
        return Value(QString());
    } catch (const RosError& e) {
        return Value(e.text());
    }
}

}  // namespace

void registerMacros(Workbook& b)
{
    const auto reg = [&b](const QString& name, std::function<Value(const MacroArgs&)> fn) {
        b.registerMacro(kModule() + QLatin1Char('.') + name, std::move(fn));
    };
    Workbook* book = &b;
    reg(QStringLiteral("基本情報設定"), [book](const MacroArgs& a) { return 基本情報設定(*book, a); });
    reg(QStringLiteral("勤務Clear"), [book](const MacroArgs&) { return 勤務Clear(*book); });
    reg(QStringLiteral("勤務AllClear"), [book](const MacroArgs&) { return 勤務AllClear(*book); });
    reg(QStringLiteral("画面状態設定"), [book](const MacroArgs&) { return 画面状態設定(*book); });
    reg(QStringLiteral("勤務色置換"), [book](const MacroArgs&) { return 色置換(*book, true); });
    reg(QStringLiteral("休み色置換"), [book](const MacroArgs&) { return 色置換(*book, false); });
    // The workbook reads through the program's connection and keeps none
    // of its own, so there is nothing of its own to close.
    reg(QStringLiteral("CloseDb"), [](const MacroArgs&) { return Value(); });
    b.registerMacro(QStringLiteral("ハイライト.行列ハイライト条件付き書式"),
                    [book](const MacroArgs& a) { return 行列ハイライト条件付き書式(*book, a); });
}

}  // namespace ros::book
