#include "platform/ui/guarded_slot.h"

#include "platform/os/error.h"
#include "platform/ui/ui.h"

#include <cstdio>
#include <new>
#include <vector>

namespace ros {

namespace {

SlotGuardHooks& hooks()
{
    static SlotGuardHooks h;
    return h;
}

constexpr long kOutOfMemory = 7;

// The numbers of the guarded handlers running now, innermost last (a
// handler run from the message loop of another one, a stop button during a
// run, stands second), and the number the last one to start got.
std::vector<quint64> g_running;
quint64 g_started = 0;

std::function<void()>& endHook()
{
    static std::function<void()> h;
    return h;
}

// Each step of the report runs on its own: a failing log never hides the
// box, a failing box never skips the recovery.
template <class F>
void quietly(F&& f)
{
    try {
        f();
    } catch (...) {
    }
}

void report(const QString& where, const QString& text, bool outermost)
{
    const SlotGuardHooks& h = hooks();
    const QString line = where.isEmpty() ? text : where + QStringLiteral(": ") + text;
    quietly([&] {
        if (h.log) h.log(line);
        else std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    });
    quietly([&] {
        const QString title = h.title ? h.title() : QString();
        MsgBox(text, btn::OkOnly | btn::Critical, title);
    });
    if (outermost)
        quietly([&] {
            if (h.recover) h.recover();
        });
}

}  // namespace

SlotGuardHooks SetSlotGuardHooks(SlotGuardHooks h) { return std::exchange(hooks(), std::move(h)); }

quint64 HandlersStarted() { return g_started; }
quint64 InnermostHandler() { return g_running.empty() ? 0 : g_running.back(); }
void SetHandlerEndHook(std::function<void()> hook) { endHook() = std::move(hook); }

QString GuardedErrorText(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const RosError& x) {
        return x.text();
    } catch (const std::bad_alloc&) {
        return RosError(kOutOfMemory, QStringLiteral("メモリが不足しています。")).text();
    } catch (const std::exception& x) {
        return RosError(err::ApplicationDefined, QString::fromUtf8(x.what())).text();
    } catch (...) {
        return RosError(err::ApplicationDefined, QStringLiteral("不明なエラーです。")).text();
    }
}

bool RunGuarded(const QString& where, const std::function<void()>& fn)
{
    std::exception_ptr error;
    {
        g_running.push_back(++g_started);
        struct Leave {
            ~Leave()
            {
                g_running.pop_back();
                if (const auto& hook = endHook()) hook();
            }
        } leave;
        try {
            if (const auto& trace = hooks().trace) trace(where);
            fn();
            return true;
        } catch (...) {
            error = std::current_exception();
        }
    }
    // The box is shown outside the handler of the exception: it runs an
    // event loop of its own.
    QString text;
    quietly([&] {
        if (const auto& own = hooks().text) text = own(error);
    });
    if (text.isEmpty()) quietly([&] { text = GuardedErrorText(error); });
    report(where, text, g_running.empty());
    return false;
}

}  // namespace ros
