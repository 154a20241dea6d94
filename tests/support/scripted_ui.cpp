#include "support/scripted_ui.h"

#include <gtest/gtest.h>

namespace ros::test {

ScriptedUi::~ScriptedUi()
{
    EXPECT_TRUE(script_.empty()) << script_.size() << " scripted answer(s) never asked for";
}

ScriptedUi& ScriptedUi::answerMsg(int answer, const QString& contains)
{
    script_.push_back({Step::Kind::Msg, answer, contains, false, Value()});
    return *this;
}

ScriptedUi& ScriptedUi::answerInput(const QString& text, bool cancel)
{
    script_.push_back({Step::Kind::Input, 0, text, cancel, Value()});
    return *this;
}

ScriptedUi& ScriptedUi::answerFile(const QString& path, int chosenFilter)
{
    script_.push_back({Step::Kind::File, chosenFilter, path, false, Value()});
    return *this;
}

ScriptedUi& ScriptedUi::answerDecision(const QString& dialog, const Value& v)
{
    script_.push_back({Step::Kind::Decision, 0, dialog, false, v});
    return *this;
}

int ScriptedUi::msgBox(const MsgBoxRequest& r)
{
    messages_.push_back(r);
    count_.asked("message box", r.title, r.prompt);
    if (atMsg) atMsg(r);
    if (!script_.empty() && script_.front().kind == Step::Kind::Msg) {
        Step s = script_.front();
        script_.pop_front();
        if (!s.text.isEmpty()) {
            EXPECT_TRUE(r.prompt.contains(s.text) || r.title.contains(s.text))
                << "message box did not mention \"" << s.text.toStdString() << "\": ["
                << r.title.toStdString() << "] " << r.prompt.toStdString();
        }
        return s.answer;
    }
    if (!allowAny_)
        ADD_FAILURE() << "unexpected message box: [" << r.title.toStdString() << "] " << r.prompt.toStdString();
    return defaultAnswer(r.buttons);
}

QString ScriptedUi::inputBox(const InputBoxRequest& r, bool* cancelled)
{
    inputs_.push_back(r);
    count_.asked("input box", r.title, r.prompt);
    if (!script_.empty() && script_.front().kind == Step::Kind::Input) {
        Step s = script_.front();
        script_.pop_front();
        if (cancelled) *cancelled = s.cancel;
        return s.cancel ? QString() : s.text;
    }
    ADD_FAILURE() << "unexpected input box: " << r.prompt.toStdString();
    if (cancelled) *cancelled = true;
    return QString();
}

QString ScriptedUi::fileDialog(const FileDialogRequest& r)
{
    files_.push_back(r);
    count_.asked("file dialog", r.title, r.initialDir + u'\n' + r.fileName);
    if (!script_.empty() && script_.front().kind == Step::Kind::File) {
        Step s = script_.front();
        script_.pop_front();
        if (r.chosenFilter && s.answer > 0 && !s.text.isEmpty()) *r.chosenFilter = s.answer;
        return s.text;
    }
    ADD_FAILURE() << "unexpected file dialog: " << r.title.toStdString();
    return QString();
}

Value ScriptedUi::decide(const QString& dialog, const Value&)
{
    decisions_.push_back(dialog);
    count_.asked("decision", dialog, QString());
    if (!script_.empty() && script_.front().kind == Step::Kind::Decision && script_.front().text == dialog) {
        Step s = script_.front();
        script_.pop_front();
        return s.value;
    }
    ADD_FAILURE() << "unexpected decision of " << dialog.toStdString();
    return Value();
}

}  // namespace ros::test
