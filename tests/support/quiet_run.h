// The quiet surroundings of a creation or optimiser run in a test: a UI
// that answers No to Yes/No questions and the default button otherwise,
// recording what it was asked (the same question over and over ends the
// test: QuestionCount); a processing window that draws nothing; and
// notice windows that only record their texts.
#pragma once

#include "common/logs.h"
#include "common/notices.h"
#include "engine/run_progress.h"
#include "platform/ui/ui.h"
#include "support/bounded_waits.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRect>
#include <QSize>
#include <QStringList>

namespace ros::test {

// A log file of the log folder as the run wrote it (the system encoding);
// "" when missing.
inline QString ReadLogText(const QString& fileName)
{
    QFile f(QDir(LogFolder()).filePath(fileName));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLocal8Bit(f.readAll());
}

class QuietRunUi final : public Ui {
public:
    QStringList titles, prompts;  // of the boxes shown
    bool asked(const QString& title) const { return titles.contains(title); }
    int msgBox(const MsgBoxRequest& r) override
    {
        titles << r.title;
        prompts << r.prompt;
        count_.asked("message box", r.title, r.prompt);
        const int set = r.buttons & 7;
        return set == btn::YesNo || set == btn::YesNoCancel ? answer::No : defaultAnswer(r.buttons);
    }
    QString inputBox(const InputBoxRequest& r, bool* cancelled) override
    {
        count_.asked("input box", r.title, r.prompt);
        *cancelled = true;
        return QString();
    }
    QString fileDialog(const FileDialogRequest& r) override
    {
        count_.asked("file dialog", r.title, r.initialDir + u'\n' + r.fileName);
        return QString();
    }
    Value decide(const QString& dialog, const Value&) override
    {
        count_.asked("decision", dialog, QString());
        return Value();
    }

private:
    QuestionCount count_;
};

class QuietView final : public ProcessingView {
public:
    void showWindow() override {}
    void hideWindow() override {}
    void unloadWindow() override {}
    void setTrialText(const QString&) override {}
    void setBar(int, int) override {}
    void setNote(const QString&, bool) override {}
    void setRemaining(const QString&) override {}
    void setStopEnabled(bool) override {}
};

class QuietNotices final : public NoticeWindows {
public:
    QStringList texts;  // of the notices shown
    // The texts of the notice windows still up (none once each is closed).
    QStringList up() const { return upTexts.values(); }
    void show(NoticeForm f, const QString& msg, qint32, qint32, int, int) override
    {
        if (!msg.isEmpty()) texts << msg;
        upTexts[static_cast<int>(f)] = msg;
    }
    void unload(NoticeForm f) override { upTexts.remove(static_cast<int>(f)); }
    bool isLoaded(NoticeForm) const override { return false; }
    QRect geometryTwips(NoticeForm) const override { return QRect(0, 0, 3000, 600); }
    void moveTo(NoticeForm, int, int) override {}
    QSize screenTwips() const override { return QSize(28800, 16200); }
    void setBootProgress(const QString&) override {}

private:
    QHash<int, QString> upTexts;
};

// A run's windows answered by the test for as long as this lives: its
// questions (ui), the processing view and the notice windows.
class RunWindowsInstalled {
public:
    RunWindowsInstalled(Ui* ui, ProcessingView* view, NoticeWindows* notices) : ui_(ui)
    {
        setProcessingView(view);
        setNoticeWindows(notices);
    }
    ~RunWindowsInstalled()
    {
        setNoticeWindows(nullptr);
        setProcessingView(nullptr);
    }
    RunWindowsInstalled(const RunWindowsInstalled&) = delete;
    RunWindowsInstalled& operator=(const RunWindowsInstalled&) = delete;

private:
    ScopedUi ui_;
};

}  // namespace ros::test
