// The top of every event handler the user can start (a button, a menu item,
// a list's click, a timer of a window): whatever the handler throws is
// caught here, shown as "number description" in the message box of the UI
// seam and logged, so no exception ever leaves an event handler.
//
//     connect(cmdOK, &QPushButton::clicked, this,
//             guardedSlot(QStringLiteral("frmX.cmdOK_Click"), [this] { cmdOK_Click(); }));
//
// This layer knows neither the program's title nor its logs nor the roster
// sheet: the layers above install them (SetSlotGuardHooks). Without hooks
// the box has no title, the log line goes to the error stream and nothing
// is put back.
#pragma once

#include <QString>

#include <concepts>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace ros {

struct SlotGuardHooks {
    // Called first inside the guard with the handler's name: a trace of the
    // handlers run; what it throws counts as the handler's error (this is
    // how tests make a handler fail half-way).
    std::function<void(const QString& where)> trace;
    // The title of the error box (the program's title).
    std::function<QString()> title;
    // The box's text for an error the program words its own way; empty:
    // "number description".
    std::function<QString(std::exception_ptr error)> text;
    // One line for the log: the handler's name and "number description".
    std::function<void(const QString& line)> log;
    // Puts back what a handler left half done when it failed (speed mode,
    // the sheet's protection); runs after the box, and only for a handler
    // that no other guarded handler is running around (a stop button
    // pressed during a run leaves the state to the run). Must not throw.
    std::function<void()> recover;
};

// Install the hooks (a default-constructed set removes them). Returns the
// hooks in place before, so a test can put them back.
SlotGuardHooks SetSlotGuardHooks(SlotGuardHooks hooks);

// Runs fn; an error is shown, logged and recovered from as above. True
// when fn ended without an error. `where` names the handler in the log.
bool RunGuarded(const QString& where, const std::function<void()>& fn);
// The same without a name in the log line.
inline bool RunGuarded(const std::function<void()>& fn) { return RunGuarded(QString(), fn); }

// The handlers running now, for the windows' life (window_handlers_ui.h):
// each guarded handler is numbered as it starts, counting up from 1.
// The number the last handler to start got (0: none yet).
quint64 HandlersStarted();
// The number of the innermost handler running now (0: none runs). Handlers
// nest, so it is the highest number of those running.
quint64 InnermostHandler();
// Called each time a guarded handler has returned (an empty function
// removes it); it must not throw.
void SetHandlerEndHook(std::function<void()> hook);

// "number description" of what a handler threw (e holds an exception): the
// project's error as it is; std::bad_alloc as 7 (out of memory); any other
// exception as 1004 with its own text.
QString GuardedErrorText(std::exception_ptr e);

// A callable for connect(): calls f with the signal's arguments (as many as
// f takes) inside RunGuarded.
template <class F>
class GuardedSlot {
public:
    GuardedSlot(QString where, F f) : where_(std::move(where)), f_(std::move(f)) {}

    template <class... A>
        requires std::invocable<F&, A...>
    void operator()(A&&... args)
    {
        RunGuarded(where_, [&] { std::invoke(f_, std::forward<A>(args)...); });
    }

private:
    QString where_;
    F f_;
};

template <class F>
GuardedSlot<std::decay_t<F>> guardedSlot(const QString& where, F&& f)
{
    return GuardedSlot<std::decay_t<F>>(where, std::forward<F>(f));
}

}  // namespace ros
