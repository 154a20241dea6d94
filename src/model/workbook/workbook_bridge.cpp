/*
 * Owns the application objects and routes most work on the sheet through attempt(), which turns an
 * exception into a false result and a stored error. The single tries map that result to 0 or -1,
 * while the retry wrappers repeat it with a wait and finally raise. Work goes through the xlApp
 * handle, which GetXlApp does not set: the caller has to store the returned pointer there first.
 */
#include "model/workbook/workbook_bridge.h"

#include "common/state.h"
#include "common/stop_wait.h"
#include "model/workbook/workbook_handles.h"
#include "model/workbook/workbook_hooks.h"
#include "model/workbook/speed_mode.h"
#include "platform/os/error.h"
#include "platform/sheet/cf_formula.h"
#include "common/logs.h"

#include <memory>
#include <optional>
#include <vector>

namespace ros {

namespace {

// Held by unique_ptr, so the pointers handed out stay valid when the vector grows; they end with
// ReleaseXlApps.
std::vector<std::unique_ptr<xl::Application>>& apps()
{
    static std::vector<std::unique_ptr<xl::Application>> a;
    return a;
}

// Written by attempt() alone, apart from the clearing in ReleaseXlApps: set by a failed try,
// emptied by the next one that succeeds.
std::optional<RosError>& lastError()
{
    static std::optional<RosError> e;
    return e;
}

constexpr int kTries = 10;
constexpr int kRetryWaitMs = 100;

// One attempt: the call through the application, refused while it is busy.
template <class F>
bool attempt(F&& call)
{
    try {
        // Inside the try, so a missing application counts as a failed try like a busy one.
        xl::Application& app = XlApplication();
        if (app.isBusy())
            throw RosError(xl::kCallRejected, QStringLiteral("呼び出し先が呼び出しを拒否しました。(ワークブックの編集中)"));
        call(app);
        lastError().reset();
        return true;
    } catch (const RosError& e) {
        lastError() = e;
    } catch (const std::exception& e) {
        lastError() = RosError(err::ApplicationDefined, QString::fromUtf8(e.what()));
    }
    return false;
}

template <class F>
void retry(const QString& what, F&& call)
{
    // The wait follows the last failure too: ten failures take at least 10 x 100 ms, about one
    // second, before the error is raised.
    for (int i = 1; i <= kTries; ++i) {
        if (attempt(call)) return;
        Wait(kRetryWaitMs);
    }
    // A copy, since the stored error can change with the next try. The fallback serves when events
    // run during the wait have cleared it.
    const RosError last = lastError().value_or(RosError(err::ApplicationDefined, what));
    LogOut(QStringLiteral("%1 %2\r\n%3 (%4 回試行)").arg(last.number()).arg(last.description(), what).arg(kTries));
    // What the failing call did to which file goes with it (a box names
    // that file).
    RosError raised(last.number(), last.description() + QStringLiteral(" (%1 を %2 回試みました)").arg(what).arg(kTries));
    raised.setAccess(last.access()).setFile(last.file());
    throw raised;
}

}  // namespace

QList<xl::Application*> EnumExcelApps(bool)
{
    QList<xl::Application*> out;
    for (const auto& a : apps()) out << a.get();
    return out;
}

xl::Workbook* GetWorkbook(const QString& name)
{
    xl::Workbook* result = nullptr;
    for (xl::Application* a : EnumExcelApps(true)) {
        // Returns inside the first pass, so an empty name never looks beyond the first
        // application.
        if (name.isEmpty()) return a->activeWorkbook();
        for (xl::Workbook* b : a->workbooks())
            if (b->name().left(name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                // The break leaves only the inner loop: within one application the first match
                // counts, but a match in a later application replaces it.
                result = b;
                break;
            }
    }
    return result;
}

xl::Application* GetXlApp()
{
    InstallWorkbookHooks();
    apps().push_back(std::make_unique<xl::Application>());
    return apps().back().get();
}

void ReleaseXlApps()
{
    // The speed record and the handles go before the objects, so that no handle points to a
    // destroyed application.
    ExcelSpeedForget();
    resetWorkbookHandles();
    apps().clear();
    lastError().reset();
}

int RunMacro(xl::Application*, const QString& macro)
{
    return attempt([&](xl::Application& app) { app.run(macro); }) ? 0 : -1;
}

void RunMacroRetry(xl::Application*, const QString& macro)
{
    retry(macro, [&](xl::Application& app) { app.run(macro); });
}

Value RunMacroArgs(QString& name, const QList<Value>& args)
{
    // Changes the caller's string even when nothing runs; a second call with the same variable
    // must set the bare name again, or the prefix is added twice.
    name = gPaths.ExcelName + name;
    if (args.size() > 4) return Value(QString());
    try {
        // Called without attempt(): there is no busy check here, and LastBridgeError() keeps its
        // earlier content.
        return XlApplication().run(name, args);
    } catch (const RosError& e) {
        return Value(e.text());
    } catch (const std::exception& e) {
        return Value(RosError(err::ApplicationDefined, QString::fromUtf8(e.what())).text());
    }
}

int SetValue(const xl::Range& target, const Value& v)
{
    return attempt([&](xl::Application&) { target.setValue(v); }) ? 0 : -1;
}

int SetValue(const xl::Range& target, const Array2<Value>& block)
{
    return attempt([&](xl::Application&) { target.setValues(block); }) ? 0 : -1;
}

void SetValueRetry(const xl::Range& target, const Value& v)
{
    // The label is built before the first try, outside its error handling, so the address is asked
    // only of a valid range.
    retry(QStringLiteral("SetValue ") + (target.isValid() ? target.address() : QString()),
          [&](xl::Application&) { target.setValue(v); });
}

void SetValueRetry(const xl::Range& target, const Array2<Value>& block)
{
    retry(QStringLiteral("SetValue ") + (target.isValid() ? target.address() : QString()),
          [&](xl::Application&) { target.setValues(block); });
}

void SheetCalculateRetry(xl::Worksheet* sheet)
{
    // The sheet is looked up within each try, so a missing xlSheet is retried and raised like
    // other failures.
    retry(QStringLiteral("Calculate"), [&](xl::Application&) { (sheet ? *sheet : RosterSheet()).calculate(); });
}

void CopyRetry(const xl::Range& target)
{
    retry(QStringLiteral("Copy"), [&](xl::Application&) { target.copy(); });
}

void SetCutCopyModeRetry(const xl::Range& any, bool mode)
{
    // A valid range switches the mode of its own application, though the busy check before it is
    // still made on xlApp.
    retry(QStringLiteral("CutCopyMode"), [&](xl::Application& app) {
        (any.isValid() ? any.worksheet().application() : app).setCutCopyMode(mode);
    });
}

bool RangeExists(const QString& sheetName, const QString& rangeName)
{
    try {
        xl::Workbook* book = XlApplication().activeWorkbook();
        if (!book) return false;
        xl::Worksheet* s = book->findSheet(sheetName);
        return s && s->tryRange(rangeName).has_value();
    } catch (const RosError&) {
        return false;
    }
}

QString FormatConditionFormulaError(const QString& sheetName, const QString& rangeName, const QString& formula)
{
    try {
        xl::Workbook* book = XlApplication().activeWorkbook();
        xl::Worksheet* s = book ? book->findSheet(sheetName) : nullptr;
        const std::optional<xl::Range> area = s ? s->tryRange(rangeName) : std::nullopt;
        if (!area) return QStringLiteral("シート「%1」に範囲「%2」がありません。").arg(sheetName, rangeName);
        // The formula is compiled as seen from the area's top left cell; only the exception
        // matters, the result is dropped.
        xl::CfFormula::compile(formula, area->worksheet(), area->row(), area->column());
        return QString();
    } catch (const RosError& e) {
        return e.text();
    }
}

QString BlockAddress(const xl::Range& start, long rows, long cols)
{
    const xl::Range first = start.cell(1, 1);
    // For C5 with 36 rows and 31 columns the offset is 35 and 30: row 40, column 33, which is AG.
    return first.address() + QLatin1Char(':') + first.offset(int(rows - 1), int(cols - 1)).address();
}

void SetStatusBar(const QString& text)
{
    if (xlApp) xlApp->setStatusBar(text);
}

// The pointer refers to the stored error itself: read it before the next bridge call, which may
// replace or clear it.
const RosError* LastBridgeError() { return lastError() ? &*lastError() : nullptr; }

}  // namespace ros
