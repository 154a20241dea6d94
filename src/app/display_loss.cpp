/*
 * Hooks Qt's message handler while a watch lives; file-level pointers hand its predicate and the
 * earlier handler to the plain callback function.
 */
#include "app/display_loss.h"

#include "app/shutdown.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

namespace ros {

namespace {

QtMessageHandler g_displayWatchPrevious = nullptr;
const std::function<bool()>* g_displayLost = nullptr;

void watchDisplayMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (g_displayWatchPrevious) g_displayWatchPrevious(type, context, text);
    const QCoreApplication* app = QCoreApplication::instance();
    // Qt calls the handler on whichever thread logs, so messages from other threads stop here.
    if (!app || QThread::currentThread() != app->thread() || !g_displayLost || !*g_displayLost) return;
    if ((*g_displayLost)()) EndOnLostDisplay();
}

}  // namespace

DisplayLossWatch::DisplayLossWatch(std::function<bool()> displayLost)
    : previous_(nullptr), displayLost_(std::move(displayLost))
{
    Q_ASSERT(!g_displayLost);
    // Points into the watch itself, so the member must outlive the installed handler.
    g_displayLost = &displayLost_;
    previous_ = qInstallMessageHandler(watchDisplayMessages);
    g_displayWatchPrevious = previous_;
}

DisplayLossWatch::~DisplayLossWatch()
{
    // Unhooked first, so later messages bypass the callback before its pointers are cleared.
    qInstallMessageHandler(previous_);
    g_displayWatchPrevious = nullptr;
    g_displayLost = nullptr;
}

}  // namespace ros
