// The script tab, the function tester and the feasibility tester on the
// ward sample (January 2027, 30 members, 8 shift kinds) with a roster on
// the sheet: days 2.. hold a fixed pattern, day 1 is empty for the first
// twenty members.
#include "common/state.h"
#include "support/build_paths.h"
#include "common/text_utils.h"
#include "model/judge_script.h"
#include "model/lookups.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "model/workbook/model_load.h"
#include "common/window_utils_ui.h"
#include "script/builtins.h"
#include "script/judge_engine.h"
#include "script/script_editing.h"
#include "script/script_testers.h"
#include "script/script_tab_ui.h"
#include "script/script_testers_ui.h"
#include "store/field_limit.h"
#include "store/settings.h"
#include "support/program_held.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QScreen>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>

namespace ros::test {
namespace {

using namespace book;

// Every test starts with the shipped reference file, a filled roster and an installed judgement
// script. The stored script columns are left to the tests, which write them with putScript()
// before a tab loads them.
class ScriptWindowsTest : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        QDir().mkpath(path(QStringLiteral("parts")));
        // QFile::copy does not overwrite and does not create folders, so it needs the folder made
        // above and no file of that name in it.
        ASSERT_TRUE(QFile::copy(BuildAppDir(u"/parts/script-functions.txt"),
                                path(QStringLiteral("parts/script-functions.txt"))));
        // the feasibility report's day limits without the tolerance
        toleranceFromThirdCycle();
        // The order matters: the model must be loaded before its member and day counts bound the
        // loops, and the roster must be on the sheet before CollectCurrentStatus reads it.
        startUp();
        強制情報更新(true);
        const xl::Range table = named("Time_Table");
        // Rows and days count from 1. Row 20 has the rest symbol on day 1, while row 21 has the
        // pattern's (21 + 1) % 9 = 4, the fourth shift kind.
        for (int r = 1; r <= gModel.Mem_Rows; ++r)
            for (int d = 1; d <= gModel.Day_Cnt; ++d)
                table.cell(r, d).setValue(Value(r <= 20 && d == 1 ? gSettings.休み記号 : patternAbbr(r, d)));
        CollectCurrentStatus(true);
        xlApp->setEnableEvents(true);
        InstallJudgeScript();
    }
    void TearDown() override
    {
        // The script engine and the judgement script are shared by the whole program, so both are
        // taken down before the base fixture; otherwise the next test would start with them.
        ReleaseScriptCtl();
        SetJudgeScript(nullptr);
        WardRefreshFixture::TearDown();
    }
    // The remainder runs from 0, a rest, to the number of shift kinds. With 8 kinds, member 25 on
    // day 2 gives 27 % 9 = 0 and member 22 on day 6 gives 28 % 9 = 1.
    static qint32 patternShift(int r, int d) { return ShiftNoAt((r + d) % (gModel.Type_Cnt + 1)); }
    static QString patternAbbr(int r, int d) { return ShiftAbbrOrRest(patternShift(r, d)); }
    // Takes member and day from 1, as the table does, and selects as a user would, so windows that
    // follow the sheet hear of it.
    void selectCell(int r, int d) { ASSERT_TRUE(xlSheet->userSelect(xlSheet->cells(rFirstMember + r - 1, cFirstDay + d - 1))); }
    void putScript(const char* column, const Value& v) { PutDt(QStringLiteral("T_基本設定"), QString::fromUtf8(column), v); }
    // Returns an empty text when no box was shown, since back() may not be called on an empty
    // list.
    static QString lastPrompt(const ScriptedUi& ui) { return ui.messages().empty() ? QString() : ui.messages().back().prompt; }
    // The tab on the VBScript version, used, shown and initialised.
    void openVBScriptTab(ScriptTab& tab)
    {
        // The columns go in before スクリプトタブ初期化, which reads them. The tab is sized and shown too,
        // because focus and scrolling need a laid-out window.
        putScript("UserScriptLang", Value("VBScript"));
        putScript("UserScriptUse", Value(1));
        tab.resize(800, 400);
        tab.show();
        tab.スクリプトタブ初期化();
    }
};

// ---------------------------------------------------------------- the tab

TEST_F(ScriptWindowsTest, TabLoadsTheStoredSettings)
{
    // The background of the editor and of its line numbers while the script is not used.
    const QColor grey(224, 224, 224);
    const struct {
        const char* what;
        // The three columns as stored; null stands for a column never filled.
        Value vb, lang, use;
        QString editor;
        // Index of the language button: 0 is VBScript, 1 is JavaScript.
        int option;
        bool notUsed;
    } cases[] = {
        {"empty VBScript: Option Explicit and the template", Value::null(), Value("VBScript"), Value(1),
         ToEditorText(QStringLiteral("Option Explicit\r\n") + VBScriptTemplate()), 0, false},
        {"option explicit in other letter case kept", Value("option explicit\r\nfunction JudgeKinmu()\r\nend function"),
         Value("VBScript"), Value(1), QStringLiteral("option explicit\nfunction JudgeKinmu()\nend function"), 0, false},
        {"empty language: JavaScript", Value::null(), Value::null(), Value(1), ToEditorText(JavaScriptTemplate()), 1, false},
        {"use 0: not used", Value::null(), Value("JavaScript"), Value(0), ToEditorText(JavaScriptTemplate()), 1, true},
        {"use empty: not used", Value::null(), Value("javascript"), Value::null(), ToEditorText(JavaScriptTemplate()), 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All four columns are written in each round, because those of the round before are still
        // stored.
        putScript("UserScriptVB", c.vb);
        putScript("UserScriptJS", Value::null());
        putScript("UserScriptLang", c.lang);
        putScript("UserScriptUse", c.use);
        ScriptTab tab;
        // Ticked beforehand so that both outcomes show: loading takes the tick away when the
        // script is not used and leaves it when it is.
        tab.ChkRunParemeter->setChecked(true);
        tab.スクリプトタブ初期化();
        EXPECT_EQ(tab.txtMsg->toPlainText(), c.editor);
        EXPECT_TRUE(tab.Opt[c.option]->isChecked());
        EXPECT_EQ(tab.ChkNoUse->isChecked(), c.notUsed);
        EXPECT_EQ(tab.txtMsg->palette().color(QPalette::Base) == grey, c.notUsed);
        EXPECT_EQ(tab.txtMsg->lineNumbers()->palette().color(QPalette::Window) == grey, c.notUsed);
        // The controls that go grey together with the editor when the script is not used.
        for (QWidget* w : std::initializer_list<QWidget*>{tab.frMsg, tab.Opt[0], tab.Opt[1], tab.cmdInitialize, tab.cmdRun,
                                                         tab.cmdComment[0], tab.cmdComment[1], tab.ChkRunParemeter})
            EXPECT_EQ(w->isEnabled(), !c.notUsed) << w->objectName().toStdString();
        EXPECT_EQ(tab.ChkRunParemeter->isChecked(), !c.notUsed);
        // Loading itself leaves the change mark set, so a test that wants to see an edit set it
        // must clear it first.
        EXPECT_EQ(gFlags.DataChanged, -1);
        EXPECT_FALSE(tab.cmdRestore[0]->isEnabled()) << "the history starts again";
    }
}

// Follows one text through the tab: typing copies it from the editor to its language's text and to
// the history, a language switch swaps the text shown, and only スクリプト保存 writes it to the columns.
TEST_F(ScriptWindowsTest, TabEditingHistoryLanguagesAndSave)
{
    putScript("UserScriptLang", Value("VBScript"));
    putScript("UserScriptUse", Value(1));
    ScriptTab tab;
    tab.スクリプトタブ初期化();
    gFlags.DataChanged = 0;
    // Typing: copied into the language's text, pushed, marked.
    tab.txtMsg->moveCursor(QTextCursor::End);
    tab.txtMsg->insertPlainText(QStringLiteral("\n' typed"));
    // The editor breaks lines with LF, the language's text with CR LF.
    EXPECT_TRUE(tab.langScript(kLangVBScript).endsWith(QStringLiteral("end function\r\n' typed")));
    EXPECT_EQ(gFlags.DataChanged, -1);
    EXPECT_TRUE(tab.cmdRestore[0]->isEnabled());
    // 0 steps back in the history and 1 steps forward again.
    tab.cmdRestore_Click(0);
    EXPECT_FALSE(tab.txtMsg->toPlainText().contains(QStringLiteral("typed")));
    tab.cmdRestore_Click(1);
    EXPECT_TRUE(tab.txtMsg->toPlainText().endsWith(QStringLiteral("' typed")));

    // The history never holds 150 entries: the push that would drops 49.
    tab.Opt[1]->setChecked(true);
    tab.Opt_Click(1);
    EXPECT_FALSE(tab.cmdRestore[0]->isEnabled()) << "undo disabled after a language switch";
    // The switch starts a new history with the loaded text as its one entry.
    EXPECT_EQ(HistoryEntries().size(), 1);
    // Each insertion pushes one entry, so 1 + 148 gives 149.
    for (int i = 0; i < 148; ++i) tab.txtMsg->insertPlainText(QStringLiteral("x"));
    EXPECT_EQ(HistoryEntries().size(), 149);
    // This push would make 150; 49 are dropped, which leaves 101.
    tab.txtMsg->insertPlainText(QStringLiteral("y"));
    EXPECT_EQ(HistoryEntries().size(), 101);

    // An undo that is not copied yet survives a language switch.
    tab.cmdRestore_Click(0);
    // The step back has changed the editor but not yet the language's text. The switch must copy
    // it over before it loads the other language.
    const QString undone = tab.txtMsg->toPlainText();
    tab.Opt[0]->setChecked(true);
    tab.Opt_Click(0);
    EXPECT_EQ(tab.langScript(kLangJavaScript), ToStoredText(undone));

    // Reset: the selected language's template only, after the question.
    ScriptedUi ui;
    // Cancel comes first, to show that the text is touched only after a yes.
    ui.answerMsg(answer::Cancel, QStringLiteral("初期化"));
    tab.cmdInitialize_Click();
    EXPECT_TRUE(tab.langScript(kLangVBScript).contains(QStringLiteral("typed")));
    ui.answerMsg(answer::Ok, QStringLiteral("現在のスクリプトを初期化します。"));
    tab.cmdInitialize_Click();
    EXPECT_EQ(tab.langScript(kLangVBScript), VBScriptTemplate()) << "no Option Explicit added";
    EXPECT_EQ(tab.langScript(kLangJavaScript), ToStoredText(undone));

    // Save writes the four columns.
    tab.txtMsg->setPlainText(QStringLiteral("function JudgeKinmu()\n  JudgeKinmu = -1\nend function"));
    // Marking the script as not used stores 0 for its use, but the language and both texts are
    // saved all the same.
    tab.ChkNoUse->setChecked(true);
    tab.ChkNoUse_Click();
    tab.スクリプト保存();
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptLang")).toText(), QStringLiteral("VBScript"));
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptVB")).toText(),
              QStringLiteral("function JudgeKinmu()\r\n  JudgeKinmu = -1\r\nend function"));
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptJS")).toText(), ToStoredText(undone));
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptUse")).toInt64(), 0);
}

// Toggles comments through the tab's buttons, at small and large positions, and then reads back
// the colouring that follows the text.
TEST_F(ScriptWindowsTest, TabCommentsAndColours)
{
    putScript("UserScriptLang", Value("VBScript"));
    putScript("UserScriptUse", Value(1));
    ScriptTab tab;
    tab.スクリプトタブ初期化();
    tab.txtMsg->setPlainText(QStringLiteral("function JudgeKinmu()\n\tx = 1 ' note\nRem all\nremain = 2\nend function"));
    QTextCursor c = tab.txtMsg->textCursor();
    c.setPosition(23);  // inside line 2
    c.setPosition(38, QTextCursor::KeepAnchor);  // into line 3
    tab.txtMsg->setTextCursor(c);
    gFlags.DataChanged = 0;
    tab.cmdComment_Click(0);
    EXPECT_EQ(tab.txtMsg->toPlainText(), QStringLiteral("function JudgeKinmu()\n'\tx = 1 ' note\n'Rem all\nremain = 2\nend function"));
    // The selection start stays at 23 although a mark was put in before it.
    EXPECT_EQ(tab.txtMsg->textCursor().selectionStart(), 23);
    EXPECT_EQ(gFlags.DataChanged, -1);
    // Clicking the selected language again keeps the toggled text.
    tab.Opt_Click(0);
    EXPECT_EQ(tab.txtMsg->toPlainText(), QStringLiteral("function JudgeKinmu()\n'\tx = 1 ' note\n'Rem all\nremain = 2\nend function"));
    c = tab.txtMsg->textCursor();
    c.setPosition(23);
    c.setPosition(38, QTextCursor::KeepAnchor);
    tab.txtMsg->setTextCursor(c);
    tab.cmdComment_Click(1);
    EXPECT_EQ(tab.txtMsg->toPlainText(), QStringLiteral("function JudgeKinmu()\n\tx = 1 ' note\nRem all\nremain = 2\nend function"));

    // A script beyond 32,767 characters: toggled at its end and saved whole.
    QString big = QStringLiteral("function JudgeKinmu()\n");
    // Each line has 11 characters because the number is padded to five digits; 4000 of them make
    // 44,000.
    for (int i = 0; i < 4000; ++i) big += QStringLiteral("\tx = %1\n").arg(i, 5, 10, QLatin1Char('0'));
    big += QStringLiteral("end function");
    ASSERT_GT(big.size(), 40000);
    tab.txtMsg->setPlainText(big);
    c = tab.txtMsg->textCursor();
    // Three characters before the end, inside the last line.
    c.setPosition(static_cast<int>(big.size()) - 3);
    tab.txtMsg->setTextCursor(c);
    tab.cmdComment_Click(0);
    EXPECT_TRUE(tab.txtMsg->toPlainText().endsWith(QStringLiteral("\n\tx = 03999\n'end function")));
    tab.スクリプト保存();
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptVB")).toText(), ToStoredText(tab.txtMsg->toPlainText()));
    tab.txtMsg->setPlainText(QStringLiteral("function JudgeKinmu()\n\tx = 1 ' note\nRem all\nremain = 2\nend function"));

    // The colours are read from the layout of a line's block. They are kept there beside the text,
    // so toPlainText() and the saved script know nothing of them.
    auto greenRanges = [&](int line) {
        QList<QPair<int, int>> out;
        for (const QTextLayout::FormatRange& f : tab.txtMsg->document()->findBlockByNumber(line).layout()->formats())
            if (f.format.foreground().color() == QColor(0, 128, 0)) out << qMakePair(f.start, f.length);
        return out;
    };
    EXPECT_EQ(greenRanges(1), (QList<QPair<int, int>>{{7, 6}}));
    EXPECT_EQ(greenRanges(2), (QList<QPair<int, int>>{{0, 7}}));
    EXPECT_TRUE(greenRanges(3).isEmpty()) << "a word that only begins with rem";
    tab.Opt[1]->setChecked(true);
    tab.Opt_Click(1);
    // The block comment opens in the first line and ends at the eighth character of the second, so
    // the // inside it starts nothing. The second comment of that line is at 16.
    tab.txtMsg->setPlainText(QStringLiteral("/* a\n // b */ x = 1; /* c */\ny = 2;"));
    EXPECT_EQ(greenRanges(0), (QList<QPair<int, int>>{{0, 4}}));
    EXPECT_EQ(greenRanges(1), (QList<QPair<int, int>>{{0, 8}, {16, 7}}));
    EXPECT_TRUE(greenRanges(2).isEmpty());
}

// Sends real key events and clipboard actions to a shown tab, then checks that the line numbers
// follow the editor just while they are switched on.
TEST_F(ScriptWindowsTest, TabKeysClipboardAndLineNumbers)
{
    ScriptTab tab;
    openVBScriptTab(tab);
    // Fills the reference list and also switches the line numbers on; the scrolling checks below
    // depend on that.
    tab.関数一覧設定();
    // TAB types a tab; the other controls keep their tab stops.
    tab.txtMsg->setFocus();
    tab.txtMsg->moveCursor(QTextCursor::Start);
    // The event is sent straight to the editor, so it does not depend on which window the desktop
    // has active.
    QKeyEvent tabKey(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(tab.txtMsg, &tabKey);
    EXPECT_TRUE(tab.txtMsg->toPlainText().startsWith(QStringLiteral("\tOption Explicit")));
    EXPECT_TRUE(tab.cmdRun->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(tab.Opt[0]->focusPolicy() & Qt::TabFocus);

    // The clipboard items act on the editor directly.
    QTextCursor c = tab.txtMsg->textCursor();
    // The typed tab is at 0, so 1 to 7 is the word Option, which the paste then puts at the end.
    c.setPosition(1);
    c.setPosition(7, QTextCursor::KeepAnchor);
    tab.txtMsg->setTextCursor(c);
    tab.mnuEdit_Script_Cut_Click();
    EXPECT_TRUE(tab.txtMsg->toPlainText().startsWith(QStringLiteral("\t Explicit")));
    tab.txtMsg->moveCursor(QTextCursor::End);
    tab.mnuEdit_Script_Paste_Click();
    EXPECT_TRUE(tab.txtMsg->toPlainText().endsWith(QStringLiteral("end functionOption")));
    // 貼り付け from a clipboard whose owner has gone (an offer of no
    // format) pastes nothing; Qt's own box ended the program there.
    const QString pasted = tab.txtMsg->toPlainText();
    // The clipboard takes ownership of the object, so it is not deleted here.
    QApplication::clipboard()->setMimeData(new QMimeData);
    tab.mnuEdit_Script_Paste_Click();
    EXPECT_EQ(tab.txtMsg->toPlainText(), pasted);
    tab.txtMsg->selectAll();
    tab.mnuEdit_Script_Copy_Click();
    // The language's text must hold the pasted word as well, not just what came from the keyboard.
    EXPECT_EQ(tab.langScript(kLangVBScript), ToStoredText(tab.txtMsg->toPlainText()));

    // The numbers follow the editor's scrolling while they are on.
    QStringList lines;
    for (int i = 1; i <= 300; ++i) lines << QStringLiteral("x = %1").arg(i);
    tab.txtMsg->setPlainText(lines.join(u'\n'));
    // The scroll bar of this editor counts in lines, so its value is the number of the first
    // visible line, from 0.
    tab.txtMsg->verticalScrollBar()->setValue(120);
    QApplication::processEvents();
    EXPECT_EQ(tab.txtMsg->firstVisibleLine(), 120);
    EXPECT_EQ(tab.txtMsg->gutterFirstLine(), 120);
    tab.StopLineNumbers();
    tab.txtMsg->verticalScrollBar()->setValue(10);
    // The events are processed so that a gutter still following would have moved. It has to stay
    // at 120 until 関数一覧設定 switches it on again.
    QApplication::processEvents();
    EXPECT_EQ(tab.txtMsg->gutterFirstLine(), 120);
    tab.関数一覧設定();
    EXPECT_EQ(tab.txtMsg->gutterFirstLine(), 10);
}

// The editor takes what a box of its columns takes: ten pastes of 5 MB,
// each deleted with Ctrl+A, Delete, are each cut there and said, the
// history holds no more, and the save stores what the editor holds. A
// stored script longer than that (written another way) loads its first
// part, refuses more and, unchanged, stays as it is stored.
TEST_F(ScriptWindowsTest, TheEditorTakesWhatItsColumnsTake)
{
    // Taken from the column's own limit, so the test holds when that limit changes.
    const int most = FieldLimit(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptVB")).chars;
    // Sends a key press to the widget itself; the text is needed for keys that type something.
    const auto keys = [](QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &press);
    };
    {
        // This tab is gone before the second part opens its own on a longer stored script.
        ScriptTab tab;
        openVBScriptTab(tab);
        ScriptEditor* e = tab.txtMsg;
        e->setFocus();
        EXPECT_EQ(e->maxLength(), most);
        EXPECT_EQ(e->maxLineLength(), text_box::kLineBoxMost);
        // 17 characters, 320,000 times: 5,440,000 for each paste.
        const QString big = QStringLiteral("If x Then y = 1\r\n").repeated(320'000);
        // The limit counts the editor's characters, so CR LF is turned into one break before the
        // text is cut.
        const QString kept = ToEditorText(big).left(most);
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(i);
            QApplication::clipboard()->setText(big);
            // Everything is selected first, so the paste replaces the text and the same cut is
            // expected each time.
            keys(e, Qt::Key_A, Qt::ControlModifier);
            keys(e, Qt::Key_V, Qt::ControlModifier);
            // Compared with == inside ASSERT_TRUE, so a failure prints the size and not megabytes
            // of text.
            ASSERT_TRUE(e->toPlainText() == kept) << e->toPlainText().size() << " characters";
            QLabel* said = text_box::CutLine(&tab);
            ASSERT_NE(said, nullptr);
            EXPECT_EQ(said->text(), text_box::CutText(most));
            EXPECT_EQ(tab.langScript(kLangVBScript), ToStoredText(kept));
            keys(e, Qt::Key_A, Qt::ControlModifier);
            keys(e, Qt::Key_Delete, Qt::NoModifier);
            EXPECT_TRUE(e->toPlainText().isEmpty());
        }
        // The history must hold the cut text, not the 5 MB pasted; the longest entry shows this
        // for all of them.
        qsizetype longest = 0;
        for (const QString& entry : HistoryEntries()) longest = std::max(longest, entry.size());
        EXPECT_EQ(longest, kept.size());
        // The clipboard still holds the big text, so this paste fills the editor again for the
        // save.
        keys(e, Qt::Key_V, Qt::ControlModifier);
        tab.スクリプト保存();
        EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptVB")).toText(), ToStoredText(kept));
        // Lets go of the big text before the second part.
        QApplication::clipboard()->clear();
    }
    const QString stored = QStringLiteral("Option Explicit\r\n") + QStringLiteral("' a comment of a long script\r\n").repeated(3000);
    // The rest of the test means something only while the stored text is longer than the limit; a
    // larger limit would stop it here.
    ASSERT_GT(ToEditorText(stored).size(), most);
    putScript("UserScriptVB", Value(stored));
    ScriptTab tab;
    openVBScriptTab(tab);
    const QString first = ToEditorText(stored).left(most);
    EXPECT_TRUE(tab.txtMsg->toPlainText() == first);
    tab.txtMsg->setFocus();
    tab.txtMsg->moveCursor(QTextCursor::End);
    // One more key at the end of a full editor: the text stays, and the line about the cut
    // appears.
    keys(tab.txtMsg, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_TRUE(tab.txtMsg->toPlainText() == first) << "more is refused";
    ASSERT_NE(text_box::CutLine(&tab), nullptr);
    EXPECT_EQ(text_box::CutLine(&tab)->text(), text_box::CutText(most));
    // The editor holds just the first part, but it was not changed, so the save must leave the
    // longer stored text alone.
    tab.スクリプト保存();
    EXPECT_TRUE(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptVB")).toText() == stored);
}

// A stored script of a megabyte (an earlier editor stored any paste whole):
// the tab shows the first part, what the editor takes, and says the
// stored script is longer, for the language shown. A save leaves it as it
// is stored unless that part was changed and the planner said yes to the
// question that names how much is lost: no keeps it whole, cancel stops
// the save; an answer holds for the text it was given for.
TEST_F(ScriptWindowsTest, AStoredScriptLongerThanTheEditorIsKeptUnlessThePlannerSaysYes)
{
    const int most = FieldLimit(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptVB")).chars;
    const QString line = QStringLiteral("' 判定の一行 of a script pasted whole\r\n");
    const QString vb = QStringLiteral("Option Explicit\r\n") + line.repeated(1'000'000 / line.size());
    const QString js = QStringLiteral("// js\r\n") + QStringLiteral("x").repeated(most + 10);  // one line too long
    // Lengths are counted in the editor's characters, a break as one; the notices and the question
    // use the same count.
    const qsizetype vbChars = ToEditorText(vb).size(), jsChars = ToEditorText(js).size();
    putScript("UserScriptVB", Value(vb));
    putScript("UserScriptJS", Value(js));
    const auto stored = [](const char* column) { return GetDt(QStringLiteral("T_基本設定"), QString::fromUtf8(column)).toText(); };
    // The messages show numbers with grouped digits in the Japanese manner, so the expected number
    // is written the same way.
    const auto grouped = [](qsizetype n) { return QLocale(QLocale::Japanese, QLocale::Japan).toString(static_cast<qlonglong>(n)); };

    // No answer is prepared yet, so a question asked before the text is changed would be found in
    // the list of messages below.
    ScriptedUi ui;
    ScriptTab tab;
    openVBScriptTab(tab);
    const QString vbFirst = ToEditorText(vb).left(most);
    EXPECT_TRUE(tab.txtMsg->toPlainText() == vbFirst) << tab.txtMsg->toPlainText().size() << " characters";
    // Both languages are measured on loading, although the editor shows one of them.
    EXPECT_EQ(tab.storedLongerChars(kLangVBScript), vbChars);
    EXPECT_EQ(tab.storedLongerChars(kLangJavaScript), jsChars);
    EXPECT_TRUE(tab.lblStoredLonger->isVisibleTo(&tab));
    EXPECT_EQ(tab.lblStoredLonger->text(), StoredLongerNotice(kLangVBScript, vbChars, most));
    EXPECT_TRUE(tab.lblStoredLonger->text().contains(grouped(vbChars))) << tab.lblStoredLonger->text().toStdString();
    // The JavaScript version: its long line cut to a line's most.
    tab.Opt[1]->setChecked(true);
    tab.Opt_Click(1);
    // Two limits apply, one for the text and one for a line. The second line alone breaks the line
    // limit, so what is kept is the first line, its break and a line's most.
    const QString jsFirst = QStringLiteral("// js\n") + QStringLiteral("x").repeated(text_box::kLineBoxMost);
    EXPECT_TRUE(tab.txtMsg->toPlainText() == jsFirst);
    // The notice names the number of characters really shown, here fewer than the text limit.
    EXPECT_EQ(tab.lblStoredLonger->text(), StoredLongerNotice(kLangJavaScript, jsChars, jsFirst.size()));
    tab.Opt[0]->setChecked(true);
    tab.Opt_Click(0);

    // Unchanged: no question, both stay as stored; the other settings are written.
    tab.ChkNoUse->setChecked(true);
    // True means that the save may go on; with nothing changed no question is needed.
    EXPECT_TRUE(tab.スクリプト保存確認());
    tab.スクリプト保存();
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_TRUE(stored("UserScriptVB") == vb);
    EXPECT_TRUE(stored("UserScriptJS") == js);
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptUse")).toInt64(), 0);

    // Changed: the question names what is lost; cancel stops the save, no
    // keeps the stored script (and is not asked again for the same text).
    tab.txtMsg->moveCursor(QTextCursor::Start);
    // Inserted at the start, so the part the editor shows now differs from what was loaded.
    tab.txtMsg->insertPlainText(QStringLiteral("' changed\n"));
    // Cancel makes the check return false, and the host is expected not to save.
    ui.answerMsg(answer::Cancel, StoreCutScriptTitle());
    EXPECT_FALSE(tab.スクリプト保存確認());
    ASSERT_EQ(ui.messages().size(), 1u);
    const MsgBoxRequest& q = ui.messages()[0];
    EXPECT_EQ(q.prompt, StoreCutScriptQuestion(kLangVBScript, vbChars, most));
    // The loss is the stored length less what the editor takes, both in the editor's characters.
    EXPECT_TRUE(q.prompt.contains(grouped(vbChars - most) + QStringLiteral(" 文字が失われます"))) << q.prompt.toStdString();
    // The second button, No, is the default, so pressing Enter at once keeps the stored script.
    EXPECT_EQ(q.buttons, btn::YesNoCancel | btn::Exclamation | btn::DefaultButton2);
    ui.answerMsg(answer::No, StoreCutScriptTitle());
    EXPECT_TRUE(tab.スクリプト保存確認());
    // Uses the answer just given to the check; the count of two, the cancel and this no, shows
    // that the save did not ask again.
    tab.スクリプト保存();
    EXPECT_EQ(ui.messages().size(), 2u);
    EXPECT_TRUE(stored("UserScriptVB") == vb);

    // Saved without the question before it (the host did not ask): asked
    // here, yes or no only; yes stores the editor's text, the rest lost.
    tab.txtMsg->insertPlainText(QStringLiteral("' again\n"));
    ui.answerMsg(answer::No, StoreCutScriptTitle());
    tab.スクリプト保存();
    ASSERT_EQ(ui.messages().size(), 3u);
    // At this point the save is already running, so there is no Cancel to offer.
    EXPECT_EQ(ui.messages()[2].buttons, btn::YesNo | btn::Exclamation | btn::DefaultButton2);
    EXPECT_TRUE(stored("UserScriptVB") == vb);
    ui.answerMsg(answer::Yes, StoreCutScriptTitle());
    tab.txtMsg->insertPlainText(QStringLiteral("' kept\n"));
    EXPECT_TRUE(tab.スクリプト保存確認());
    tab.スクリプト保存();
    // Cancel, no, no and yes: one question for each call that met a new text or had no valid
    // answer yet.
    EXPECT_EQ(ui.messages().size(), 4u);
    EXPECT_TRUE(stored("UserScriptVB") == ToStoredText(tab.txtMsg->toPlainText()));
    // insertPlainText leaves the cursor behind what it put in, so the three lines stand in the
    // order they were typed, before the old first line.
    EXPECT_TRUE(stored("UserScriptVB").startsWith(QStringLiteral("' changed\r\n' again\r\n' kept\r\nOption Explicit\r\n")));
    EXPECT_TRUE(stored("UserScriptJS") == js) << "the other language unchanged";
}

// Runs the editor's text from the tab without saving it, on the member, day and shift in the three
// boxes, and reads the outcome from the box shown.
TEST_F(ScriptWindowsTest, TestRunReportsTheAnswer)
{
    putScript("UserScriptLang", Value("JavaScript"));
    putScript("UserScriptUse", Value(1));
    // The cell must hold a shift and not a rest, as the third box is compared with its
    // abbreviation.
    ASSERT_NE(patternShift(22, 6), 0);
    // Selected before the tab is initialised, since that is when the three boxes take over the
    // selected cell.
    selectCell(22, 6);
    ScriptTab tab;
    tab.スクリプトタブ初期化();
    EXPECT_EQ(tab.cmbParameter[0]->currentText(), QString::number(MemberIdOf(22)));
    EXPECT_EQ(tab.cmbParameter[1]->currentText(), QStringLiteral("2027/01/06"));
    EXPECT_EQ(tab.cmbParameter[2]->currentText(), patternAbbr(22, 6));

    ScriptedUi ui;
    // An answer of 0 is no restriction, so the box reports just that the syntax is right.
    tab.txtMsg->setPlainText(QStringLiteral("function JudgeKinmu(){\n  return 0;\n}"));
    ui.answerMsg(answer::Ok);
    tab.cmdRun_Click();
    EXPECT_EQ(lastPrompt(ui), QStringLiteral("構文チェック　ＯＫ"));
    EXPECT_FALSE(ScriptDebugStop);

    // Refuses this member on this day only, which shows that both values from the boxes reach the
    // script.
    tab.txtMsg->setPlainText(QStringLiteral("function JudgeKinmu(){\n  return ID番号() == %1 && 日() == 6 ? -1 : 0;\n}")
                                 .arg(MemberIdOf(22)));
    ui.answerMsg(answer::Ok);
    tab.cmdRun_Click();
    // The message has three lines, the second empty; the answer is in the third.
    EXPECT_EQ(lastPrompt(ui).split(QStringLiteral("\r\n")).value(2), QStringLiteral("JudgeKinmu = スクリプトによる制限"));

    // Debug mode: the expanded script follows, in the program's own box.
    gFlags.DebugMode = true;
    ui.answerMsg(answer::Ok);
    tab.cmdRun_Click();
    // Switched back at once, because the flag is global and would change the boxes of the later
    // runs.
    gFlags.DebugMode = false;
    EXPECT_EQ(ui.messages().back().kind, MsgBoxRequest::Kind::Own);
    EXPECT_EQ(ui.messages().back().width, 200);
    EXPECT_TRUE(lastPrompt(ui).contains(QStringLiteral(" 実行時のスクリプト内容\r\n")));
    // The built-in calls are replaced by their values in the text before it runs: with day 6
    // chosen, 日() == 6 becomes 6 == 6.
    EXPECT_TRUE(lastPrompt(ui).contains(QStringLiteral("return %1 == %1 && 6 == 6 ? -1 : 0;").arg(MemberIdOf(22))))
        << lastPrompt(ui).toStdString();

    // An empty date list runs day 1.
    tab.txtMsg->setPlainText(QStringLiteral("function JudgeKinmu(){ return 日() == 1 ? -1 : 0; }"));
    tab.cmbParameter[1]->clear();
    ui.answerMsg(answer::Ok);
    tab.cmdRun_Click();
    EXPECT_TRUE(lastPrompt(ui).endsWith(QStringLiteral("スクリプトによる制限")));

    // A script error: the engine's report with its position, nothing else.
    tab.Opt[0]->setChecked(true);
    tab.Opt_Click(0);
    // The If block is not closed, so the script cannot be run.
    tab.txtMsg->setPlainText(QStringLiteral("Function JudgeKinmu()\n  x = 1\n  If x Then\nEnd Function"));
    const size_t before = ui.messages().size();
    ui.allowAnyMsg();
    tab.cmdRun_Click();
    // Exactly one new box: the message about the answer must not follow the error report.
    ASSERT_EQ(ui.messages().size(), before + 1);
    EXPECT_EQ(ui.messages().back().title, QStringLiteral("スクリプト実行結果"));
    EXPECT_TRUE(ui.messages().back().prompt.contains(QStringLiteral("文字目"))) << lastPrompt(ui).toStdString();
    EXPECT_FALSE(lastPrompt(ui).contains(QStringLiteral("構文チェック")));
    // The language chosen in the tab is in the settings now although no save was made; the stored
    // column said JavaScript.
    EXPECT_EQ(gSettings.UserScriptLang, QStringLiteral("VBScript"));
}

// Clicking an entry opens the panel with its text, except for the -- entries, which only divide
// the list.
TEST_F(ScriptWindowsTest, TabReferenceListAndPanel)
{
    ScriptTab tab;
    tab.resize(900, 500);
    tab.show();
    tab.スクリプトタブ初期化();
    tab.関数一覧設定();
    tab.関数一覧設定();  // every visit rebuilds from the same text
    ASSERT_EQ(tab.lstReference->count(), 41);
    EXPECT_TRUE(tab.txtMsg->lineNumbersOn());
    tab.StopLineNumbers();
    EXPECT_FALSE(tab.txtMsg->lineNumbersOn());
    tab.lstReference_Click(0);
    EXPECT_FALSE(tab.frReferenceInfo->isVisible()) << "a -- entry opens nothing";
    // Entry 19 is a function; its text starts with the head line that the list shows.
    tab.lstReference_Click(19);
    EXPECT_TRUE(tab.frReferenceInfo->isVisible());
    EXPECT_TRUE(tab.txtReferenceInfo->toPlainText().startsWith(tab.lstReference->item(19)->text()));
    tab.cmdReferenceInfo_Click();
    EXPECT_FALSE(tab.frReferenceInfo->isVisible());
}

// ---------------------------------------------------------------- reference file

TEST_F(ScriptWindowsTest, EveryReferenceHeadLineRunsOnTheWard)
{
    // The tester is used for its parsed entries alone; the calls go straight to EvaluateBuiltin
    // with member 1, day 5 and shift 1.
    frmスクリプト関数デバッグ w;
    const QStringList& entries = w.referenceEntries();
    ASSERT_EQ(entries.size(), 41);
    QStringList names;
    ScriptedUi ui;  // a call error would show a box the script does not expect
    for (const QString& e : entries) {
        // The dividing entries have no call in their head line.
        if (!ReferenceEntryOpens(e)) continue;
        const TypedCall call = ParseTypedCall(ReferenceHeadLine(e));
        ASSERT_TRUE(call.ok) << e.toStdString();
        names << call.name;
        const QString v = EvaluateBuiltin(call.name, call.args, QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("1"));
        EXPECT_FALSE(v.isEmpty()) << ReferenceHeadLine(e).toStdString();
        EXPECT_TRUE(e.contains(QStringLiteral("\r\n  例"))) << "an example line";
    }
    QStringList all;
    for (const char* n : kBuiltinNames) all << QString::fromUtf8(n);
    // Sorted lists are compared, so the order in the file is free, but a built-in left out, named
    // twice or unknown to the program fails the test.
    names.sort();
    all.sort();
    EXPECT_EQ(names, all);
    EXPECT_TRUE(ui.messages().empty());
}

// ---------------------------------------------------------------- function tester

TEST_F(ScriptWindowsTest, FunctionTesterEvaluatesOneCall)
{
    // A box that has no prepared answer is not expected; the one below gets its answer just before
    // the click.
    ScriptedUi ui;
    frmスクリプト関数デバッグ w;
    // While the window follows the sheet its pickers are locked; the tick's handler frees them.
    EXPECT_TRUE(w.chkAuto->isChecked());
    EXPECT_FALSE(w.cmbInConst[0]->isEnabled());
    w.chkAuto->setChecked(false);
    w.chkAuto_Click();
    EXPECT_TRUE(w.cmbInConst[0]->isEnabled());
    const int r = 24;
    // Entry 0 is not a member, so the index is the member's row. The day list has no such entry,
    // hence 4 for day 5.
    w.cmbInConst[0]->setCurrentIndex(r);
    w.cmbInConst[1]->setCurrentIndex(4);  // day 5
    ASSERT_EQ(w.txtInFunc->text(), QStringLiteral("翌日勤務(1)"));
    w.cmdGo_Click();
    // The day after day 5 is day 6, where the pattern gives (24 + 6) % 9 = 3, the third shift
    // kind.
    EXPECT_EQ(w.txtOut->text(), QString::number(patternShift(r, 6)));
    // The roster as the sheet shows it now.
    named("Time_Table").cell(r, 6).setValue(Value(ShiftAbbr(ShiftNoAt(4))));
    w.cmdGo_Click();
    EXPECT_EQ(w.txtOut->text(), QString::number(ShiftNoAt(4)));

    w.txtInFunc->setText(QStringLiteral("翌日勤務(勤務番号(%1,5))").arg(MemberIdOf(2)));
    w.cmdGo_Click();
    EXPECT_EQ(w.txtOut->text(), QString()) << "a nested call is not expanded";
    // The name is typed in small letters; the result must equal that of the built-in's own
    // spelling with the same member, day and shift.
    w.txtInFunc->setText(QStringLiteral("勤務id(0)"));
    w.cmdGo_Click();
    EXPECT_EQ(w.txtOut->text(), EvaluateBuiltin(QStringLiteral("勤務ID"), QStringLiteral("0"), QString::number(r),
                                                QStringLiteral("5"), QString::number(EntryNumber(w.cmbInConst[2]->currentText()))));
    EXPECT_NE(w.txtOut->text(), QString());

    w.txtInFunc->setText(QStringLiteral("翌日勤務"));
    ui.answerMsg(answer::Ok, QStringLiteral("書式不正"));
    w.cmdGo_Click();
    EXPECT_TRUE(lastPrompt(ui).startsWith(QStringLiteral("関数名が特定できません。")));
    // Nothing pending means that the prepared answer was used, so the box was really shown.
    EXPECT_EQ(ui.pending(), 0u);

    // One click puts the head line into the input, a double click opens the panel as well.
    w.lstReference_Click(5);
    EXPECT_EQ(w.txtInFunc->text(), w.lstReference->item(5)->text());
    w.lstReference_DblClick(5);
    // The window itself is not shown, so isVisible() would be false in any case; isHidden() tells
    // the panel's own state.
    EXPECT_FALSE(w.frReferenceInfo->isHidden());
    w.cmdReferenceInfo_Click();
    EXPECT_TRUE(w.frReferenceInfo->isHidden());
}

// Both testers are open at once and must both follow each selection.
TEST_F(ScriptWindowsTest, TestersFollowTheSelectedCell)
{
    frmスクリプト関数デバッグ w;
    frm勤務可能判定 f;
    // A rest cell: shift entry 0; member and day at once.
    int restDay = 2;
    while (patternShift(25, restDay) != 0) ++restDay;
    selectCell(25, restDay);
    for (ScriptTesterBase* t : std::initializer_list<ScriptTesterBase*>{&w, &f}) {
        // Members are preceded by one entry and days by none, so member 25 is at 25 and the day
        // one below its number.
        EXPECT_EQ(t->cmbInConst[0]->currentIndex(), 25);
        EXPECT_EQ(t->cmbInConst[1]->currentIndex(), restDay - 1);
        EXPECT_EQ(t->cmbInConst[2]->currentIndex(), 0);
        EXPECT_EQ(t->lbl略称->text(), gSettings.休み記号);
    }
    selectCell(26, 9);
    EXPECT_EQ(w.cmbInConst[2]->currentText(),
              QString::number(patternShift(26, 9)) + QStringLiteral(":\t") + patternAbbr(26, 9));
    EXPECT_EQ(w.lbl略称->text(), patternAbbr(26, 9));
    // Outside the roster the pickers stay.
    ASSERT_TRUE(xlSheet->userSelect(xlSheet->cells(rFirstMember + 2, cName)));
    // The name column belongs to no day, so member 26 and day 9 stay chosen.
    EXPECT_EQ(w.cmbInConst[0]->currentIndex(), 26);
    EXPECT_EQ(f.cmbInConst[1]->currentIndex(), 8);
    // Unticked: no following.
    w.chkAuto->setChecked(false);
    // Entering a picker takes the tick away, so the sheet cannot change a choice the user is about
    // to make.
    f.cmbInConst_GotFocus();
    EXPECT_FALSE(f.chkAuto->isChecked());
    selectCell(3, 3);
    EXPECT_EQ(w.cmbInConst[0]->currentIndex(), 26);
    EXPECT_EQ(f.cmbInConst[0]->currentIndex(), 26);
    // A closed window hears no more of the sheet.
    { frmスクリプト関数デバッグ gone; }
    // The selection is told to the windows still open; a window that had stayed registered after
    // its end would be called here.
    selectCell(4, 4);
}

// ---------------------------------------------------------------- feasibility tester

TEST_F(ScriptWindowsTest, FeasibilityReportOfEveryMemberForOneNight)
{
    frm勤務可能判定 f;
    // Entry 0 asks for all the members and is the one chosen at the start.
    EXPECT_EQ(f.cmbInConst[0]->currentText(), QStringLiteral("*：(全員判定)"));
    EXPECT_EQ(f.cmbInConst[2]->currentIndex(), 1);
    f.chkAuto->setChecked(false);
    f.cmbInConst[1]->setCurrentIndex(0);
    // Found by its text, number, tab and abbreviation, so the test does not depend on the order of
    // the shift kinds.
    f.cmbInConst[2]->setCurrentIndex(f.cmbInConst[2]->findText(QStringLiteral("4:\t夜")));
    ScriptedUi ui;
    // 判定 reloads the conditions: inside a run or a held command it does
    // nothing (a command of the planner's).
    for (bool run : {true, false}) {
        // Holds the program until the end of the round and then lets go by itself, so the real
        // click below finds it free.
        const ProgramHeldBy held(run);
        f.cmd開始_Click();
    }
    EXPECT_TRUE(ui.messages().empty());
    ui.answerMsg(answer::Ok, QStringLiteral("勤務割り当て可否判定"));
    f.cmd開始_Click();
    ASSERT_EQ(ui.messages().size(), 1u);
    const MsgBoxRequest& box = ui.messages().front();
    // The two texts that the box colours, one for the members who may take the shift and one for
    // those who may not.
    EXPECT_EQ(box.text1, QStringLiteral("割当可"));
    EXPECT_EQ(box.colour1, 0xFF0000);
    EXPECT_EQ(box.text2, QStringLiteral("不可:"));
    EXPECT_EQ(box.colour2, 0x0000FF);
    EXPECT_EQ(box.width, 500);
    EXPECT_EQ(box.height, 600);

    // The whole report is compared with a stored one. If that file cannot be read the expected
    // text is empty and the comparison fails, so the test does not pass without it.
    QFile golden(dataPath(QStringLiteral("feasibility_ward_golden.txt")));
    const QString want = golden.open(QIODevice::ReadOnly) ? QString::fromUtf8(golden.readAll()) : QString();
    if (box.prompt != want) {
        QFile actual(BuildBinaryDir(u"/feasibility_ward_actual.txt"));
        if (actual.open(QIODevice::WriteOnly)) actual.write(box.prompt.toUtf8());
        // Adds a failure but goes on, so the checks of the judgement script below still run.
        ADD_FAILURE() << "the report differs from tests/data/feasibility_ward_golden.txt; it is in " << actual.fileName().toStdString();
    }

    // A judgement script refusing one member shows on that member's line
    // (asked of 日勤, which starts no chain the finished roster would break).
    f.cmbInConst[2]->setCurrentIndex(f.cmbInConst[2]->findText(QStringLiteral("2:\t日")));
    // The member refused is the first whom every other rule lets take it.
    // (The shipped ward's month takes every member's work days to the
    // full, so on its roster nobody may; the script's line is then checked
    // by the judgement tests alone.)
    ui.answerMsg(answer::Ok);
    f.cmd開始_Click();
    const QStringList allowed = ui.messages().back().prompt.split(QStringLiteral("\r\n"));
    int refused = 0;
    for (int m = 1; 3 + m < allowed.size() && refused == 0; ++m) {
        if (allowed.at(3 + m).endsWith(QStringLiteral(" - 割当可"))) refused = m;
    }
    if (refused > 0) {
        // Stored while the window is open. The button reloads the conditions, so it works with the
        // new script without opening the window again.
        putScript("UserScriptUse", Value(1));
        putScript("UserScriptLang", Value("VBScript"));
        putScript("UserScriptVB", Value(QStringLiteral("Function JudgeKinmu()\r\n  If ID番号() = %1 Then JudgeKinmu = -1\r\nEnd Function")
                                            .arg(MemberIdOf(refused))));
        ui.answerMsg(answer::Ok);
        f.cmd開始_Click();
        const QStringList lines = ui.messages().back().prompt.split(QStringLiteral("\r\n"));
        // Makes sure that the member's line exists before it is read by its index.
        ASSERT_GT(lines.size(), 4 + refused);
        EXPECT_TRUE(lines.at(3 + refused).endsWith(QStringLiteral(" - 不可:スクリプトによる制限"))) << lines.at(3 + refused).toStdString();
    }

    // One member: the wider fill and "割り当て可".
    f.cmbInConst[0]->setCurrentIndex(1);
    ui.answerMsg(answer::Ok);
    f.cmd開始_Click();
    // Four heading lines and the line of the one member.
    EXPECT_EQ(ui.messages().back().prompt.split(QStringLiteral("\r\n")).size(), 5);
}

// Choosing in the picker works the other way round from following: the window moves the sheet's
// selection and flashes the cell, then has to give the cell its own look back.
TEST_F(ScriptWindowsTest, ChoosingAMemberSelectsAndFlashesItsCell)
{
    frm勤務可能判定 f;
    const xl::Range cell = named("Time_Table").cell(7, 3);
    // Kept to compare after the flashing, which changes the fill and the font colour for a while.
    const xl::CellFormat before = cell.format();
    f.cmbInConst[0]->setCurrentIndex(7);
    // The day list starts at 0, so 2 is day 3, the column of the cell above.
    f.cmbInConst[1]->setCurrentIndex(2);
    const qint64 start = clock_.msecs();
    f.cmbInConst_Click(0);
    // The choice also ends the following; otherwise the selection it makes would come back to the
    // window.
    EXPECT_FALSE(f.chkAuto->isChecked());
    EXPECT_EQ(xlSheet->selection().address(), cell.address());
    // Measured on the fixture's clock, so the 400 ms can be compared exactly.
    EXPECT_EQ(clock_.msecs() - start, 8 * 50) << "eight flashes, 50 ms apart";
    EXPECT_EQ(cell.format().fill, before.fill);
    EXPECT_EQ(cell.format().fontColor, before.fontColor);
    // The all-members entry selects nothing.
    ASSERT_TRUE(xlSheet->userSelect(xlSheet->cells(1, 1)));
    f.cmbInConst[0]->setCurrentIndex(0);
    f.cmbInConst_Click(0);
    EXPECT_NE(xlSheet->selection().address(), cell.address());
}

// Opens both testers from their menu entries, checks where they stand and that a second call gives
// the same window, then closes them and expects the pointers to be empty.
TEST_F(ScriptWindowsTest, MenuEntriesOpenOneWindowEach)
{
    // The main window stands somewhere on the screen: the testers open
    // centred on it (inside the screen), not in the screen's corner.
    QWidget mainForm;
    const QRect area = mainForm.screen()->availableGeometry();
    // Narrow and in the middle of the screen's width, so a window centred on it is clearly away
    // from the corner.
    mainForm.setGeometry(area.left() + area.width() / 2 - 100, area.top() + 40, 200, area.height() - 80);
    mainForm.show();
    SetMainFormWindow(&mainForm);
    ShowFeasibilityTester();
    frm勤務可能判定* f = FeasibilityTesterWindow();
    ASSERT_TRUE(f);
    // The second call must find the open window and not make another.
    ShowFeasibilityTester();
    EXPECT_EQ(FeasibilityTesterWindow(), f);
    ShowScriptFunctionTester();
    ASSERT_TRUE(ScriptFunctionTesterWindow());
    for (QWidget* w : {static_cast<QWidget*>(f), static_cast<QWidget*>(ScriptFunctionTesterWindow())}) {
        const QRect g = w->frameGeometry();
        // A window larger than the screen cannot lie inside it, so this check and the one on the
        // centre leave that case out.
        EXPECT_TRUE(area.contains(g) || g.width() > area.width() || g.height() > area.height()) << g.x() << "," << g.y();
        if (g.width() <= area.width()) {
            EXPECT_LE(std::abs(g.center().x() - mainForm.frameGeometry().center().x()), 4);  // frame rounding
        }
        EXPECT_NE(g.topLeft(), area.topLeft());
    }
    // mainForm is a local of this test, so the program must not keep its address any longer.
    SetMainFormWindow(nullptr);
    // The function tester closes with a button of its own.
    QPushButton* close = ScriptFunctionTesterWindow()->cmd閉じる;
    ASSERT_TRUE(close);
    EXPECT_EQ(close->text(), QStringLiteral("閉じる"));
    // One window is closed through its handler, the other by a click on its button, which also
    // shows that the button is connected.
    f->cmd閉じる_Click();
    close->click();
    // Closing deletes the windows later, through the event loop. No loop runs here, so the waiting
    // deletions are carried out by hand before the pointers are read.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FeasibilityTesterWindow());
    EXPECT_FALSE(ScriptFunctionTesterWindow());
}

}  // namespace
}  // namespace ros::test
