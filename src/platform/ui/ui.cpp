/*
 * Routes each question to the answerer g_ui points to, or to a console fallback while it is null.
 * ScopedUi swaps that pointer and puts the old one back, so nested scopes must end in reverse
 * order. The pointer is not owned: an answerer has to outlive its installation.
 */
#include "platform/ui/ui.h"

#include <cstdio>

namespace ros {

QList<int> answersOf(int buttons)
{
    switch (buttons & 0xFF) {
    case btn::OkOnly: return {answer::Ok};
    case btn::OkCancel: return {answer::Ok, answer::Cancel};
    case btn::AbortRetryIgnore: return {answer::Abort, answer::Retry, answer::Ignore};
    case btn::YesNoCancel: return {answer::Yes, answer::No, answer::Cancel};
    case btn::YesNo: return {answer::Yes, answer::No};
    case btn::RetryCancel: return {answer::Retry, answer::Cancel};
    default: return {};
    }
}

int defaultAnswer(int buttons)
{
    // The low four bits name the set; an icon bit left in would match no case in answersOf. For
    // 292 (YesNo 4 + Question 32 + DefaultButton2 256) the mask leaves 4, idx becomes 1 and the
    // answer is No.
    const QList<int> a = answersOf(buttons & 0x0F);
    if (a.isEmpty()) return answer::None;
    int idx = 0;
    if (buttons & btn::DefaultButton2) idx = 1;
    else if (buttons & btn::DefaultButton3) idx = 2;
    // A default beyond the set falls back to its first button: OkOnly with DefaultButton2 gives
    // Ok.
    return idx < a.size() ? a.at(idx) : a.first();
}

namespace {

// Writes each question to stderr and answers with the default.
class ConsoleUi final : public Ui {
public:
    int msgBox(const MsgBoxRequest& r) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(r.title), qPrintable(r.prompt));
        return defaultAnswer(r.buttons);
    }
    QString inputBox(const InputBoxRequest& r, bool* cancelled) override
    {
        if (cancelled) *cancelled = false;
        return r.defaultText;
    }
    QString fileDialog(const FileDialogRequest&) override { return QString(); }
    Value decide(const QString&, const Value&) override { return Value(); }
};

Ui* g_ui = nullptr;

}  // namespace

Ui& ui()
{
    static ConsoleUi console;
    return g_ui ? *g_ui : console;
}

void setUi(Ui* u) { g_ui = u; }

ScopedUi::ScopedUi(Ui* u) : previous_(g_ui) { g_ui = u; }
ScopedUi::~ScopedUi() { g_ui = previous_; }

// Constructing scope_ installs this object; destroying it hands the seam back.
UnattendedUi::UnattendedUi() : scope_(this) {}
UnattendedUi::~UnattendedUi() = default;

int UnattendedUi::msgBox(const MsgBoxRequest& r)
{
    QString text = r.prompt;
    // CRLF becomes LF first, so that the loop strips whole trailing line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    said_.append(r.title.isEmpty() ? text : r.title + QStringLiteral(": ") + text);
    return defaultAnswer(r.buttons);
}

QString UnattendedUi::inputBox(const InputBoxRequest&, bool* cancelled)
{
    if (cancelled) *cancelled = true;
    return QString();
}

QString UnattendedUi::fileDialog(const FileDialogRequest&) { return QString(); }

Value UnattendedUi::decide(const QString&, const Value&) { return Value(); }

int MsgBox(const QString& prompt, int buttons, const QString& title)
{
    MsgBoxRequest r;
    r.kind = MsgBoxRequest::Kind::Platform;
    r.prompt = prompt;
    r.buttons = buttons;
    r.title = title;
    return ui().msgBox(r);
}

}  // namespace ros
