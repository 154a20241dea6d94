// A load of the month on the ward's sheet, whole or not at all: a reader
// that fails inside a load that a caller began puts the month back for
// that caller, also when a caller between them went past the failure; the
// sheet a nested reader rewrites is kept from before its first write; the
// month is part-read only while a load lives.
#include "model/month_load.h"
#include "model/ward_refresh.h"
#include "model/workbook/prev_period.h"
#include "support/faulty_vfs.h"

#include <QRegularExpression>

using namespace ros;
using namespace ros::test;

namespace {

class MonthLoadTest : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (HasFatalFailure()) return;
        startUp();
        強制情報更新(true);
        ASSERT_FALSE(MonthPartRead());
        members_ = gModel.Mem_Rows;
        sheet_ = Snapshot(*xlSheet, members_);
    }
    int members_ = 0;
    QString sheet_;
};

TEST_F(MonthLoadTest, ANestedFailureThatACallerWentPastFailsTheOutermostAndPutsEverythingBack)
{
    const QDate start = gModel.基準開始日付;
    gApp.ShiftUnsaved = true;
    {
        MonthLoad outer;
        EXPECT_TRUE(MonthPartRead());
        try {
            // A reader that rewrites the sheet and fails half-way.
            MonthLoad inner(MonthLoad::Workbook::Kept);
            NamedRange(QStringLiteral("List_要員配置表")).cell(1, 1).setValue(Value(999999));
            gModel.Mem_Rows = 0;
            gApp.ShiftUnsaved = false;
            throw RosError(err::ApplicationDefined, QStringLiteral("half-way"));
        } catch (const RosError&) {
            // a caller that goes on
        }
        EXPECT_THROW(outer.done(), RosError);
    }
    EXPECT_EQ(gModel.Mem_Rows, members_);
    EXPECT_EQ(gModel.基準開始日付, start);
    EXPECT_TRUE(gApp.ShiftUnsaved);
    EXPECT_EQ(Snapshot(*xlSheet, members_), sheet_);
    EXPECT_FALSE(MonthPartRead());
    EXPECT_TRUE(FailedLoadUntold());
    ForgetFailedLoad();
}

TEST_F(MonthLoadTest, AWholeLoadKeepsWhatItReadAndAFaultItWentPastIsRaised)
{
    {
        MonthLoad load;
        gModel.Mem_Rows = members_ - 1;
        load.done();
    }
    EXPECT_EQ(gModel.Mem_Rows, members_ - 1);
    EXPECT_FALSE(MonthPartRead());
    EXPECT_FALSE(FailedLoadUntold());
    gModel.Mem_Rows = members_;

    // The past totals read on a disk that fails at once: the failing read
    // shows no box, the load raises it, and the block, the model and the
    // mark are as before.
    const size_t boxes = ui_.messages().size();
    {
        ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Unreadable);
        CloseAllCn();
        EXPECT_THROW(過去結果読込(true), RosError);
        EXPECT_GT(disk.faults(), 0);
        disk.setMode(ScopedDiskFault::Mode::Free);
    }
    EXPECT_EQ(ui_.messages().size(), boxes) << ui_.messages().back().prompt.toStdString();
    EXPECT_EQ(Snapshot(*xlSheet, members_), sheet_);
    EXPECT_EQ(gModel.Mem_Rows, members_);
    EXPECT_FALSE(MonthPartRead());
    ASSERT_NE(FailedLoadFault(), nullptr);
    ForgetFailedLoad();
}

// The past results read with the disk failing after each of their reads,
// also where a reader goes past the failure (its sums read as none): the
// blocks of the sheet they fill (the past totals, the previous period's
// days and month) are never written from a failed read.
TEST_F(MonthLoadTest, ThePastResultsAreNotWrittenAfterAFailedRead)
{
    const auto pastBlocks = [] {
        QStringList cells;
        for (const char* name : {"過去計", "先月_日", "先月_月"}) {
            const Array2<Value> b = NamedRange(QString::fromUtf8(name)).values();
            for (int r = 1; r <= b.rowUpper(); ++r)
                for (int c = 1; c <= b.colUpper(); ++c) cells << b(r, c).debugText();
        }
        return cells;
    };
    const QStringList past = pastBlocks();
    ASSERT_FALSE(past.filter(QRegularExpression(QStringLiteral("[1-9]"))).isEmpty()) << "the ward's past totals shown";
    constexpr int kSound = 1 << 28;
    int total = 0;
    {
        ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Unreadable);
        disk.setReadsLeft(kSound);
        CloseAllCn();
        過去結果読込(true);
        total = kSound - disk.readsLeft();
    }
    ASSERT_EQ(pastBlocks(), past);
    ASSERT_GT(total, 0);
    for (int reads = 0; reads < total; ++reads) {
        SCOPED_TRACE("the reads failing after the first " + std::to_string(reads) + " of " + std::to_string(total));
        {
            ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Unreadable);
            disk.setReadsLeft(reads);
            CloseAllCn();
            EXPECT_THROW(過去結果読込(true), RosError);
            disk.setMode(ScopedDiskFault::Mode::Free);
        }
        CloseAllCn();
        ForgetFailedLoad();
        EXPECT_EQ(pastBlocks(), past);
        EXPECT_EQ(Snapshot(*xlSheet, members_), sheet_);
        if (HasFailure()) break;
    }
}

}  // namespace
