// Bounds on the waits of the code under test that only an answer of the
// test, or a window it closes, ends: a test whose condition fails fails
// within a minute with what was waited for, never holds its binary until
// CTest's time runs out. No bound reads the real time: a window is waited
// for so long on the clock in use (the fake clock's turns), a question
// answered so many times.
#pragma once

#include <QHash>
#include <QString>

#include <QtGlobal>

namespace ros::test {

// The longest a window is waited for (ShowAndWait and its kin) on the fake
// clock: every turn of the wait moves it on 10 ms, and a test's window goes
// at the test's step within seconds of it.
inline constexpr qint64 kMostWindowWaitMs = 10LL * 60 * 1000;
// The same on the system clock, for a test without the fake one.
inline constexpr qint64 kMostRealWindowWaitMs = 50LL * 1000;

// The most times one answerer of questions (a test's UI seam) is asked the
// same question (the same kind, title and text): code that asks it again
// and again waits in a loop for an answer the test does not give.
inline constexpr int kMostSameQuestion = 5000;

class QuestionCount {
public:
    // One more time asked. At the kMostSameQuestion-th time the test
    // fails with the question, and the binary ends: the loop that asks it
    // would never end.
    void asked(const char* kind, const QString& title, const QString& text);

private:
    QHash<QString, int> counts_;
};

}  // namespace ros::test
