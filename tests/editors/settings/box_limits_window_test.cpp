// Every text box and line box of the windows, found in the window as it is
// made (a box the table below does not name fails the test): a box that
// edits a field takes at most what the field stores, a paste of one long
// line (600,000 characters without a break, far beyond any field) is cut
// there while it is read, the window says so under the box, and what the
// box holds is what the store keeps; a box that only shows takes no paste.
#include "app/data_window_ui.h"
#include "app/readjust_ui.h"
#include "common/msgbox_ui.h"
#include "common/state.h"
#include "editors/conditions/condition_dialogs_ui.h"
#include "editors/conditions/shift_kind_editor_ui.h"
#include "editors/settings/operation_settings_ui.h"
#include "engine/analysis_window_ui.h"
#include "engine/run_windows_ui.h"
#include "maintenance/backup_window_ui.h"
#include "maintenance/maintenance_window_ui.h"
#include "model/ward_refresh.h"
#include "optimise/result_lists_ui.h"
#include "platform/os/value_utils.h"
#include "platform/sheet/sheet_window_ui.h"
#include "platform/ui/qt_ui_ui.h"
#include "platform/ui/text_box_ui.h"
#include "reports/site_windows_ui.h"
#include "script/script_tab_ui.h"
#include "script/script_testers_ui.h"
#include "store/password_dialog_ui.h"
#include "store/field_limit.h"
#include "store/sample_chooser_ui.h"
#include "store/settings.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace ros::test {
namespace {

const int kLong = 600'000;

QString longLine()
{
    QString s;
    s.reserve(kLong + 8);
    while (s.size() < kLong) s += QStringLiteral("=1+説明");
    s.truncate(kLong);
    return s;
}

// What a box of the table keeps: at most `limit` characters; kShows: a
// read-only box, which takes no paste; kQtOwn: a line box of Qt's most
// that no paste is tried on (that of an editable list or a spin box, which
// Qt makes: a number or a name of the window's own list, a date; one that
// takes nothing yet: a new password before the old one is accepted);
// kLines: a box of free text that keeps a line's limit (the CSV window's,
// the script editor's), which takes the line's first 32,767 characters;
// kNameBytes: a copy's comment, part of its file name, which takes what the
// name holds (before 編集 it takes nothing: its paste is tried in the backup
// window's own test). `field`,
// when given, is the column the store keeps the box's text in once the
// window is closed (table.column).
const int kShows = 0;
const int kQtOwn = -1;
const int kLines = -2;
const int kNameBytes = -3;
struct Kept {
    int limit = kShows;
    const char* field = "";
};
using Table = std::map<QString, Kept>;

QString textOf(QWidget* w)
{
    if (auto* l = qobject_cast<QLineEdit*>(w)) return l->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
    return static_cast<QTextEdit*>(w)->toPlainText();
}

bool readOnly(QWidget* w)
{
    if (auto* l = qobject_cast<QLineEdit*>(w)) return l->isReadOnly();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->isReadOnly();
    return static_cast<QTextEdit*>(w)->isReadOnly();
}

// Ctrl+V, as the planner pastes (a read-only line box's paste() would
// paste: Qt leaves the refusal to its keys and its menu).
void pasteKeys(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(w, &press);
}

void clear(QWidget* w)
{
    if (auto* l = qobject_cast<QLineEdit*>(w)) l->clear();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->clear();
    else static_cast<QTextEdit*>(w)->clear();
}

// Every box of the window by its name: its text boxes and line boxes (the
// line box of an editable list or a spin box named after it).
std::map<QString, QWidget*> boxesOf(QWidget* window)
{
    std::map<QString, QWidget*> out;
    int unnamed = 0;
    auto add = [&](QWidget* b, QString name) {
        if (name.isEmpty()) name = QStringLiteral("(a %1 without a name, %2)").arg(QString::fromLatin1(b->metaObject()->className())).arg(++unnamed);
        EXPECT_EQ(out.count(name), 0u) << "two boxes named " << name.toStdString();
        out[name] = b;
    };
    for (QLineEdit* l : window->findChildren<QLineEdit*>()) {
        auto* list = qobject_cast<QComboBox*>(l->parentWidget());
        auto* spin = qobject_cast<QAbstractSpinBox*>(l->parentWidget());
        if ((list && list->lineEdit() == l) || spin) add(l, l->parentWidget()->objectName() + QStringLiteral(" (its line box)"));
        else add(l, l->objectName());
    }
    for (QPlainTextEdit* p : window->findChildren<QPlainTextEdit*>()) add(p, p->objectName());
    for (QTextEdit* t : window->findChildren<QTextEdit*>()) add(t, t->objectName());
    return out;
}

// Pastes the long line into every box of the window with the paste keys,
// each as the table says (a box it does not name fails): a box of a limit
// holds the line's first `limit` characters and its window says that it
// was cut; a read-only box holds what it held; the line box Qt makes keeps
// Qt's most. show: what shows a box (its page); editable: what makes a box
// editable that opens read-only.
void pasteIntoEvery(QWidget* window, const Table& table, const std::function<void(QWidget*)>& show = {},
                    const std::function<void(QWidget*)>& editable = {})
{
    const QString line = longLine();
    const auto boxes = boxesOf(window);
    for (const auto& [name, kept] : table)
        EXPECT_EQ(boxes.count(name), 1u) << "the table names " << name.toStdString() << ", the window has no such box";
    for (const auto& [name, box] : boxes) {
        SCOPED_TRACE(name.toStdString());
        const auto it = table.find(name);
        if (it == table.end()) {
            ADD_FAILURE() << "a box the table does not name (name it with its limit)";
            continue;
        }
        const Kept& k = it->second;
        if (k.limit == kQtOwn) {
            EXPECT_EQ(static_cast<QLineEdit*>(box)->maxLength(), text_box::kLineBoxMost);
            continue;
        }
        if (k.limit == kNameBytes) {
            EXPECT_EQ(static_cast<QLineEdit*>(box)->maxLength(), CommentMostBytes(BackupBaseName()));
            continue;
        }
        if (show) show(box);
        QGuiApplication::clipboard()->setText(line);
        if (k.limit == kShows) {
            EXPECT_TRUE(readOnly(box));
            const QString before = textOf(box);
            pasteKeys(box);
            EXPECT_TRUE(textOf(box) == before) << textOf(box).size() << " characters";
            continue;
        }
        if (editable && readOnly(box)) editable(box);
        EXPECT_FALSE(readOnly(box));
        clear(box);
        pasteKeys(box);
        const int most = k.limit == kLines ? text_box::kLineBoxMost : k.limit;
        EXPECT_EQ(textOf(box).size(), most);
        EXPECT_TRUE(textOf(box) == line.left(most));
        QLabel* said = text_box::CutLine(window);
        ASSERT_NE(said, nullptr) << "the window says nothing of the cut";
        EXPECT_EQ(said->text(), k.limit == kLines ? text_box::LineCutText(most) : text_box::CutText(most));
    }
    QGuiApplication::clipboard()->clear();
}


class BoxLimits : public WardRefreshFixture {};

// 作成日・動作設定: the boxes of its fields take what the field stores (the
// formula and the query names 100, 事業所コード 50, the queries a memo's
// 65,535), and the store keeps what they hold once the window is closed.
TEST_F(BoxLimits, TheSettingsWindowsBoxesTakeWhatTheirFieldsStore)
{
    startUp();
    ScriptedUi strict;
    Table table = {
        {QStringLiteral("txt概要"), {255, "T_PrimeData.概要"}},
        {QStringLiteral("txt説明"), {255, "T_PrimeData.説明"}},
        {QStringLiteral("txt月日数"), {kShows}},
        {QStringLiteral("txt休み色"), {kShows}},
        {QStringLiteral("txt休み記号"), {255}},
        {QStringLiteral("txtFormatDay"), {255, "T_設定値.FormatDay"}},
        {QStringLiteral("txt作成例背景図"), {255, "T_設定値.作成例背景図"}},
        {QStringLiteral("txt事業所コード"), {50, "T_基本設定.事業所コード"}},
        {QStringLiteral("txt事業所名"), {100, "T_基本設定.事業所名"}},
        {QStringLiteral("txtFormatCondition_Formula1"), {100}},
        {QStringLiteral("txtCustomQuery10"), {100, "T_基本設定.CustomName_1"}},
        {QStringLiteral("txtCustomQuery11"), {100, "T_基本設定.CustomName_2"}},
        {QStringLiteral("txtCustomQuery12"), {100, "T_基本設定.CustomName_3"}},
        {QStringLiteral("txtQuery10"), {65535, "T_基本設定.CustomQuery_1"}},
        {QStringLiteral("txtQuery11"), {65535, "T_基本設定.CustomQuery_2"}},
        {QStringLiteral("txtQuery12"), {65535, "T_基本設定.CustomQuery_3"}},
    };
    for (const char* list : {"cmb年", "cmb月", "cmb基準開始日", "cmb作成開始日", "cmb最適化荷重0", "cmb最適化荷重1", "cmb最適化荷重2",
                             "cmb最適化荷重3", "cmb最適化荷重4", "cmb最適化荷重5", "cmb最適化荷重6", "cmb最適化荷重7",
                             "cmb最適化荷重8", "cmb最適化荷重9", "cmb最適化荷重10", "cmb最適化荷重11", "cmb最適化荷重12",
                             "cmbTryCnt0", "cmbTryCnt1", "cmbTryCnt2", "cmbTryCnt3", "cmbTryCnt4", "cmbTryCnt5", "cmbTryCnt6",
                             "cmbExcelZoom", "cmb年_祝日", "cmb_全勤務データ_氏名", "DTP_全勤務データ0", "DTP_全勤務データ1"})
        table[QString::fromUtf8(list) + QStringLiteral(" (its line box)")] = {kQtOwn};
    auto* w = new frm動作設定;
    ASSERT_TRUE(w->loaded());
    w->show();
    for (int k = 1; k <= 7; ++k) ASSERT_TRUE(w->selectTab(k));
    // Each box on its page (the window writes a page's row while it is
    // shown); the formula opens read-only: a double-click makes it
    // editable.
    const auto show = [w](QWidget* box) {
        for (int k = 1; k <= 7; ++k)
            if (w->page(k)->isAncestorOf(box) && !w->page(k)->isVisible()) {
                ASSERT_TRUE(w->selectTab(k));
            }
    };
    pasteIntoEvery(w, table, show, [](QWidget* box) {
        auto* f = qobject_cast<QPlainTextEdit*>(box);
        if (!f) return;
        const QPointF at = f->viewport()->rect().center();
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, f->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f->viewport(), &dbl);
    });
    EXPECT_TRUE(strict.messages().empty());
    // 閉じる: the store keeps what the boxes hold.
    w->cmdClose_Click(0);
    delete w;
    const QString line = longLine();
    for (const auto& [name, k] : table) {
        if (!*k.field) continue;
        SCOPED_TRACE(name.toStdString());
        const QString field = QString::fromUtf8(k.field);
        const QString stored = NullToSpc(GetDt(field.section(QLatin1Char('.'), 0, 0), field.section(QLatin1Char('.'), 1)));
        EXPECT_EQ(stored.size(), k.limit);
        EXPECT_TRUE(stored == line.left(k.limit));
    }
}

// The input dialogs of the conditions' grids: 文字入力's box takes the
// most the caller asks for (the CP932 width it checks on OK is no less);
// the flag dialog's total only shows.
TEST_F(BoxLimits, TheInputDialogsBoxesTakeTheLengthTheyAreAskedFor)
{
    startUp();
    QtUi qtUi;
    ScopedUi scoped(&qtUi);
    InstallConditionDialogs(qtUi);
    const struct {
        const char* dialog;
        const char* inputList;
        Table table;
    } dialogs[] = {
        {"frm入力_文字", "ab\t0\t10", {{QStringLiteral("Text1"), {10}}}},
        {"frm入力_フラグ", "", {{QStringLiteral("txtFlag"), {kShows}}}},
    };
    for (const auto& c : dialogs) {
        SCOPED_TRACE(c.dialog);
        gDialog.InputFields = QString::fromUtf8(c.inputList).split(QLatin1Char('\t'));
        gDialog.InputValue = Value();
        gDialog.InputTarget = nullptr;
        bool shown = false;
        QTimer::singleShot(0, [&] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d) return;
            shown = true;
            pasteIntoEvery(d, c.table);
            static_cast<QDialog*>(d)->done(QDialog::Rejected);
        });
        qtUi.decide(QString::fromUtf8(c.dialog), Value(QStringLiteral("入力")));
        EXPECT_TRUE(shown);
    }
}

// The boxes of free text, laid out unwrapped, keep a line's limit, 32,767
// characters (Qt lays out a line whole: seconds for a line of some
// million characters). The CSV window of a custom query takes any length:
// a long text of short lines comes whole. The script editor takes what a
// box of its columns takes (a memo's 65,535: its colouring, Qt's undo and
// the tab's history keep every paste): a longer script is cut there and
// said. The other boxes of these windows only show.
TEST_F(BoxLimits, TheFreeTextBoxesKeepALineBoxsMostALine)
{
    startUp();
    ScriptTab tab;
    frmData csv;
    const int scriptMost = FieldLimit(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptVB")).chars;
    ASSERT_EQ(scriptMost, FieldLimit(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptJS")).chars);
    const struct {
        QWidget* window;
        QPlainTextEdit* free;
        int most;  // 0: any length
    } windows[] = {{&tab, tab.txtMsg, scriptMost}, {&csv, csv.findChild<QPlainTextEdit*>(QStringLiteral("txtData")), 0}};
    const QString script = QStringLiteral("If 翌日勤務(1) = \"日\" Then 判定 = 1\n").repeated(20'000);
    ASSERT_GT(script.size(), scriptMost);
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window->metaObject()->className());
        ASSERT_NE(w.free, nullptr);
        w.window->show();
        Table table;
        for (const auto& [name, box] : boxesOf(w.window)) table[name] = {box == w.free ? kLines : kShows};
        pasteIntoEvery(w.window, table);
        EXPECT_EQ(w.free->lineWrapMode(), QPlainTextEdit::NoWrap);
        QGuiApplication::clipboard()->setText(script);
        w.free->clear();
        pasteKeys(w.free);
        const QString kept = w.most ? script.left(w.most) : script;
        EXPECT_TRUE(w.free->toPlainText() == kept) << w.free->toPlainText().size() << " characters";
        if (w.most) {
            QLabel* said = text_box::CutLine(w.window);
            ASSERT_NE(said, nullptr) << "the window says nothing of the cut";
            EXPECT_EQ(said->text(), text_box::CutText(w.most));
        }
        w.window->hide();
    }
    QGuiApplication::clipboard()->clear();
}

// The other windows edit no field: each of their boxes only shows, or is
// a line box of Qt's most, 32,767 characters (a password, a function call
// to try, a cell of the sheet), cut there and said; a comment that names a
// copy takes what its file name holds. Each window as its menu makes it; the table names the boxes
// that take text, every other box must only show.
TEST_F(BoxLimits, TheOtherWindowsBoxesOnlyShowOrTakeALineBoxsMost)
{
    startUp();
    ScriptedUi quiet;
    quiet.allowAnyMsg();
    const int most = text_box::kLineBoxMost;
    const struct Window {
        const char* name;
        std::function<QWidget*()> make;
        Table takes;  // the boxes that take text
    } windows[] = {
        {"frmMsgBox", [] { return new frmMsgBox(MsgBoxRequest{}); }, {}},
        {"frmDbPassWord", [] { return new frmDbPassWord; },
         {{QStringLiteral("txtOldPasswd"), {most}}, {QStringLiteral("txtNewPassWd"), {kQtOwn}}, {QStringLiteral("txtConPassWd"), {most}}}},
        {"frmバックアップ", [] { return new frmバックアップ; }, {{QStringLiteral("txtComment"), {kNameBytes}}}},
        {"frm保守", [] { return new frm保守(0); }, {}},
        {"frm公開用HTML作成", [] { return new frm公開用HTML作成; }, {}},
        {"frmスクリプト関数デバッグ", [] { return new frmスクリプト関数デバッグ; },
         {{QStringLiteral("txtInFunc"), {most}}, {QStringLiteral("txtOut"), {most}}}},
        {"frm再調整", [] { return new frm再調整; }, {}},
        {"frm処理中", [] { return new frm処理中; }, {}},
        {"frm分析結果", [] { return new frm分析結果; }, {}},
        {"frmリスト結果", [] { return new frmリスト結果; }, {}},
        {"frm作成例", [] { return new frm作成例; }, {}},
        {"frm勤務種別", [] { return new frm勤務種別; }, {}},
        // The roster sheet's formula bar: its cell reference only shows,
        // its line takes what a cell takes (its boxes have no names).
        {"the roster sheet", [this] { return new xl::SheetWindow(*xlApp, *xlBook); },
         {{QStringLiteral("(a QLineEdit without a name, 2)"), {most}}}},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        std::unique_ptr<QWidget> window(w.make());
        window->show();
        Table table = w.takes;
        for (const auto& [name, box] : boxesOf(window.get())) {
            auto* list = qobject_cast<QComboBox*>(box->parentWidget());
            if (list && list->lineEdit() == box) table.emplace(name, Kept{kQtOwn});
            else table.emplace(name, Kept{kShows});
        }
        EXPECT_FALSE(table.empty()) << "a window of no box";
        pasteIntoEvery(window.get(), table);
        window->hide();
    }
}

}  // namespace
}  // namespace ros::test
