// Speed of a long paste into the program's text boxes: one line without a
// break pasted into a box, timed from the paste until the box has laid it
// out and painted it. Qt lays out one wrapped paragraph in a time that
// grows faster than its length, so a box of a field takes no more than its
// field stores and the script editor (no limit) lays its lines out
// unwrapped. Prints the figures; run by hand (offscreen is enough):
//   QT_QPA_PLATFORM=offscreen build/bench/bench_text_box [characters]
#include "platform/ui/text_box_ui.h"
#include "script/script_tab_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>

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
void pasteLine(QWidget* w) { static_cast<QLineEdit*>(w)->paste(); }

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int big = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5'000'000;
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
