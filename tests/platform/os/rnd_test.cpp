// The generator gives the runtime's own numbers: a program that starts
// without seeding draws 0.7055475, 0.533424, 0.5795186, …, and Rnd(-1)
// is 0.224007, as every copy of the runtime does.
#include "platform/os/rnd.h"

#include <gtest/gtest.h>

namespace ros {
namespace {

TEST(VbRandomTest, KnownNumbersOfTheRuntime)
{
    VbRandom r;
    for (float expected : {0.7055475f, 0.533424f, 0.5795186f, 0.2895625f, 0.301948f}) EXPECT_FLOAT_EQ(r.rnd(), expected);
    EXPECT_FLOAT_EQ(r.rnd(0), 0.301948f);  // 0 repeats the last number
    EXPECT_FLOAT_EQ(r.rnd(-1), 0.224007f);
    EXPECT_FLOAT_EQ(r.rnd(5), 0.03584582f);  // any positive argument: the next one
    // A negative argument restarts its series wherever the generator stood.
    VbRandom other;
    other.randomize(12345.0);
    other.rnd();
    EXPECT_FLOAT_EQ(other.rnd(-1), 0.224007f);
    r.reset();
    EXPECT_FLOAT_EQ(r.rnd(), 0.7055475f);
}

}  // namespace
}  // namespace ros
