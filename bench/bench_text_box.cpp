// Speed of a long paste into the program's text boxes: one line without a
// break pasted into a box, timed from the paste until the box has laid it
// out and painted it. Qt lays out one wrapped paragraph in a time that
// grows faster than its length, so a box of a field takes no more than its
// field stores and the script editor (no limit) lays its lines out
// unwrapped. Then the script editor as a planner uses it, first of all:
// ten pastes of each shape of clipboard (one long line, a long script, ragged
// tab text, CR-only lines, a line break alone a million times) with Ctrl+V,
// each followed by Ctrl+A, Delete, in one tab of one run (the editor's undo
// and its history keep what they keep), each timed to the painted editor;
// with the slowest paste and delete of each shape, the process's memory
// (resident) after them and its peak. Prints the figures; run by hand
// (offscreen is enough):
//   QT_QPA_PLATFORM=offscreen build/bench/bench_text_box [characters]
#include "platform/ui/text_box_ui.h"
#include "script/script_tab_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>

#include <cstdio>
#include <functional>

using namespace ros;

namespace {

// One line of n characters: a formula, or one word without a place to
// break it (Qt then breaks it anywhere).
bool gWord = false;
int gLines = 0;  // > 0: lines of that many characters instead
QString lineOf(int n)
{
    if (gWord) return QString(n, QLatin1Char('1'));
    if (gLines) {
        QString s = (QString(gLines, QLatin1Char('x')) + QLatin1Char('\n')).repeated(n / (gLines + 1) + 1);
        s.truncate(n);
        return s;
    }
    QString s;
    s.reserve(n);
    while (s.size() < n) s += QStringLiteral("=1+1+あいう");
    s.truncate(n);
    return s;
}

// Pastes the line into the box made by make and times it to the painted box.
void time(const char* what, int n, const std::function<QWidget*()>& make, const std::function<void(QWidget*)>& paste)
{
    QWidget* box = make();
    box->resize(600, 200);
    box->show();
    QApplication::processEvents();
    QGuiApplication::clipboard()->setText(lineOf(n));
    QElapsedTimer t;
    t.start();
    paste(box);
    QApplication::processEvents();
    box->repaint();
    QApplication::processEvents();
    std::printf("%-58s %9d chars %10.1f ms\n", what, n, double(t.nsecsElapsed()) / 1e6);
    std::fflush(stdout);
    delete box;
}

void pastePlain(QWidget* w) { static_cast<QPlainTextEdit*>(w)->paste(); }

// A field of /proc/self/status in MB (VmRSS, VmHWM), -1 where unread.
double statusMb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(name)) return line.mid(name.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

void keys(QWidget* w, int key, Qt::KeyboardModifiers mods)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w, &release);
}

// n characters of a clipboard's shape.
QString shapeOf(const char* shape, int n)
{
    QString s;
    s.reserve(n + 200);
    const QString kind = QString::fromLatin1(shape);
    if (kind == QLatin1String("one line")) {
        while (s.size() < n) s += QStringLiteral("=1+1+あいう");
    } else if (kind == QLatin1String("lines of 80")) {
        while (s.size() < n) s += QString(79, QLatin1Char('x')) + QLatin1Char('\n');
    } else if (kind == QLatin1String("ragged tab text")) {
        // Rows of 1 to 40 cells of 0 to 300 characters, CR LF between rows.
        for (unsigned r = 1; s.size() < n; r = r * 1103515245u + 12345u) {
            const unsigned cells = 1 + (r >> 8) % 40;
            for (unsigned c = 0; c < cells; ++c) {
                if (c) s += QLatin1Char('\t');
                s += QString(int((r >> (c % 16)) % 301), QChar(u'あ' + c % 40));
            }
            s += QStringLiteral("\r\n");
        }
    } else if (kind == QLatin1String("CR-only lines")) {
        while (s.size() < n) s += QStringLiteral("If x Then y = 1\r");
    } else {  // a million line breaks, the rest one line
        s = QString(qMin(n, 1'000'000), QLatin1Char('\n'));
        while (s.size() < n) s += QStringLiteral("=1+1+あいう");
    }
    s.truncate(n);
    return s;
}

// Ten pastes of n characters of each shape into one script tab, each
// followed by Ctrl+A, Delete.
void scriptEditorCycles(int n)
{
    // The peak from here on (a kernel that does not reset it says the
    // program's).
    if (QFile reset(QStringLiteral("/proc/self/clear_refs")); reset.open(QIODevice::WriteOnly)) reset.write("5");
    auto* tab = new ScriptTab;
    tab->resize(900, 600);
    tab->show();
    QApplication::processEvents();
    ScriptEditor* editor = tab->txtMsg;
    editor->setFocus();
    const auto painted = [&] {
        QApplication::processEvents();
        tab->repaint();
        QApplication::processEvents();
    };
    for (const char* shape : {"one line", "lines of 80", "ragged tab text", "CR-only lines", "a million line breaks"}) {
        const QString text = shapeOf(shape, n);
        double pasteMost = 0, deleteMost = 0;
        int held = 0;
        for (int cycle = 0; cycle < 10; ++cycle) {
            QGuiApplication::clipboard()->setText(text);
            QElapsedTimer t;
            t.start();
            keys(editor, Qt::Key_V, Qt::ControlModifier);
            painted();
            pasteMost = qMax(pasteMost, double(t.nsecsElapsed()) / 1e6);
            held = editor->document()->characterCount() - 1;
            t.restart();
            keys(editor, Qt::Key_A, Qt::ControlModifier);
            keys(editor, Qt::Key_Delete, Qt::NoModifier);
            painted();
            deleteMost = qMax(deleteMost, double(t.nsecsElapsed()) / 1e6);
        }
        QGuiApplication::clipboard()->clear();
        const QString what = QStringLiteral("the script editor x10, ") + QString::fromLatin1(shape);
        std::printf("%-58s %9d chars %10.1f ms  (slowest paste; %d kept)\n", qPrintable(what + QStringLiteral(": paste")), n,
                    pasteMost, held);
        std::printf("%-58s %9d chars %10.1f ms  (slowest Ctrl+A, Delete)\n", qPrintable(what + QStringLiteral(": delete")), n,
                    deleteMost);
        std::printf("%-58s %9.0f MB now %6.0f MB peak\n", qPrintable(what + QStringLiteral(": memory")), statusMb("VmRSS"),
                    statusMb("VmHWM"));
        std::fflush(stdout);
    }
    delete tab;
}
void pasteLine(QWidget* w) { static_cast<QLineEdit*>(w)->paste(); }

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int big = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5'000'000;
    scriptEditorCycles(big);
    // What a box of no limit would cost with Qt's wrapped layout.
    for (bool word : {false, true}) {
        gWord = word;
        for (int n : {10'000, 25'000, 50'000, 65'535})
            time(word ? "a wrapped box of no limit, one word" : "a wrapped box of no limit, a formula", n,
                 [] { return new PlainTextBox(text_box::kNoLimit); }, pastePlain);
        time(word ? "an unwrapped box of no limit, one word" : "an unwrapped box of no limit, a formula", 65'535, [] {
            auto* b = new PlainTextBox(text_box::kNoLimit);
            b->setLineWrapMode(QPlainTextEdit::NoWrap);
            return b;
        }, pastePlain);
    }
    gWord = false;
    time("an unwrapped box of no limit, a formula", big, [] {
        auto* b = new PlainTextBox(text_box::kNoLimit);
        b->setLineWrapMode(QPlainTextEdit::NoWrap);
        return b;
    }, pastePlain);
    time("the script editor alone (no colouring)", big, [] { return new ScriptEditor; }, pastePlain);
    // Many lines, each as long as a line of the script editor may be.
    gLines = 32'767;
    time("the script editor, lines of 32,767", big, [] { return new ScriptTab; }, [](QWidget* w) { static_cast<ScriptTab*>(w)->txtMsg->paste(); });
    // A long script of short lines.
    gLines = 80;
    time("the script editor, lines of 80", big, [] { return new ScriptTab; }, [](QWidget* w) { static_cast<ScriptTab*>(w)->txtMsg->paste(); });
    gLines = 0;
    // The boxes of the fields: 説明 (255), the formula (100), a name (100).
    for (int n : {600'000, big}) {
        time("a box of 255 (説明)", n, [] { return new PlainTextBox(text_box::Limit{255}); }, pastePlain);
        time("a box of 100 (the highlight formula)", n, [] { return new PlainTextBox(text_box::Limit{100}); }, pastePlain);
        time("a line box of 100", n, [] { return new LineBox(text_box::Limit{100}); }, pasteLine);
    }
    // The script editor: no limit, its lines unwrapped, its colouring on.
    time("the script editor", 600'000, [] { return new ScriptTab; }, [](QWidget* w) { static_cast<ScriptTab*>(w)->txtMsg->paste(); });
    time("the script editor", big, [] { return new ScriptTab; }, [](QWidget* w) { static_cast<ScriptTab*>(w)->txtMsg->paste(); });
    time("the script editor's own 貼り付け", big, [] { return new ScriptTab; },
         [](QWidget* w) { static_cast<ScriptTab*>(w)->mnuEdit_Script_Paste_Click(); });
    return 0;
}
