// A UI seam for tests that records every box as it shows (its title and
// its text, in order) and answers it by the test's rule: reply(), by
// default the box's default button. Input boxes are cancelled, a file or
// folder dialog is answered with `file`, a window's decision is empty. The
// same question asked over and over ends the test (QuestionCount).
#pragma once

#include "platform/ui/ui.h"
#include "support/bounded_waits.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace ros::test {

// The first of `wanted` that the box offers; its default button when it
// offers none of them.
inline int FirstOffered(const MsgBoxRequest& r, std::initializer_list<int> wanted)
{
    const QList<int> offered = answersOf(r.buttons & 0x0F);
    for (const int a : wanted)
        if (offered.contains(a)) return a;
    return defaultAnswer(r.buttons);
}

class RecordingUi : public Ui {
public:
    QStringList titles, prompts;  // of the boxes shown
    QString file;                 // the answer of a file or folder dialog

    // How many boxes of the title showed.
    int count(const QString& title) const { return static_cast<int>(titles.count(title)); }

    int msgBox(const MsgBoxRequest& r) final
    {
        titles << r.title;
        prompts << r.prompt;
        count_.asked("message box", r.title, r.prompt);
        return reply(r);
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
        return file;
    }
    Value decide(const QString& dialog, const Value&) override
    {
        count_.asked("decision", dialog, QString());
        return Value();
    }

protected:
    virtual int reply(const MsgBoxRequest& r) { return defaultAnswer(r.buttons); }

private:
    QuestionCount count_;
};

// 閉じる's 保存確認 answered はい, OK wherever a box offers it (the save's
// own questions, a window's キャンセル), the default button otherwise.
class ExitSaveUi final : public RecordingUi {
protected:
    int reply(const MsgBoxRequest& r) override
    {
        if (r.title == QStringLiteral("保存確認")) return answer::Yes;
        return FirstOffered(r, {answer::Ok});
    }
};

}  // namespace ros::test
