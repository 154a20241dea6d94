// The published pages in a real browser (headless chromium, installed by
// the test set-up): the CP932 pages decode to their Japanese text, a
// hostile member name stays text, the site script switches the picture,
// and the frame page renders.
#include "reports/site_generator.h"
#include "support/build_paths.h"
#include "support/busy_machine.h"

#include "model/ward_refresh.h"
#include "reports/site_pages.h"
#include "support/url_catcher.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

using namespace ros;
using namespace ros::test;

namespace {

// Pages only: the pictures are small files of their own.
class PagesOnly : public SiteWindows {
public:
    // The format is given outright because the path ends in .gif and Qt has no GIF writer, so a
    // save that went by the suffix would fail. Browsers go by the content of an image, so the PNG
    // bytes still load.
    Picture saveRangePicture(const xl::Range&, const QString& gifPath) override
    {
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        return img.save(gifPath, "PNG") ? Picture::Saved : Picture::SaveFailed;
    }
    void openTable(int) override {}
    // True at the first question, so the run never waits for an editor table to fill.
    bool tableFilled(int) override { return true; }
    GridData tableGrid(int) override { return GridData(1, 1); }
    void closeTable(int) override {}
    QString shiftKindsPage() override { return QStringLiteral("<html><head></head><body>早番</body></html>"); }
    void takeWindowPictures(int, const QString&) override {}
};

class SiteInBrowser : public WardRefreshFixture {
protected:
    // The skip returns before the base set-up, so no ward data is built without a browser.
    void SetUp() override
    {
        browser_ = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (browser_.isEmpty()) GTEST_SKIP() << "chromium is not installed (scripts/test installs it)";
        WardRefreshFixture::SetUp();
        // Markup, an ampersand, both quotes and a character outside CP932 in one name. It is
        // stored before startUp() and the refresh so that what they load already carries it.
        sql(QStringLiteral("UPDATE \"T_名簿\" SET \"氏名\" = ?1 WHERE \"ID\" = 2001"), {Value(QStringLiteral("<b>&\"'𠮷"))});
        startUp();
        強制情報更新(true);
        ASSERT_FALSE(OpenCn());
        // The page parts as the program folder holds them.
        gPaths.MyPath = BuildAppDir();
        // The folder must exist before the run: CreateWebsite refuses a missing one with a box and
        // draws nothing.
        out_ = path(QStringLiteral("web"));
        QDir().mkpath(out_);
        PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(out_));
        // One position per section, 1 for chosen: the first five of eleven. The tests below need
        // kojin_betu, hibetu_shift and shift_betu among them.
        PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_ITEM"), Value(QStringLiteral("11111000000")));
        PagesOnly site;
        CreateWebsite(site);
        root_ = QDir(out_).filePath(QStringLiteral("ShiftHtml"));
        // CreateWebsite returns no result, and a run that stops or fails writes no index.html, so
        // this file is the sign of a finished site.
        ASSERT_TRUE(QFile::exists(QDir(root_).filePath(QStringLiteral("index.html"))));
    }
    // chromium headless with the arguments; its standard output.
    QByteArray run(QStringList args)
    {
        // A profile of the test's own keeps chromium off the user's settings and away from an
        // instance already running. Each prepend goes to the front, so the caller's arguments, the
        // address last, stay at the end.
        args.prepend(QStringLiteral("--user-data-dir=") + path(QStringLiteral("profile")));
        args.prepend(QStringLiteral("--disable-gpu"));
        // Chromium refuses to start as root with its sandbox on.
        args.prepend(QStringLiteral("--no-sandbox"));
        args.prepend(QStringLiteral("--headless"));
        args.prepend(QStringLiteral("--allow-file-access-from-files"));
        QProcess p;
        p.start(browser_, args);
        // Also false when the process could not start. The second wait lets the killed process end
        // before p is destroyed; the failure is not fatal, so the caller still gets whatever was
        // printed.
        if (!p.waitForFinished(test::kHangMs)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "chromium did not finish";
        }
        return p.readAllStandardOutput();
    }
    QString url(const QString& rel) const { return QUrl::fromLocalFile(QDir(root_).filePath(rel)).toString(); }

    QString browser_, out_, root_;
    // A finished run asks for its frame page to be opened; the request ends here.
    UrlCatcher urls_;
};

TEST_F(SiteInBrowser, SectionPagesDecodeAndKeepTheNameAsText)
{
    // The dump is UTF-8 whatever the page's own encoding, so a match on Japanese text shows that
    // the browser decoded the CP932 bytes correctly.
    const QString dom = QString::fromUtf8(run({QStringLiteral("--dump-dom"), url(QStringLiteral("kojin_betu/index.html"))}));
    EXPECT_TRUE(dom.contains(QStringLiteral("<h2>個人別一覧</h2>"))) << dom.left(600).toStdString();
    // The name is the option's text: the browser escapes it again as it
    // dumps the text, and no <b> element was made of it.
    EXPECT_TRUE(dom.contains(QStringLiteral("2001 &lt;b&gt;&amp;\"'𠮷"))) << dom.toStdString();
    EXPECT_FALSE(dom.contains(QStringLiteral("<b>")));
    const QString days = QString::fromUtf8(run({QStringLiteral("--dump-dom"), url(QStringLiteral("hibetu_shift/index.html"))}));
    EXPECT_TRUE(days.contains(QStringLiteral("2027/01/01(金)")));
    EXPECT_TRUE(days.contains(QStringLiteral("height:324px;")));
}

TEST_F(SiteInBrowser, TheSiteScriptSwitchesThePicture)
{
    // The harness lies inside shift_betu so that ../html-parts and shift_1.gif resolve as they do
    // for that section's own page.
    const QString harness = QDir(root_).filePath(QStringLiteral("shift_betu/harness.html"));
    QFile f(harness);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The inline script stands last in the body because it needs the picture and the link to exist
    // already. replaceImg(3) should turn shift_1.gif into shift_3.gif, and the click should hide
    // the syubetu-img block.
    f.write("<!DOCTYPE html><html><head><script src='../html-parts/jquery.js'></script>"
            "<script src='../html-parts/js.js'></script></head><body>"
            "<img src='shift_1.gif' id='myImg'>"
            "<div id='syubetu-img'>x</div><div id='syubetu-link'><a href='javascript:void(0);'>k</a></div>"
            "<script>replaceImg(3); document.querySelector('#syubetu-link a').click();"
            "document.body.setAttribute('data-jquery', typeof jQuery);</script></body></html>");
    f.close();
    const QString dom = QString::fromUtf8(run({QStringLiteral("--dump-dom"), QUrl::fromLocalFile(harness).toString()}));
    EXPECT_TRUE(dom.contains(QStringLiteral("src=\"shift_3.gif\""))) << dom.toStdString();
    EXPECT_TRUE(dom.contains(QStringLiteral("id=\"syubetu-img\" style=\"display: none;\""))) << dom.toStdString();
    // The attribute is set last: an error thrown earlier in that script leaves it out, and a
    // jQuery that did not load makes it "undefined".
    EXPECT_TRUE(dom.contains(QStringLiteral("data-jquery=\"function\""))) << dom.toStdString();
}

TEST_F(SiteInBrowser, TheFramePageRenders)
{
    const QString shot = QDir(BuildBinaryDir()).filePath(QStringLiteral("screenshots/site_index.png"));
    QDir().mkpath(QFileInfo(shot).path());
    // The picture is kept in the build folder after the test, so one from an earlier run would
    // otherwise pass the checks even if chromium wrote nothing.
    QFile::remove(shot);
    run({QStringLiteral("--screenshot=") + shot, QStringLiteral("--window-size=1024,600"), url(QStringLiteral("index.html"))});
    const QImage image(shot);
    // Null when the file is missing or is no readable picture.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1024, 600));
}

}  // namespace
