// Preloaded into the program by the desktop test (LD_PRELOAD): every time
// a window is named another's window (QWindow::setTransientParent, which
// the program and Qt call), the call goes through and then the chain of
// every top-level window is walked; a chain that comes back to a window
// met before (a circle, which Qt would walk for good at the next modal
// window) is written to the file ROSTARIO_ORDER_PROBE names, with each
// call as one "set" line, so that the test sees that the probe was there.
#include <QGuiApplication>
#include <QList>
#include <QString>
#include <QWindow>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QString nameOf(const QWindow* w)
{
    if (!w) return QStringLiteral("(none)");
    const QString n = w->objectName();
    return n.isEmpty() ? w->title() : n;
}

void writeLine(const QString& line)
{
    const char* path = std::getenv("ROSTARIO_ORDER_PROBE");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.toUtf8().constData());
        std::fclose(f);
    }
}

// The first circle among the chains of the top-level windows, told as the
// windows of its chain; empty where every chain ends.
QString firstCircle()
{
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        std::vector<const QWindow*> chain;
        for (const QWindow* p = w; p; p = p->parent(QWindow::IncludeTransients)) {
            bool again = false;
            for (const QWindow* c : chain) again = again || c == p;
            chain.push_back(p);
            if (again) {
                QString text;
                for (const QWindow* c : chain) text += (text.isEmpty() ? QString() : QStringLiteral(" -> ")) + nameOf(c);
                return text;
            }
        }
    }
    return QString();
}

}  // namespace

void QWindow::setTransientParent(QWindow* owner)
{
    using Real = void (*)(QWindow*, QWindow*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "_ZN7QWindow18setTransientParentEPS_"));
    if (!real) std::abort();
    real(this, owner);
    writeLine(QStringLiteral("set %1 -> %2").arg(nameOf(this), nameOf(owner)));
    if (const QString circle = firstCircle(); !circle.isEmpty()) writeLine(QStringLiteral("circle %1").arg(circle));
}
