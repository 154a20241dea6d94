// A load of the month on the ward's sheet, whole or not at all: a reader
// that fails inside a load that a caller began puts the month back for
// that caller, also when a caller between them went past the failure; the
// sheet a nested reader rewrites is kept from before its first write; the
// month is part-read only while a load lives.
#include "model/month_load.h"
#include "model/ward_refresh.h"
#include "model/workbook/prev_period.h"
#include "support/faulty_vfs.h"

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

}  // namespace
