// A UI seam for tests: every question is answered from a script given in
// advance, in order; a question the script does not expect fails the test
// (and is answered with the default button so the code under test goes on).
// The same question asked over and over ends the test (QuestionCount).
#pragma once

#include "platform/ui/ui.h"
#include "support/bounded_waits.h"
#include "support/printers.h"

#include <deque>
#include <functional>
#include <vector>

namespace ros::test {

class ScriptedUi final : public Ui {
public:
    ScriptedUi() : scope_(this) {}
    ~ScriptedUi() override;

    // Expect a message box and answer it; `contains`, when not empty, must
    // be part of its prompt or title.
    ScriptedUi& answerMsg(int answer, const QString& contains = QString());
    ScriptedUi& answerInput(const QString& text, bool cancel = false);
    // A file dialog's answer; chosenFilter (from 1), when given, is the
    // filter the user chose.
    ScriptedUi& answerFile(const QString& path, int chosenFilter = 0);
    ScriptedUi& answerDecision(const QString& dialog, const Value& v);
    // Let any number of message boxes through with their default answer.
    void allowAnyMsg(bool allow = true) { allowAny_ = allow; }
    // Run at every message box as it shows, before it is answered (what
    // is on the disk while it waits, say).
    std::function<void(const MsgBoxRequest&)> atMsg;

    int msgBox(const MsgBoxRequest& r) override;
    QString inputBox(const InputBoxRequest& r, bool* cancelled) override;
    QString fileDialog(const FileDialogRequest& r) override;
    Value decide(const QString& dialog, const Value& request) override;

    // Everything asked, in order.
    const std::vector<MsgBoxRequest>& messages() const { return messages_; }
    const std::vector<FileDialogRequest>& fileRequests() const { return files_; }
    const std::vector<InputBoxRequest>& inputRequests() const { return inputs_; }
    const std::vector<QString>& decisions() const { return decisions_; }
    // Expectations not used up.
    size_t pending() const { return script_.size(); }
    // Forget them (what a run that may end early was to be asked).
    void dropPending() { script_.clear(); }

private:
    struct Step {
        enum class Kind { Msg, Input, File, Decision } kind;
        int answer = 0;
        QString text;
        bool cancel = false;
        Value value;
    };
    ScopedUi scope_;
    std::deque<Step> script_;
    std::vector<MsgBoxRequest> messages_;
    std::vector<FileDialogRequest> files_;
    std::vector<InputBoxRequest> inputs_;
    std::vector<QString> decisions_;
    bool allowAny_ = false;
    QuestionCount count_;
};

// Whether a message box's prompt or title shown so far contains text.
inline bool ShownInABox(const ScriptedUi& ui, const QString& text)
{
    for (const MsgBoxRequest& m : ui.messages())
        if (m.prompt.contains(text) || m.title.contains(text)) return true;
    return false;
}

}  // namespace ros::test
