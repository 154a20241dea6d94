// The random series of the runs: a negative 乱数系列 is a fixed series, the
// same on every machine and in every version, so a run can be repeated
// exactly; its numbers are pinned here.
#include "common/random_series.h"
#include "common/state.h"
#include "support/fixture.h"

#include <algorithm>
#include <vector>

namespace ros::test {
namespace {

using RandomSeriesTest = StateFixture;

TEST_F(RandomSeriesTest, NegativeSeriesGiveTheirKnownNumbers)
{
    struct Case {
        qint32 series;
        float first[5];
    };
    // Seeding with Rnd(series) takes the series' first number; the draws
    // are the numbers after it.
    const Case cases[] = {
        {-1, {0.03584582f, 0.08635235f, 0.1642639f, 0.1797358f, 0.5732005f}},
        {-5, {0.2874333f, 0.8604596f, 0.8178332f, 0.6038546f, 0.2088641f}},
        {-3, {0.9124333f, 0.9854596f, 0.4428332f, 0.7288546f, 0.8338641f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.series);
        gRun.乱数系列 = c.series;
        RandomizeSeries();
        for (float expected : c.first) EXPECT_FLOAT_EQ(MyRnd(gRun.乱数系列), expected);
    }
    // The same series twice gives the same numbers, whatever came between.
    gRun.乱数系列 = -1;
    RandomizeSeries();
    MyRnd(7);
    RandomizeSeries();
    EXPECT_FLOAT_EQ(MyRnd(gRun.乱数系列), 0.03584582f);
}

TEST_F(RandomSeriesTest, APermutationOfAFixedSeriesIsPinnedToo)
{
    gRun.乱数系列 = -1;
    RandomizeSeries();
    std::vector<qint16> v;
    RandomPermutation16(v, 6);
    ASSERT_EQ(v.size(), 7u);
    std::vector<qint16> sorted(v.begin() + 1, v.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<qint16>{1, 2, 3, 4, 5, 6}));
    // Two draws per exchange, a then b: 12 exchanges for 6 elements.
    EXPECT_EQ(v, (std::vector<qint16>{0, 1, 6, 4, 5, 2, 3}));
}

}  // namespace
}  // namespace ros::test
