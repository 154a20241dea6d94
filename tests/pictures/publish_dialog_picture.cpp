// The publishing dialog over the ward sample with a roster shown, and the
// first pictures of a site run (the roster sheet, a shift kind's sheet and
// the shift-kind window), written to <build>/screenshots/.
#include "common/window_place_ui.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "pictures/picture_path.h"
#include "reports/site_windows_ui.h"
#include "store/settings.h"

#include <QDir>
#include <QImage>
#include <QLabel>

namespace ros::test {
namespace {

class PublishPictures : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        startUp();
        強制情報更新(true);
        const xl::Range table = named("Time_Table");
        for (int r = 1; r <= gModel.Mem_Rows; ++r)
            for (int d = 1; d <= gModel.Day_Cnt; ++d)
                table.cell(r, d).setValue(Value(ShiftAbbrOrRest(ShiftNoAt((r + d) % (gModel.Type_Cnt + 1)))));
        強制情報更新(false);
        ASSERT_FALSE(OpenCn());
    }
};

TEST_F(PublishPictures, PublishingDialog)
{
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(tmp_.path()));
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_ITEM"), Value(QStringLiteral("11100001100")));
    frm公開用HTML作成 dlg;
    dlg.show();
    ASSERT_TRUE(dlg.grab().toImage().save(PicturePath(QStringLiteral("publishing_dialog.png"))));
}

// The site's pictures as the program publishes them: each window placed
// on a 1024 x 768 screen as it shows (the watch the program installs).
void PublishSitePictures(const QString& out, const QString& prefix)
{
    QDir().mkpath(out);
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(out));
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_ITEM"), Value(QStringLiteral("11000001100")));
    SetWindowAreaOverride(QRect(0, 0, 1024, 768));
    InstallWindowPlacement();
    QLabel picture;
    {
        QtSiteWindows windows(nullptr, &picture);
        CreateWebsite(windows);
    }
    RemoveWindowPlacement();
    SetWindowAreaOverride(QRect());
    const QDir root(QDir(out).filePath(QStringLiteral("ShiftHtml")));
    for (const auto& [gif, png] : {std::pair{"shift/shift_1.gif", "site_roster.png"},
                                   std::pair{"shift_betu/shift_1.gif", "site_by_shift.png"},
                                   std::pair{"shift_list/shift_1.gif", "site_shift_list.png"},
                                   std::pair{"shift_list/shift_2.gif", "site_shift_list_slash.png"},
                                   std::pair{"syubetu/shift_syubetu.gif", "site_shift_kinds.png"}}) {
        const QImage image(root.filePath(QString::fromUtf8(gif)));
        ASSERT_FALSE(image.isNull()) << gif;
        ASSERT_TRUE(image.save(PicturePath(prefix + QString::fromUtf8(png))));
    }
}

TEST_F(PublishPictures, SitePictures) { PublishSitePictures(path(QStringLiteral("site")), QString()); }

class ClinicPublishPictures : public PublishPictures {
protected:
    QString sampleFile() const override { return BuildAppDir(u"/rezevu/クリニック_10名.mdb"); }
};

TEST_F(ClinicPublishPictures, SitePictures) { PublishSitePictures(path(QStringLiteral("site")), QStringLiteral("clinic_")); }

}  // namespace
}  // namespace ros::test
