// What the impossible-shift and the reservation editor do with the stored
// rows of members they do not show, the same steps for both on the ward
// sample: an excluded member's rows stay, untold, and come back with him;
// the rows of an ID the roster no longer holds (a member deleted, the
// roster emptied) are told when the planner opens the editor, never when
// it is loaded unseen (the site), kept by キャンセル and by putting the
// member back, and removed by 保存, after which nothing is told.
#include "common/shift_colours.h"
#include "editors/conditions/impossible_shift_editor.h"
#include "editors/conditions/reservation_editor.h"
#include "model/lookups.h"
#include "model/shift_kinds.h"
#include "ward_sample.h"

namespace ros::test {
namespace {

template <class E>
struct EditorTraits;
template <>
struct EditorTraits<ImpossibleShiftEditor> {
    static QString table() { return QStringLiteral("T_Work_不可"); }
    // Flag input: no box for the sample's mixed masks.
    static void prepare()
    {
        Cn().execute(QStringLiteral("UPDATE \"T_設定値\" SET \"不可勤務入力方法\" = ?1"), {Value(fmethod::フラグ入力)});
    }
};
template <>
struct EditorTraits<ReservationEditor> {
    static QString table() { return QStringLiteral("T_Work_予約"); }
    static void prepare() { InstallShiftColours(); }
};

template <class E>
class MembersNotShown : public WardSampleFixture {
protected:
    using Traits = EditorTraits<E>;
    void SetUp() override
    {
        WardSampleFixture::SetUp();
        Traits::prepare();
    }
    void TearDown() override
    {
        SetShiftColourSource(nullptr);
        WardSampleFixture::TearDown();
    }
    qint64 count(const QString& where)
    {
        return Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2").arg(Traits::table(), where)).toInt64();
    }
    qint64 rowsOf(qint32 id) { return count(QStringLiteral("\"ID\" = %1").arg(id)); }
    // The member's row of a loaded editor as the planner sees it; empty
    // when the editor shows no row of his.
    static QString shown(const E& e, qint32 id)
    {
        const int m = MemberIndexOfId(id);
        if (m < 1 || m >= e.grid.Rows()) return QString();
        QStringList cells;
        for (int c = 1; c < e.grid.Cols(); ++c) cells << e.grid.TextMatrix(m, c);
        return cells.join(QLatin1Char('|'));
    }
    // Opened from the main window: the load, then what its door tells.
    static void open(E& e)
    {
        e.load();
        e.noMember.tell();
    }
    static void exclude(qint32 id, bool out)
    {
        Cn().execute(QStringLiteral("UPDATE \"T_名簿\" SET \"除外\" = ?1 WHERE \"ID\" = ?2"), {Value(out ? -1 : 0), Value(id)});
    }
    // As 名簿設定 deletes a member: his roster row and his stored rosters.
    static void remove(const QString& where)
    {
        Cn().execute(QStringLiteral("DELETE FROM \"T_勤務表\" WHERE %1").arg(where));
        Cn().execute(QStringLiteral("DELETE FROM \"T_名簿\" WHERE %1").arg(where));
    }
};

using Editors = ::testing::Types<ImpossibleShiftEditor, ReservationEditor>;
TYPED_TEST_SUITE(MembersNotShown, Editors);

// Excluded, opened twice (キャンセル, then 保存) and included again: his
// rows are as they were and no open told anything.
TYPED_TEST(MembersNotShown, AnExcludedMembersRowsStayUntoldAndComeBackWithHim)
{
    const qint32 id = 3001;
    QString before;
    {
        TypeParam e;
        e.load();
        before = this->shown(e, id);
    }
    const qint64 rows = this->rowsOf(id);
    ASSERT_GT(rows, 0);
    this->exclude(id, true);
    ScriptedUi ui;  // a box not expected fails the test
    for (const bool save : {false, true}) {
        TypeParam e;
        this->open(e);
        EXPECT_EQ(this->shown(e, id), QString());
        EXPECT_TRUE(e.noMember.empty());
        if (save) {
            e.grid.setTextMatrix(MemberIndexOfId(1001), 3, QString());
            ui.answerMsg(answer::Ok, QStringLiteral("保存完了"));
        }
        EXPECT_TRUE(e.cmd閉じる_Click(save ? 0 : 1));
    }
    EXPECT_EQ(this->rowsOf(id), rows);
    this->exclude(id, false);
    TypeParam e;
    this->open(e);
    EXPECT_EQ(this->shown(e, id), before);
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_EQ(ui.messages().size(), 1u) << "保存完了 alone";
}

TYPED_TEST(MembersNotShown, RowsOfAnIdTheRosterNoLongerHoldsAreToldAtTheOpenAndGoWithTheSave)
{
    const qint32 id = 3001;
    const qint64 rows = this->rowsOf(id);
    ASSERT_GT(rows, 0);
    const qint64 others = this->count(QStringLiteral("\"ID\" <> 3001"));
    TypeParam first;
    first.load();
    const QString before = this->shown(first, id);
    Cn().execute(QStringLiteral("CREATE TEMP TABLE kept AS SELECT * FROM \"T_名簿\" WHERE \"ID\" = 3001"));
    this->remove(QStringLiteral("\"ID\" = 3001"));
    ScriptedUi ui;
    const QString told = QStringLiteral("ID 3001：%1日分").arg(rows);
    {
        // Loaded unseen, as the site loads it: nothing told.
        TypeParam e;
        e.load();
        EXPECT_FALSE(e.noMember.empty());
        EXPECT_TRUE(ui.messages().empty());
        // Opened by the planner: told, and キャンセル keeps them.
        ui.answerMsg(answer::Ok, told);
        this->open(e);
        ASSERT_EQ(ui.messages().size(), 1u);
        const MsgBoxRequest& box = ui.messages().back();
        EXPECT_TRUE(box.prompt.contains(QStringLiteral("［保存］で閉じると、これらを削除します。"))) << box.prompt.toStdString();
        EXPECT_TRUE(box.prompt.contains(QStringLiteral("［キャンセル］"))) << box.prompt.toStdString();
        EXPECT_TRUE(e.cmd閉じる_Click(1));
        EXPECT_EQ(this->rowsOf(id), rows);
    }
    {
        // Put back under his ID: his rows with him, nothing told.
        Cn().execute(QStringLiteral("INSERT INTO \"T_名簿\" SELECT * FROM kept"));
        TypeParam e;
        this->open(e);
        EXPECT_EQ(this->shown(e, id), before);
        EXPECT_EQ(ui.messages().size(), 1u);
    }
    {
        // Deleted again: told again until 保存, which removes his rows
        // alone; the next open tells nothing.
        this->remove(QStringLiteral("\"ID\" = 3001"));
        TypeParam e;
        ui.answerMsg(answer::Ok, told);
        this->open(e);
        ui.answerMsg(answer::Ok, QStringLiteral("保存完了"));
        EXPECT_TRUE(e.cmd閉じる_Click(0));
        EXPECT_EQ(this->rowsOf(id), 0);
        EXPECT_EQ(this->count(QStringLiteral("\"ID\" <> 3001")), others);
        TypeParam again;
        this->open(again);
        EXPECT_TRUE(again.noMember.empty());
    }
    {
        // The roster emptied: every member's rows told, and gone with 保存
        // though the editor shows no member.
        this->remove(QStringLiteral("1"));
        TypeParam e;
        ui.answerMsg(answer::Ok, QStringLiteral("ID 3002："));
        this->open(e);
        EXPECT_EQ(e.grid.Rows(), 1);
        ui.answerMsg(answer::Ok, QStringLiteral("保存完了"));
        EXPECT_TRUE(e.cmd閉じる_Click(0));
        EXPECT_EQ(this->count(QStringLiteral("1")), 0);
        TypeParam again;
        this->open(again);
        EXPECT_TRUE(again.noMember.empty());
    }
    EXPECT_EQ(ui.pending(), 0u);
}

}  // namespace
}  // namespace ros::test
