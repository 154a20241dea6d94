// The optimiser window's progress for the passes run on the loaded model: it
// shows the pass's messages in the window and on the status bar of the sheet.
#include "sheet_runs/progress.h"

#include "engine/pass_progress.h"
#include "engine/run_progress.h"
#include "engine/run_progress_views.h"

#include "model/workbook/workbook_bridge.h"
#include "sheet_runs/host.h"

namespace ros {

namespace {
class OptimiseWindowProgress final : public PassProgress {
public:
    void message(const QString& text) override
    {
        if (OptimiseView* v = installedOptimiseView()) v->setMessage(text);
        SetStatusBar(text);
    }
    void range(int min, int max) override
    {
        min_ = min;
        max_ = max;
        if (OptimiseView* v = installedOptimiseView()) v->setProgress(max - min, 0);
    }
    void value(int v) override
    {
        if (OptimiseView* view = installedOptimiseView()) view->setProgress(max_ - min_, v - min_);
        optimisePanel().poll();
    }
    void show() override
    {
        if (!optimisePanel().loaded()) optimisePanel().load(sheetRunHost());
    }
    void hide() override { optimisePanel().unload(); }

private:
    int min_ = 0, max_ = 0;
};
}  // namespace

ProcessingPanel& processingPanel()
{
    static ProcessingPanel p;
    return p;
}

OptimisePanel& optimisePanel()
{
    static OptimisePanel p;
    return p;
}

PassProgress& runPassProgress()
{
    static OptimiseWindowProgress p;
    return p;
}

}  // namespace ros
