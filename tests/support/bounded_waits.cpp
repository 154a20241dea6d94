/*
 * Keeps one tally per question, keyed by kind, title and text, and ends the test binary when a
 * tally reaches the limit.
 */
#include "support/bounded_waits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace ros::test {

void QuestionCount::asked(const char* kind, const QString& title, const QString& text)
{
    const QString key = QString::fromUtf8(kind) + u'\n' + title + u'\n' + text;
    if (++counts_[key] < kMostSameQuestion) return;
    ADD_FAILURE() << "the same " << kind << " was asked " << kMostSameQuestion
                  << " times: the code waits in a loop for another answer than the test gives. [" << title.toStdString()
                  << "] " << text.left(2000).toStdString();
    // _Exit flushes no stdio buffers, so the failure text could be lost without this.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

}  // namespace ros::test
