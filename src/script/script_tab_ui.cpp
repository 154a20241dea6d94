/*
 * Builds the script page and moves script text between the settings table, the per-language copies
 * in LangScript, the editor and the undo history. Loading cuts each script to what the editor
 * holds, shows one language and remembers which; typing flows through txtMsg_Change into
 * LangScript and the history, while a save or a language switch copies the editor back first. Code
 * that rewrites the editor holds the shared change lock when the change handler must stay out. The
 * parameter lists must be filled before values are picked from them, and the reference text read
 * before its list is split.
 */
#include "script/script_tab_ui.h"

#include "common/folders.h"
#include "common/colour_codes.h"
#include "common/colour_ui.h"
#include "common/control_utils_ui.h"
#include "common/files.h"
#include "common/msgbox.h"
#include "common/state.h"
#include "common/text_utils.h"
#include "model/judge_script.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/shift_kinds.h"
#include "model/workbook/active_cell.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/text_box_ui.h"
#include "platform/ui/ui.h"
#include "script/judge_engine.h"
#include "script/script_editing.h"
#include "store/field_limit.h"
#include "store/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ros {

namespace {

const QString kTab = QStringLiteral("frm要員設定.");

QString where(const char* handler) { return kTab + QString::fromUtf8(handler); }

// Sets a flag for the life of the scope and puts back what it was.
class FlagScope {
public:
    // The old value is kept, not assumed false: when the host already has its busy flag set,
    // leaving an inner scope puts back true and the host's lock survives. The flag is held by
    // reference and must outlive the scope.
    explicit FlagScope(bool& f) : f_(f), was_(f) { f_ = true; }
    ~FlagScope() { f_ = was_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& f_;
    bool was_;
};

class Gutter : public QWidget {
public:
    explicit Gutter(ScriptEditor* e) : QWidget(e), editor_(e) {}
    QSize sizeHint() const override { return {editor_->gutterWidth(), 0}; }

protected:
    // The editor does the painting because the block geometry it needs is protected in
    // QPlainTextEdit and out of reach from here.
    void paintEvent(QPaintEvent* e) override { editor_->paintGutter(e); }

private:
    ScriptEditor* editor_;
};

// What the editor takes: what a box of the script's columns takes (both
// are memos: 65,535 characters, some 1,600 lines of forty; a judgement
// function runs for every candidate of every cell and stays far below),
// each line at most a line box's most. A paste beyond it is cut while it
// is read, so that the editor, its colouring, its undo and the history
// (up to 149 copies of the whole script) stay small. A stored script
// longer than that loads its first part, and stays as it is stored unless
// the planner stores that part in its place (heldOfStored, askStoreCut).
text_box::Limit scriptLimit()
{
    // One editor serves both languages, so it takes the smaller of the two column limits; a text
    // that fits here fits either column.
    const int chars = std::min(FieldLimit(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptVB")).chars,
                               FieldLimit(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptJS")).chars);
    return {chars, text_box::kLineBoxMost};
}

// These colours have blue in the high byte and red in the low one: 0xFFFFC0 is blue 255, green
// 255, red 192, hence light cyan. ToQColor turns them into Qt's order.
constexpr qint32 kGreyBack = 0xE0E0E0;
constexpr qint32 kWatchSet = 0xFFFFC0;  // light cyan as the program writes colours
constexpr qint32 kNoticeBack = 0xC0FFFF;  // light yellow

}  // namespace

// Comments in green (RGB 0, 128, 0), recomputed by Qt for the lines a
// change touches.
class ScriptHighlighter : public QSyntaxHighlighter {
public:
    explicit ScriptHighlighter(QTextDocument* doc) : QSyntaxHighlighter(doc) { format_.setForeground(QColor(0, 128, 0)); }
    void setLanguage(int index)
    {
        // Without this return, each keystroke would recolour the whole document, since
        // txtMsg_Change ends up here too. The start value -1 matches no language, so the first
        // call gets through.
        if (index == language_) return;
        language_ = index;
        rehighlight();
    }

protected:
    void highlightBlock(const QString& text) override
    {
        // State 1 means that the line before ended inside a block comment; the first line has -1
        // and so starts outside. The state set below makes Qt go on to the next line when it
        // differs from before, which carries an opened or closed block comment down the text.
        bool inBlock = previousBlockState() == 1;
        for (const CommentSpan& s : ScriptCommentSpans(text, language_, inBlock)) setFormat(s.start, s.length, format_);
        setCurrentBlockState(inBlock ? 1 : 0);
    }

private:
    int language_ = -1;
    QTextCharFormat format_;
};

// ---------------------------------------------------------------- editor

ScriptEditor::ScriptEditor(QWidget* parent) : PlainTextBox(scriptLimit(), parent)
{
    setFont(GothicFont(10, true));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
    // The tab stop is measured in the font set above, so the font must come first; a tab is four
    // spaces wide.
    setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
    gutter_ = new Gutter(this);
    gutter_->setObjectName(QStringLiteral("lblLineNo"));
    gutter_->setAutoFillBackground(true);
    // The margin keeps the text clear of the gutter, which is a child of the editor and lies in
    // that strip. It has to grow with the digit count, hence the blockCountChanged connection
    // below.
    setViewportMargins(gutterWidth(), 0, 0, 0);
    // not a command: the gutter repaints with the editor's scrolling
    connect(this, &QPlainTextEdit::updateRequest, gutter_, [this](const QRect&, int) { followScroll(); });
    connect(this, &QPlainTextEdit::blockCountChanged, gutter_, [this](int) {  // not a command: layout only
        setViewportMargins(gutterWidth(), 0, 0, 0);
    });
}

int ScriptEditor::gutterWidth() const
{
    // At least three digits are reserved, so the text does not shift while a script grows from 1
    // to 999 lines; at 1000 lines the gutter becomes one digit wider.
    const int digits = qMax(3, static_cast<int>(QString::number(blockCount()).size()));
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

int ScriptEditor::firstVisibleLine() const { return firstVisibleBlock().blockNumber(); }

void ScriptEditor::setLineNumbersOn(bool on)
{
    numbersOn_ = on;
    // Switching on catches up with scrolling that happened while the numbers were off.
    if (on) followScroll();
}

void ScriptEditor::followScroll()
{
    // While the numbers are off, gutterFirst_ keeps its last value, and paintGutter goes on
    // drawing from it.
    if (!numbersOn_) return;
    gutterFirst_ = firstVisibleLine();
    gutter_->update();
}

void ScriptEditor::resizeEvent(QResizeEvent* e)
{
    PlainTextBox::resizeEvent(e);
    const QRect cr = contentsRect();
    gutter_->setGeometry(QRect(cr.left(), cr.top(), gutterWidth(), cr.height()));
}

void ScriptEditor::paintGutter(QPaintEvent* e)
{
    QPainter p(gutter_);
    p.fillRect(e->rect(), gutter_->palette().color(QPalette::Base).darker(104));
    p.setPen(QColor(96, 96, 96));
    p.setFont(font());
    QTextBlock block = firstVisibleBlock();
    // The shift is 0 while the gutter follows the editor. With the numbers off it holds them
    // still: if gutterFirst_ is 10 and the editor has scrolled to block 40, the shift is -30 and
    // the first number drawn is 40 - 30 + 1 = 11.
    const int shift = gutterFirst_ - block.blockNumber();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int lineHeight = qRound(blockBoundingRect(block).height());
    // Lines are not wrapped, so one line height serves for the whole column and no block has to be
    // visited. Numbering runs on below the last line of text: a script of 20 lines shows 021 and
    // onward to the bottom of the view, up to 999, while one of 1200 lines stops at 1200.
    for (int n = block.blockNumber() + shift + 1; top <= e->rect().bottom(); ++n, top += lineHeight) {
        if (n > qMax(blockCount(), 999)) break;
        p.drawText(0, top, gutter_->width() - 4, lineHeight, Qt::AlignRight,
                   QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
    }
}

// ---------------------------------------------------------------- tab

ScriptTab::ScriptTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ScriptTab"));
    auto* top = new QHBoxLayout;
    // The index of a radio button is the language index used throughout: 0 for VBScript, 1 for
    // JavaScript. LangScript, longer_ and the column names in スクリプト保存 follow the same order.
    Opt[0] = new QRadioButton(ScriptLanguageCaption(0), this);
    Opt[1] = new QRadioButton(ScriptLanguageCaption(1), this);
    Opt[0]->setChecked(true);
    ChkNoUse = new QCheckBox(QStringLiteral("使用しない"), this);
    ChkNoUse->setToolTip(QStringLiteral("スクリプトを使用しない"));
    cmdInitialize = new QPushButton(QStringLiteral("既定値に戻す"), this);
    cmdInitialize->setToolTip(QStringLiteral("スクリプトを既定値の状態に戻します。"));
    const char* commentText[2] = {"'//", "解除"};
    const char* commentTips[2] = {"コメントブロック", "コメントブロックを解除"};
    const char* restoreText[2] = {"↶", "↷"};
    const char* restoreTips[2] = {"元に戻す　入力", "やり直し　入力"};
    for (int i = 0; i < 2; ++i) {
        cmdComment[i] = new QToolButton(this);
        cmdComment[i]->setText(QString::fromUtf8(commentText[i]));
        cmdComment[i]->setToolTip(QString::fromUtf8(commentTips[i]));
        cmdRestore[i] = new QToolButton(this);
        cmdRestore[i]->setText(QString::fromUtf8(restoreText[i]));
        cmdRestore[i]->setToolTip(QString::fromUtf8(restoreTips[i]));
        // There is nothing to undo or redo yet. These two buttons are handed to the history
        // functions with each call, in this order: back, then forward.
        cmdRestore[i]->setEnabled(false);
    }
    cmdRun = new QPushButton(QStringLiteral("構文チェック"), this);
    cmdRun->setToolTip(QStringLiteral("実行してみます。"));
    ChkRunParemeter = new QCheckBox(QStringLiteral("パラメータ指定"), this);
    top->addWidget(Opt[0]);
    top->addWidget(Opt[1]);
    top->addSpacing(12);
    top->addWidget(ChkNoUse);
    top->addWidget(cmdInitialize);
    top->addSpacing(12);
    top->addWidget(cmdComment[0]);
    top->addWidget(cmdComment[1]);
    top->addWidget(cmdRestore[0]);
    top->addWidget(cmdRestore[1]);
    top->addStretch(1);
    top->addWidget(ChkRunParemeter);
    top->addWidget(cmdRun);

    // The editor with its numbers and the parameter frame below it.
    frMsg = new QFrame(this);
    frMsg->setObjectName(QStringLiteral("frMsg"));
    auto* msgLayout = new QVBoxLayout(frMsg);
    msgLayout->setContentsMargins(0, 0, 0, 0);
    txtMsg = new ScriptEditor(frMsg);
    txtMsg->setObjectName(QStringLiteral("txtMsg"));
    txtMsg->setContextMenuPolicy(Qt::CustomContextMenu);
    // The document is the highlighter's parent and deletes it. setPlainText keeps the same
    // document, so the colouring stays attached when a script is replaced.
    highlighter_ = new ScriptHighlighter(txtMsg->document());
    msgLayout->addWidget(txtMsg, 1);
    frRunParemeter = new QFrame(frMsg);
    frRunParemeter->setObjectName(QStringLiteral("frRunParemeter"));
    frRunParemeter->setFrameShape(QFrame::StyledPanel);
    auto* params = new QHBoxLayout(frRunParemeter);
    params->addWidget(new QLabel(QStringLiteral("関数戻り値確認　パラメータ"), frRunParemeter));
    const char* paramLabels[3] = {"ID", "日にち", "勤務略称"};
    for (int i = 0; i < 3; ++i) {
        params->addWidget(new QLabel(QString::fromUtf8(paramLabels[i]), frRunParemeter));
        cmbParameter[i] = new QComboBox(frRunParemeter);
        // The day list holds dates such as 2024/05/01, which are 10 characters long.
        cmbParameter[i]->setMinimumContentsLength(i == 1 ? 10 : 5);
        params->addWidget(cmbParameter[i]);
    }
    params->addStretch(1);
    frRunParemeter->setVisible(false);
    msgLayout->addWidget(frRunParemeter);

    // The function reference and its detail panel.
    frReference = new QFrame(this);
    frReference->setObjectName(QStringLiteral("frReference"));
    auto* refLayout = new QVBoxLayout(frReference);
    refLayout->setContentsMargins(0, 0, 0, 0);
    refLayout->addWidget(new QLabel(QStringLiteral("関数リファレンス"), frReference));
    lstReference = new QListWidget(frReference);
    lstReference->setObjectName(QStringLiteral("lstReference"));
    lstReference->setFont(GothicFont(9, true));
    refLayout->addWidget(lstReference, 1);
    // The detail panel is a child of the tab and in no layout, so that it can slide over the
    // editor; placeReferenceInfo has to position it by hand.
    frReferenceInfo = new QFrame(this);
    frReferenceInfo->setObjectName(QStringLiteral("frReferenceInfo"));
    frReferenceInfo->setFrameShape(QFrame::Panel);
    frReferenceInfo->setAutoFillBackground(true);
    auto* infoLayout = new QVBoxLayout(frReferenceInfo);
    cmdReferenceInfo = new QPushButton(QStringLiteral("一覧に戻る"), frReferenceInfo);
    txtReferenceInfo = new PlainTextBox(text_box::kNoLimit, frReferenceInfo);
    txtReferenceInfo->setReadOnly(true);
    txtReferenceInfo->setFont(GothicFont(10, true));
    infoLayout->addWidget(cmdReferenceInfo, 0, Qt::AlignRight);
    infoLayout->addWidget(txtReferenceInfo, 1);
    frReferenceInfo->setVisible(false);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(frMsg);
    split->addWidget(frReference);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    lblStoredLonger = new QLabel(this);
    lblStoredLonger->setObjectName(QStringLiteral("lblStoredLonger"));
    lblStoredLonger->setWordWrap(true);
    lblStoredLonger->setAutoFillBackground(true);
    {
        QPalette p = lblStoredLonger->palette();
        p.setColor(QPalette::Window, ToQColor(kNoticeBack));
        lblStoredLonger->setPalette(p);
    }
    lblStoredLonger->setVisible(false);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(lblStoredLonger);
    outer->addWidget(split, 1);

    mnuEdit_Script = new QMenu(QStringLiteral("編集_スクリプト"), this);
    QAction* copy = mnuEdit_Script->addAction(QStringLiteral("コピー"));
    QAction* paste = mnuEdit_Script->addAction(QStringLiteral("貼り付け"));
    QAction* cut = mnuEdit_Script->addAction(QStringLiteral("切り取り"));

    // The buttons are connected by clicked, which setChecked does not emit. Code that sets a radio
    // button or check box must therefore call the handler itself, as スクリプト読込 does.
    for (int i = 0; i < 2; ++i) {
        connect(Opt[i], &QRadioButton::clicked, this, guardedSlot(where("Opt_Click"), [this, i] { Opt_Click(i); }));
        connect(cmdComment[i], &QToolButton::clicked, this,
                guardedSlot(where("cmdComment_Click"), [this, i] { cmdComment_Click(i); }));
        connect(cmdRestore[i], &QToolButton::clicked, this,
                guardedSlot(where("cmdRestore_Click"), [this, i] { cmdRestore_Click(i); }));
    }
    connect(ChkNoUse, &QCheckBox::clicked, this, guardedSlot(where("ChkNoUse_Click"), [this] { ChkNoUse_Click(); }));
    connect(cmdInitialize, &QPushButton::clicked, this,
            guardedSlot(where("cmdInitialize_Click"), [this] { cmdInitialize_Click(); }));
    // textChanged also comes from setPlainText and from recolouring, not just from typing; the
    // change lock is what tells them apart.
    connect(txtMsg, &QPlainTextEdit::textChanged, this, guardedSlot(where("txtMsg_Change"), [this] { txtMsg_Change(); }));
    connect(txtMsg, &QWidget::customContextMenuRequested, this,
            guardedSlot(where("txtMsg_MouseDown"), [this](const QPoint& at) { mnuEdit_Script->popup(txtMsg->mapToGlobal(at)); }));
    connect(copy, &QAction::triggered, this,
            guardedSlot(where("mnuEdit_Script_Copy_Click"), [this] { mnuEdit_Script_Copy_Click(); }));
    connect(paste, &QAction::triggered, this,
            guardedSlot(where("mnuEdit_Script_Paste_Click"), [this] { mnuEdit_Script_Paste_Click(); }));
    connect(cut, &QAction::triggered, this,
            guardedSlot(where("mnuEdit_Script_Cut_Click"), [this] { mnuEdit_Script_Cut_Click(); }));
    connect(cmdRun, &QPushButton::clicked, this, guardedSlot(where("cmdRun_Click"), [this] { cmdRun_Click(); }));
    connect(ChkRunParemeter, &QCheckBox::clicked, this,
            guardedSlot(where("ChkRunParemeter_Click"), [this] { ChkRunParemeter_Click(); }));
    connect(lstReference, &QListWidget::itemClicked, this, guardedSlot(where("lstReference_Click"), [this](QListWidgetItem* it) {
                lstReference_Click(lstReference->row(it));
            }));
    connect(cmdReferenceInfo, &QPushButton::clicked, this,
            guardedSlot(where("cmdReferenceInfo_Click"), [this] { cmdReferenceInfo_Click(); }));
}

ScriptTab::~ScriptTab() = default;

// The host keeps ownership of its flag, which must stay alive as long as the tab uses it. Passing
// nullptr goes back to the tab's own flag.
void ScriptTab::SetBusyFlag(bool* flag) { busy_ = flag ? flag : &ownBusy_; }

void ScriptTab::markChanged()
{
    if (markChanged_)
        markChanged_();
    else
        gFlags.DataChanged = -1;
}

// The ros:: prefix selects the free function; without it the method would call itself.
void ScriptTab::SetScriptFuncList(QStringList& list, const QString& text) { ros::SetScriptFuncList(list, text); }

void ScriptTab::ColourWatchButton(QAbstractButton* button)
{
    if (!button) return;
    if (UserScriptWatch.isEmpty()) {
        // An empty style sheet takes the colour off again and gives the button its normal face.
        button->setStyleSheet(QString());
    } else {
        const QColor c = ToQColor(kWatchSet);
        button->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
    }
}

int ScriptTab::languageIndex() const { return Opt[1]->isChecked() ? kLangJavaScript : kLangVBScript; }

// Shows a stored text in the editor; the change handler runs unless the
// lock is on.
void ScriptTab::showText(const QString& stored)
{
    // The radio buttons must already stand on the language of this text. Outside the lock,
    // setPlainText runs txtMsg_Change, which files the text under languageIndex(), and the notice
    // below is chosen by the same index.
    txtMsg->setPlainText(ToEditorText(stored));
    shownLang_ = languageIndex();
    const StoredLonger& l = longer_[shownLang_];
    if (l.chars > 0) lblStoredLonger->setText(StoredLongerNotice(shownLang_, l.chars, ToEditorText(l.held).size()));
    lblStoredLonger->setVisible(l.chars > 0);
}

// What the editor holds of a loaded script: all of it, or the first part
// that fits the editor, read only that far (a script of megabytes is
// neither copied into the editor nor coloured); a longer one is
// remembered with its length.
QString ScriptTab::heldOfStored(int index, const QString& loaded)
{
    StoredLonger& l = longer_[index];
    l = StoredLonger{};
    const QString part = ToEditorText(text_box::Fitting(loaded, scriptLimit(), {}));
    // The editor has one character for a line break where the stored text has two, so each pair is
    // counted once. "a\r\nb" has size 4 and counts as 3, the same as the editor's "a\nb": the
    // script fits and is returned as loaded. A shorter part means that something was cut, by total
    // length or by an overlong line.
    const qsizetype chars = loaded.size() - QStringView(loaded).count(QStringLiteral("\r\n"));
    if (part.size() == chars) return loaded;
    l.chars = chars;
    // The part is kept in stored form because cutChanged compares it with text brought to that
    // form; otherwise line breaks alone could look like an edit.
    l.held = ToStoredText(part);
    return l.held;
}

bool ScriptTab::cutChanged(int index) const
{
    const StoredLonger& l = longer_[index];
    // A length of 0 marks a script held whole, which is not treated as cut however much it is
    // edited.
    return l.chars > 0 && ToStoredText(LangScript[index]) != l.held;
}

// The question before the editor's text of a cut script is stored in its
// place; an answer is kept for the text it was given for.
int ScriptTab::askStoreCut(int index, bool canCancel)
{
    StoredLonger& l = longer_[index];
    const QString now = ToStoredText(LangScript[index]);
    // This lets スクリプト保存確認 ask before the host's write and スクリプト保存 reuse the answer without a
    // second box. One more edit makes the texts differ, and the question comes again.
    if (l.answer != 0 && l.answeredFor == now) return l.answer;
    // The second button, No, is the default, so a hasty Enter does not give up the rest of the
    // stored script.
    const int buttons = (canCancel ? btn::YesNoCancel : btn::YesNo) | btn::Exclamation | btn::DefaultButton2;
    const int a = MsgBox(StoreCutScriptQuestion(index, l.chars, ToEditorText(l.held).size()), buttons, StoreCutScriptTitle());
    // Cancel is not remembered, so the next attempt to save asks again.
    if (a == answer::Yes || a == answer::No) {
        l.answer = a;
        l.answeredFor = now;
    }
    return a;
}

void ScriptTab::スクリプトタブ初期化()
{
    // The order matters: the parameter values are picked from lists that prepareLists fills, and
    // initialised_ is set once the steps before it have come through.
    スクリプト読込();
    prepareLists();
    スクリプトパラメータ初期値();
    initialised_ = true;
}

void ScriptTab::スクリプト読込()
{
    {
        // Under the lock the loaded text does not count as an edit. Showing VBScript here also
        // brings the editor and shownLang_ into step with the fresh copies; otherwise Opt_Click
        // below would write the editor's previous text over one of them.
        FlagScope lock(changeLock());
        LangScript[kLangVBScript] = heldOfStored(
            kLangVBScript, LoadedVBScript(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptVB")).toText()));
        LangScript[kLangJavaScript] = heldOfStored(
            kLangJavaScript, LoadedJavaScript(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptJS")).toText()));
        Opt[0]->setChecked(true);
        showText(LangScript[kLangVBScript]);
    }
    const int lang = LanguageIndexOfStored(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptLang")).toText());
    // The button is set before Opt_Click because showText reads the language from the buttons.
    Opt[lang]->setChecked(true);
    Opt_Click(lang);
    スクリプト色付け();
    bool ok = false;
    const qint64 use = GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptUse")).toInt64(&ok);
    // The stored value says "use" and the box says "do not use", so the sense is turned round: 0
    // ticks the box, and so does a value that cannot be read as a number.
    ChkNoUse->setChecked(!ok || use == 0);
    ChkNoUse_Click();
}

void ScriptTab::prepareLists()
{
    QString text = MyFileRead(InProgramFolder(QStringLiteral("parts/script-functions.txt")), true,
                              QStringLiteral("shift-jis"));
    txtReference = text;
    // The open detail panel is 1.4 times as wide as the reference list: 200 pixels give 280. The
    // width is kept in twips, the unit passed to AnimateWidth.
    referenceInfoWidthTwips_ = PxToTwipsX(qRound(frReference->width() * 1.4));
    for (QComboBox* c : cmbParameter) c->clear();
    for (int m = 1; m <= gModel.Mem_Rows; ++m) cmbParameter[0]->addItem(QString::number(MemberIdOf(m)));
    const QDate first(gModel.作成年, gModel.作成月, 1);
    // Day 1 of the plan falls on 基準開始日 of the month. With 基準開始日 = 16, d = 1 adds 16 + 1 - 2 = 15
    // days to the 1st and gives the 16th. An invalid year or month leaves the list empty.
    for (int d = 1; d <= gModel.Day_Cnt && first.isValid(); ++d)
        cmbParameter[1]->addItem(first.addDays(gModel.基準開始日 + d - 2).toString(QStringLiteral("yyyy/MM/dd")));
    for (int k = 1; k <= gModel.Type_Cnt; ++k) cmbParameter[2]->addItem(ShiftAbbr(ShiftNoAt(k)));
}

bool ScriptTab::スクリプト保存確認()
{
    // The text on screen is what a save stores.
    LangScript[languageIndex()] = ToStoredText(txtMsg->toPlainText());
    // Both languages are checked, since the one not on screen may have been edited before a
    // switch. An unchanged cut script raises no question.
    for (int index : {kLangVBScript, kLangJavaScript}) {
        if (!cutChanged(index)) continue;
        const int a = askStoreCut(index, true);
        // No lets the save go ahead: スクリプト保存 then leaves that script as stored. Any other answer
        // stops the save before the host writes.
        if (a != answer::Yes && a != answer::No) return false;
    }
    return true;
}

void ScriptTab::スクリプト保存()
{
    txtMsg_Change();
    // The text on screen is what is saved, also when the host is busy or a
    // comment toggle or an undo has not been copied yet.
    LangScript[languageIndex()] = ToStoredText(txtMsg->toPlainText());
    // The language is stored as its caption; スクリプト読込 turns it back into an index.
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptLang"), Value(ScriptLanguageCaption(languageIndex())));
    const char* columns[2] = {"UserScriptVB", "UserScriptJS"};
    // A script held whole is written without a question. For a cut one the tests run in order:
    // unchanged is skipped without asking, changed needs a yes, and an answer given in スクリプト保存確認
    // for the same text is used again.
    for (int index : {kLangVBScript, kLangJavaScript}) {
        // A cut script is stored as it is unless its first part was changed
        // and the planner said yes to losing the rest.
        if (longer_[index].chars > 0 && (!cutChanged(index) || askStoreCut(index, false) != answer::Yes)) continue;
        PutDt(QStringLiteral("T_基本設定"), QString::fromUtf8(columns[index]), Value(LangScript[index]));
    }
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptUse"), Value(ChkNoUse->isChecked() ? 0 : 1));
}

// On a click the radio buttons have already moved to the new language, so the text still on screen
// has to be filed under shownLang_ and not under languageIndex().
void ScriptTab::Opt_Click(int index)
{
    for (int i = 0; i < 2; ++i)
        Opt[i]->setStyleSheet(i == index ? QStringLiteral("background-color: #00ffff;") : QString());
    // What the editor shows now belongs to the language it was shown for;
    // a comment toggle or an undo has not copied it yet.
    if (!changeLock()) LangScript[shownLang_] = ToStoredText(txtMsg->toPlainText());
    {
        // A recolouring marks the document changed; it is no edit.
        FlagScope lock(changeLock());
        // The language is set before the new text arrives, so that the text is coloured by its own
        // comment rules from the start.
        highlighter_->setLanguage(index);
    }
    showText(LangScript[index]);
    // The history starts afresh after the text is shown. Otherwise undo could bring the other
    // language's script into this editor, and the push made by the change handler during showText
    // would remain.
    HistoryInit(txtMsg->toPlainText(), {cmdRestore[0], cmdRestore[1]});
    markChanged();
}

void ScriptTab::ChkNoUse_Click()
{
    const bool used = !ChkNoUse->isChecked();
    frMsg->setEnabled(used);
    Opt[0]->setEnabled(used);
    Opt[1]->setEnabled(used);
    cmdInitialize->setEnabled(used);
    cmdRun->setEnabled(used);
    cmdComment[0]->setEnabled(used);
    cmdComment[1]->setEnabled(used);
    if (!used) ChkRunParemeter->setChecked(false);
    ChkRunParemeter->setEnabled(used);
    // Both colour roles are needed: paintGutter fills with Base, while the automatic background of
    // the gutter uses Window. Setting just one would leave part of the area in the old colour.
    for (QWidget* w : {static_cast<QWidget*>(txtMsg), txtMsg->lineNumbers()}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, used ? palette().color(QPalette::Base) : ToQColor(kGreyBack));
        p.setColor(QPalette::Window, used ? palette().color(QPalette::Base) : ToQColor(kGreyBack));
        w->setPalette(p);
    }
    markChanged();
}

void ScriptTab::cmdInitialize_Click()
{
    if (MsgBox(QStringLiteral("現在のスクリプトを初期化します。よろしいですか？"), btn::OkCancel, QStringLiteral("初期化")) ==
        answer::Cancel)
        return;
    const int lang = languageIndex();
    // Just the language on screen is reset; the other keeps its text. Storing the template here as
    // well makes the reset hold when the lock keeps the change handler out of showText. A cut
    // script stays marked as cut, so saving the template in its place still asks first.
    LangScript[lang] = ScriptTemplate(lang);
    showText(LangScript[lang]);
}

void ScriptTab::txtMsg_Change()
{
    // Text put in under the lock is not copied, pushed or marked as changed here; the caller that
    // holds the lock has to do what is needed.
    if (changeLock()) return;
    const int lang = languageIndex();
    LangScript[lang] = ToStoredText(txtMsg->toPlainText());
    shownLang_ = lang;
    スクリプト色付け();
    HistoryPush(txtMsg->toPlainText(), {cmdRestore[0], cmdRestore[1]});
    markChanged();
}

void ScriptTab::スクリプト色付け()
{
    // Recolouring emits textChanged, so without the lock txtMsg_Change would call this method and
    // be called by it again.
    FlagScope lock(changeLock());
    highlighter_->setLanguage(languageIndex());
}

bool ScriptTab::スクリプトコメント切替(int index)
{
    // selectionStart is the smaller position whichever way the selection was dragged, so the
    // length is never negative; it is 0 when there is just a cursor.
    QTextCursor c = txtMsg->textCursor();
    const int s = c.selectionStart();
    const int l = c.selectionEnd() - c.selectionStart();
    const CommentToggleResult r =
        ToggleCommentLines(txtMsg->toPlainText(), s, l, languageIndex() == kLangJavaScript, index);
    if (!r.changed) return false;
    // The scroll position is read before setPlainText, which sends both cursor and view back to
    // the top.
    const int first = txtMsg->verticalScrollBar()->value();
    {
        FlagScope lock(changeLock());
        txtMsg->setPlainText(r.text);
    }
    const int size = static_cast<int>(r.text.size());
    c = txtMsg->textCursor();
    // The old positions are cut to the new length, because removing comment marks shortens the
    // text and Qt refuses a position past the end. A selection from 90 to 100 in a text that
    // shrinks to 98 becomes 90 to 98.
    c.setPosition(qMin(s, size));
    c.setPosition(qMin(s + l, size), QTextCursor::KeepAnchor);
    txtMsg->setTextCursor(c);
    txtMsg->verticalScrollBar()->setValue(first);
    return true;
}

void ScriptTab::cmdComment_Click(int index)
{
    if (スクリプトコメント切替(index)) markChanged();
    スクリプト色付け();
    // The toggle ran under the lock, so its result has to enter the history here. LangScript is
    // not updated yet; the next edit, language switch or save does that.
    HistoryPush(txtMsg->toPlainText(), {cmdRestore[0], cmdRestore[1]});
}

void ScriptTab::cmdRestore_Click(int index)
{
    const QString entry = index == 1 ? HistoryForward({cmdRestore[0], cmdRestore[1]})
                                     : HistoryBack({cmdRestore[0], cmdRestore[1]});
    {
        // Without the lock the restored text would be pushed as a new entry, and stepping through
        // the history would alter it.
        FlagScope lock(changeLock());
        txtMsg->setPlainText(entry);
    }
    スクリプト色付け();
}

void ScriptTab::mnuEdit_Script_Copy_Click()
{
    txtMsg->setFocus();
    txtMsg->copy();
}

void ScriptTab::mnuEdit_Script_Paste_Click()
{
    txtMsg->setFocus();
    // Pasting emits textChanged, so txtMsg_Change takes care of the copy, the history and the
    // changed mark. Cutting works the same way.
    txtMsg->paste();
}

void ScriptTab::mnuEdit_Script_Cut_Click()
{
    txtMsg->setFocus();
    txtMsg->cut();
}

void ScriptTab::関数一覧設定()
{
    // txtReference is read by prepareLists, so the tab must have been initialised before this
    // gives any entries. The list rows are added in the order of ScriptFuncList, and
    // lstReference_Click depends on that to find an entry by its row.
    SetScriptFuncList(ScriptFuncList, txtReference);
    ListBoxSetHExtent(lstReference, 1);
    lstReference->clear();
    for (const QString& e : ScriptFuncList) lstReference->addItem(ReferenceHeadLine(e));
    txtMsg->setLineNumbersOn(true);
}

void ScriptTab::StopLineNumbers() { txtMsg->setLineNumbersOn(false); }

void ScriptTab::スクリプトパラメータ初期値()
{
    // Each list on its own; a value the list does not hold leaves it.
    auto pick = [](QComboBox* c, const QString& text) {
        const int i = c->findText(text);
        if (i >= 0) c->setCurrentIndex(i);
    };
    bool ok = false;
    const qint64 row = SheetCellInfo(QStringLiteral("row")).toInt64(&ok);
    // The range test keeps a row outside the member rows, such as a heading, from reaching
    // MemberIdOf.
    if (ok && row >= 1 && row <= gModel.Mem_Rows) pick(cmbParameter[0], QString::number(MemberIdOf(static_cast<int>(row))));
    const qint64 col = SheetCellInfo(QStringLiteral("col")).toInt64(&ok);
    // The column serves as the day number, with the same date formula as in prepareLists, so the
    // two texts match exactly. A column beyond the last day gives a date that the list lacks, and
    // the selection stays.
    if (ok && col >= 1) {
        const QDate first(gModel.作成年, gModel.作成月, 1);
        if (first.isValid())
            pick(cmbParameter[1],
                 first.addDays(col + gModel.基準開始日 - 2).toString(QStringLiteral("yyyy/MM/dd")));
    }
    const Value dt = SheetCellInfo(QStringLiteral("dt"));
    if (!dt.isEmpty() && !dt.isNull()) pick(cmbParameter[2], dt.toText());
}

void ScriptTab::ChkRunParemeter_Click()
{
    スクリプトパラメータ初期値();
    frRunParemeter->setVisible(ChkRunParemeter->isChecked());
}

void ScriptTab::cmdRun_Click()
{
    // The destructor clears the flag on every way out, including the early return for an empty
    // message and an exception.
    struct DebugStop {
        DebugStop() { ScriptDebugStop = true; }
        ~DebugStop() { ScriptDebugStop = false; }
    } debugStop;
    // The run call takes no script argument, so the language and the text on screen are handed
    // over through gSettings. The test thus covers unsaved edits, and the settings table is not
    // touched.
    gSettings.UserScriptLang = ScriptLanguageCaption(languageIndex());
    gSettings.UserScript = ToStoredText(txtMsg->toPlainText());
    bool ok = false;
    const qint64 id = cmbParameter[0]->currentText().trimmed().toLongLong(&ok);
    // An empty or non-numeric ID becomes -1 and is passed on as such, without stopping the run.
    const int m = ok ? MemberIndexOfId(static_cast<qint32>(id)) : -1;
    if (cmbParameter[1]->currentIndex() < 0 && cmbParameter[1]->count() > 0) cmbParameter[1]->setCurrentIndex(0);
    const QDate chosen = QDate::fromString(cmbParameter[1]->currentText(), QStringLiteral("yyyy/MM/dd"));
    // This is day 1 of the plan, the same date as the first entry of the day list: with 基準開始日 = 16
    // it is the 1st plus 15 days.
    const QDate first = QDate(gModel.作成年, gModel.作成月, 1).addDays(gModel.基準開始日 - 1);
    const int d = TestRunDayIndex(chosen, first, gModel.Day_Cnt);
    const qint32 s = ShiftNoOfAbbr(cmbParameter[2]->currentText());
    Value raw;
    QString expanded = QStringLiteral("変換後のスクリプト内容");
    const QString answer = RunJudgeKinmuExpanded(1, m, d, s, &raw, expanded);
    const QString message = TestRunMessage(answer);
    if (message.isEmpty()) return;
    if (gFlags.DebugMode)
        MyMsgBox(TestRunDebugMessage(message, expanded), btn::OkOnly, TiTle(), 200, 120, 0);
    else
        MsgBox(message, btn::OkOnly);
}

void ScriptTab::placeReferenceInfo(int widthPx)
{
    const QRect ref = frReference->geometry();
    // The list's geometry is relative to the splitter, while the panel is placed relative to the
    // tab, so the corner has to be mapped first.
    const QPoint topLeft = frReference->parentWidget()->mapTo(this, ref.topLeft());
    // The right edges line up and the extra width goes to the left: a list at x = 600 with width
    // 200 and a panel of 280 give x = 520, so the panel covers 80 pixels beside the list.
    frReferenceInfo->setGeometry(topLeft.x() + ref.width() - widthPx, topLeft.y(), widthPx, ref.height());
    frReferenceInfo->raise();
}

void ScriptTab::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // A width of 0 means that the list has no room at the moment; the last usable panel width is
    // then kept.
    if (frReference->width() > 0) referenceInfoWidthTwips_ = PxToTwipsX(qRound(frReference->width() * 1.4));
    if (frReferenceInfo->isVisible()) placeReferenceInfo(TwipsToPxX(referenceInfoWidthTwips_));
}

void ScriptTab::lstReference_Click(int row)
{
    // The row is used as an index into ScriptFuncList, so one outside it is dropped, -1 included.
    if (row < 0 || row >= ScriptFuncList.size()) return;
    txtReferenceInfo->setPlainText(ScriptFuncList.at(row));
    if (!ReferenceEntryOpens(ScriptFuncList.at(row))) return;
    // The panel is put at its full width and place first, and the slide then starts from 0. The
    // text box stays hidden meanwhile, so its text is not shown squeezed into a narrow panel.
    placeReferenceInfo(TwipsToPxX(referenceInfoWidthTwips_));
    txtReferenceInfo->setVisible(false);
    frReferenceInfo->setVisible(true);
    AnimateWidth(frReferenceInfo, 0, referenceInfoWidthTwips_, 500, true);
    txtReferenceInfo->setVisible(true);
}

void ScriptTab::cmdReferenceInfo_Click()
{
    txtReferenceInfo->setVisible(false);
    AnimateWidth(frReferenceInfo, referenceInfoWidthTwips_, 0, 300, true);
    frReferenceInfo->setVisible(false);
    // The text box is made visible again inside the hidden panel, so it does not show now but will
    // appear together with the panel.
    txtReferenceInfo->setVisible(true);
}

}  // namespace ros
