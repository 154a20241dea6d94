// The site run on the ward sample with the windows faked: the file tree,
// the root pages, a section page and the print page against golden CP932
// files, the stop and error endings, the roster sheet shown again at every
// ending, and the refusals that keep the run from deleting anything but its
// own ShiftHtml folder.
#include "reports/site_generator.h"

#include "common/files.h"
#include "common/logs.h"
#include "model/ward_refresh.h"
#include "platform/os/encoding.h"
#include "reports/site_pages.h"
#include "reports/fake_site.h"
#include "support/url_catcher.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>

// The placing's renames on demand, for the whole test binary: while
// gSiteRoot names a folder, the exchange of two folders in one step is
// unsupported (as on a file system without it), and a rename into that
// folder of anything but a site set aside ("…-前回") fails as on a failing
// disk. Otherwise each call is the system's own.
namespace {
const char* gSiteRoot = nullptr;
bool placingRefused(const char* to, const char* from)
{
    if (!gSiteRoot || std::strcmp(to, gSiteRoot) != 0) return false;
    const char* aside = "-前回";
    const size_t n = std::strlen(from), m = std::strlen(aside);
    return n < m || std::strcmp(from + n - m, aside) != 0;
}
}  // namespace

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept
{
    if (gSiteRoot && (flags & RENAME_EXCHANGE) != 0) {
        errno = EINVAL;
        return -1;
    }
    if (gSiteRoot && fromDir == AT_FDCWD && toDir == AT_FDCWD && placingRefused(to, from)) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    if (placingRefused(to, from)) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0u));
}

using namespace ros;
using namespace ros::test;

namespace {

class SiteRunTest : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        sql(QStringLiteral("UPDATE \"T_名簿\" SET \"氏名\" = ?1 WHERE \"ID\" = 2001"), {Value(QStringLiteral("<b>&\"'𠮷"))});
        out_ = path(QStringLiteral("公開"));
        QDir().mkpath(out_);
        // The program folder's parts of the pages, as the build ships them.
        ASSERT_EQ(CopyFolderIfExists(BuildAppDir(u"/parts/html-parts"), partsFolder()), 0);
        startUp();
        強制情報更新(true);
        ASSERT_FALSE(OpenCn());
    }
    void choose(const QString& item, const QString& folder)
    {
        PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_ITEM"), Value(item));
        PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(folder));
    }
    QString root() const { return QDir(out_).filePath(QStringLiteral("ShiftHtml")); }
    // A site made before, of the top pages alone: its files.
    QStringList siteMadeBefore()
    {
        choose(QStringLiteral("10000000000"), out_);
        FakeSite first;
        CreateWebsite(first);
        return tree();
    }
    static QString partsFolder() { return QDir(gPaths.MyPath).filePath(QStringLiteral("parts/html-parts")); }
    QStringList tree() const
    {
        QStringList files;
        QDirIterator it(root(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) files << QDir(root()).relativeFilePath(it.next());
        files.sort();
        return files;
    }
    static QByteArray bytes(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    // What the run told the user, for failure messages.
    std::string said() const
    {
        QString t;
        for (const MsgBoxRequest& m : ui_.messages()) t += m.title + QLatin1Char('|') + m.prompt + QLatin1Char('\n');
        return t.toStdString();
    }

    QString out_;
    UrlCatcher urls_;
};

TEST_F(SiteRunTest, FullRunWritesTheTreeAndPagesAsTheGoldenFiles)
{
    choose(QStringLiteral("11111111111"), out_);
    FakeSite site;
    CreateWebsite(site);

    // Pictures: 1 roster, 8 kinds, 2 lists, 31 days twice, 30 members.
    ASSERT_EQ(site.pictures, 1 + 8 + 2 + 31 + 31 + 30) << said();
    EXPECT_EQ(site.blocks.front(), QStringLiteral("人員配置表!A3:EW228"));
    EXPECT_EQ(site.blocks[9], QStringLiteral("シフト一覧!C4:AH19"));
    EXPECT_EQ(site.blocks.back(), QStringLiteral("個人別!B3:I40"));
    EXPECT_EQ(site.opened, (std::vector<int>{0, 1}));
    EXPECT_EQ(site.closed, (std::vector<int>{0, 1}));

    const QStringList files = tree();
    for (const char* f : {"index.html", "top.html", "bottom.html", "shift/index.html", "shift/shift_1.gif",
                          "shift_betu/shift_8.gif", "shift_list/shift_2.gif", "hibetu_shift/shift_31.gif",
                          "jikantai_betu/index.html", "kojin_betu/shift_30.gif", "kojin_betu/print.html",
                          "fuka/index.html", "yoyaku/index.html", "syubetu/shifts.html", "syubetu/index.html",
                          "syubetu/shift_seigenu.gif", "yoin/shift_yoin-kobetu.gif", "setting/shift_customize.gif",
                          "setting/index.html"})
        EXPECT_TRUE(files.contains(QString::fromUtf8(f))) << f;
    EXPECT_FALSE(files.contains(QStringLiteral("shift_betu/shift_9.gif")));

    const QString golden = dataPath(QStringLiteral("site/"));
    EXPECT_EQ(bytes(QDir(root()).filePath(QStringLiteral("index.html"))), bytes(golden + QStringLiteral("index.html")));
    EXPECT_EQ(bytes(QDir(root()).filePath(QStringLiteral("top.html"))), bytes(golden + QStringLiteral("top.html")));
    EXPECT_EQ(bytes(QDir(root()).filePath(QStringLiteral("hibetu_shift/index.html"))),
              bytes(golden + QStringLiteral("hibetu_shift_index.html")));
    EXPECT_EQ(bytes(QDir(root()).filePath(QStringLiteral("kojin_betu/print.html"))), bytes(golden + QStringLiteral("print.html")));
    // The start page: its time stamp and elapsed text are those of the fake clock.
    QByteArray start = bytes(QDir(root()).filePath(QStringLiteral("bottom.html")));
    const QRegularExpression stamp(QStringLiteral("   (\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d)作成"));
    const QString startText = enc::fromCp932(start);
    ASSERT_TRUE(stamp.match(startText).hasMatch());
    QString normalised = startText;
    normalised.replace(stamp.match(startText).captured(1), QStringLiteral("@NOW@"));
    normalised.replace(QRegularExpression(QStringLiteral("作成時間：\\d+分\\d+秒")), QStringLiteral("@ELAPSED@"));
    // the version as the title and the log header name it
    EXPECT_TRUE(startText.contains(QStringLiteral("ロスタリオ 　") + MyVersion() + QStringLiteral("<br>")));
    EXPECT_TRUE(MyVersion().startsWith(QStringLiteral("Ver")));
    normalised.replace(MyVersion(), QStringLiteral("@VERSION@"));
    EXPECT_EQ(enc::toCp932(normalised), bytes(golden + QStringLiteral("bottom.html")));

    // A hostile member name stays text in the tables.
    const QString fuka = enc::fromCp932(bytes(QDir(root()).filePath(QStringLiteral("fuka/index.html"))));
    EXPECT_TRUE(fuka.contains(QStringLiteral("  <td>&lt;b&gt;&amp;&quot;&#39;&#x20BB7;</td>")));
    EXPECT_TRUE(fuka.contains(QStringLiteral("height:324px;")));
    const QString kojin = enc::fromCp932(bytes(QDir(root()).filePath(QStringLiteral("kojin_betu/index.html"))));
    EXPECT_TRUE(kojin.contains(QStringLiteral("<OPTION value=5>2001 &lt;b&gt;&amp;&quot;&#39;&#x20BB7;</OPTION>")));
    // shifts.html declares its character set.
    EXPECT_TRUE(QString::fromLatin1(bytes(QDir(root()).filePath(QStringLiteral("syubetu/shifts.html")))).contains(QStringLiteral("charset=Shift_JIS")));

    // The browser is asked to open the frame page; the closing box tells the size.
    ASSERT_EQ(urls_.urls.size(), 1);
    EXPECT_EQ(urls_.urls[0].toLocalFile(), QDir(root()).filePath(QStringLiteral("index.html")));
    ASSERT_FALSE(ui_.messages().empty());
    const MsgBoxRequest& last = ui_.messages().back();
    EXPECT_TRUE(last.prompt.startsWith(QStringLiteral("作成時間：")));
    EXPECT_TRUE(last.prompt.contains(QStringLiteral("\r\n合計ファイルサイズ：")));
    EXPECT_TRUE(last.prompt.endsWith(QStringLiteral(" バイト")));
}

// The program folder without the pages' parts: the site is made, and its
// closing box says that the parts were not copied and where they belong.
TEST_F(SiteRunTest, AMissingPartsFolderIsToldInTheClosingBox)
{
    choose(QStringLiteral("10000000000"), out_);
    {
        FakeSite site;
        CreateWebsite(site);
    }
    ASSERT_FALSE(ui_.messages().empty());
    EXPECT_FALSE(ui_.messages().back().prompt.contains(QStringLiteral("部品"))) << said();
    EXPECT_TRUE(tree().contains(QStringLiteral("html-parts/style.css")));
    ASSERT_TRUE(QDir(partsFolder()).removeRecursively());
    FakeSite site;
    CreateWebsite(site);
    const MsgBoxRequest& last = ui_.messages().back();
    EXPECT_TRUE(last.prompt.startsWith(QStringLiteral("作成時間："))) << said();
    EXPECT_TRUE(last.prompt.contains(QStringLiteral(" バイト\r\n\r\nただし、公開用HTMLの部品（スタイルシートとスクリプト）のフォルダがないため、")))
        << said();
    EXPECT_TRUE(last.prompt.contains(QDir::toNativeSeparators(partsFolder()))) << said();
    EXPECT_TRUE(tree().contains(QStringLiteral("top.html")));
    EXPECT_FALSE(tree().contains(QStringLiteral("html-parts/style.css")));
}

TEST_F(SiteRunTest, NothingChosenLeavesAnEmptyRootAndNoBox)
{
    QDir().mkpath(QDir(root()).filePath(QStringLiteral("old")));
    QFile f(QDir(root()).filePath(QStringLiteral("old/user.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    choose(QStringLiteral("000"), out_);
    FakeSite site;
    CreateWebsite(site);
    EXPECT_TRUE(QFileInfo(root()).isDir());
    EXPECT_TRUE(tree().isEmpty());
    EXPECT_TRUE(ui_.messages().empty());
    EXPECT_TRUE(urls_.urls.isEmpty());
}

TEST_F(SiteRunTest, StopInTheFifthStageKeepsItsPicturesAndWritesNoRootPages)
{
    choose(QStringLiteral("11111111111"), out_);
    FakeSite site;
    site.stopAfter = 1 + 8 + 2 + 31 + 5;
    CreateWebsite(site);
    const QStringList files = tree();
    EXPECT_TRUE(files.contains(QStringLiteral("jikantai_betu/shift_5.gif")));
    EXPECT_FALSE(files.contains(QStringLiteral("jikantai_betu/shift_6.gif")));
    EXPECT_FALSE(files.contains(QStringLiteral("jikantai_betu/index.html")));
    EXPECT_TRUE(files.contains(QStringLiteral("hibetu_shift/index.html")));
    for (const char* f : {"index.html", "top.html", "bottom.html", "kojin_betu/print.html"})
        EXPECT_FALSE(files.contains(QString::fromUtf8(f))) << f;
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages()[0].prompt, QStringLiteral("キャンセルされました！"));
    EXPECT_EQ(ui_.messages()[0].title, QStringLiteral("処理中止"));
    EXPECT_TRUE(urls_.urls.isEmpty());
}

TEST_F(SiteRunTest, AnEditorThatNeverFillsItsGridEndsTheRunAfterTenSeconds)
{
    choose(QStringLiteral("00000100000"), out_);
    FakeSite site;
    site.neverFilled = true;
    const qint64 before = clock_.msecs();
    CreateWebsite(site);
    EXPECT_GE(clock_.msecs() - before, kSiteTableWaitMs);
    EXPECT_LT(clock_.msecs() - before, kSiteTableWaitMs + 1000);
    EXPECT_EQ(site.closed, std::vector<int>{0});
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages()[0].title, QStringLiteral("エラー発生！"));
    EXPECT_FALSE(QFile::exists(QDir(root()).filePath(QStringLiteral("fuka/index.html"))));
    EXPECT_FALSE(QFile::exists(QDir(root()).filePath(QStringLiteral("index.html"))));
}

// Every ending of a run that drew a work sheet on the roster window shows
// the roster sheet there again: finished; stopped among the pictures or in
// the window stages; failed with the run's own error, a library's, or one
// the run does not catch. The boxes keep their place: the finished run's
// box shows over the roster, the stop and error boxes over the sheet the
// run left, which the roster replaces once they are answered.
TEST_F(SiteRunTest, EveryEndingShowsTheRosterSheetAgain)
{
    struct Uncaught {};
    const QString daySheet = QStringLiteral("日別シフト");
    const struct {
        const char* name;
        const char* item;
        std::function<void(FakeSite&)> arrange;
        const char* box;     // part of the ending's box; none when the error leaves the run
        const char* behind;  // the sheet shown while the box waits
    } rows[] = {
        {"finished", "00100000000", [](FakeSite&) {}, "合計ファイルサイズ：", "人員配置表"},
        {"stopped among the pictures", "00100000000", [](FakeSite& s) { s.stopAfter = 5; }, "キャンセルされました！",
         "日別シフト"},
        {"stopped in the window stages", "00100000100",
         [](FakeSite& s) { s.atWindow = [](int) { gFlags.StopFlag = true; }; }, "キャンセルされました！", "日別シフト"},
        {"failed: an editor never fills its table", "00100100000", [](FakeSite& s) { s.neverFilled = true; },
         "エラー発生！", "日別シフト"},
        {"failed: a picture throws", "00100000000",
         [](FakeSite& s) {
             s.atPicture = [](int n) {
                 if (n == 5) throw std::runtime_error("out of memory");
             };
         },
         "エラー発生！", "日別シフト"},
        {"failed: an error the run does not catch", "00100000000",
         [](FakeSite& s) {
             s.atPicture = [](int n) {
                 if (n == 5) throw Uncaught{};
             };
         },
         nullptr, nullptr},
    };
    ui_.allowAnyMsg(false);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        xlBook->activate(RosterSheet());
        choose(QString::fromUtf8(row.item), out_);
        FakeSite site;
        row.arrange(site);
        QString drawn, behind;
        site.atPicture = [&drawn, arranged = site.atPicture](int n) {
            drawn = xlBook->activeSheet().name();
            if (arranged) arranged(n);
        };
        ui_.atMsg = [&behind](const MsgBoxRequest&) { behind = xlBook->activeSheet().name(); };
        const size_t before = ui_.messages().size();
        if (row.box) ui_.answerMsg(answer::Ok, QString::fromUtf8(row.box));
        bool escaped = false;
        try {
            CreateWebsite(site);
        } catch (const Uncaught&) {
            escaped = true;
        }
        ui_.atMsg = nullptr;
        EXPECT_EQ(drawn, daySheet) << "the run drew no work sheet";
        EXPECT_EQ(escaped, row.box == nullptr);
        EXPECT_EQ(ui_.messages().size(), before + (row.box ? 1 : 0)) << said();
        EXPECT_EQ(behind, row.behind ? QString::fromUtf8(row.behind) : QString());
        EXPECT_EQ(xlBook->activeSheet().name(), RosterSheetName());
    }
}

// A file or folder of the site that cannot be made (a full disk, a file in
// a folder's place) ends the run at once with one box naming it (as it
// would stand under ShiftHtml), never one box per page or picture after
// it; the site made before stays as it was, no half-made one is left, the
// roster sheet is shown again.
TEST_F(SiteRunTest, AFailingFolderOrPageIsToldOnceWithItsPath)
{
    // The folder the run writes the site into, from where its first
    // picture went (<folder>/shift/shift_1.gif).
    const auto runFolder = [](const FakeSite& s) { return QFileInfo(QFileInfo(s.lastGif).absolutePath()).absolutePath(); };
    const struct {
        const char* name;
        std::function<void(const QString& folder)> atFirstPicture;
        const char* failed;  // the path the box names, under ShiftHtml
        const char* error;
        int pictures = 1;  // the pictures tried, the failed one included
    } cases[] = {
        {"the folder gone, a file in its place: every page and folder after it fails",
         [](const QString& folder) {
             QDir(folder).removeRecursively();
             QFile f(folder);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         "shift/index.html", "76 パスが見つかりません。"},
        {"a file in the place of a later section's folder",
         [](const QString& folder) {
             QFile f(QDir(folder).filePath(QStringLiteral("shift_betu")));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         "shift_betu", "58 既に同名のファイルが存在しています。"},
        {"a folder in the place of a page",
         [](const QString& folder) { ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("shift/index.html"))); },
         "shift/index.html", "75 パス名が無効です。"},
        {"a folder in the place of a picture",
         [](const QString& folder) { ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("shift_betu/shift_1.gif"))); },
         "shift_betu/shift_1.gif", "75 パス名が無効です。", 2},
    };
    // The site made before.
    const QStringList made = siteMadeBefore();
    ASSERT_TRUE(made.contains(QStringLiteral("top.html")));
    const QStringList beside = QDir(out_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    ui_.allowAnyMsg(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        choose(QStringLiteral("11111111111"), out_);
        const size_t before = ui_.messages().size();
        ui_.answerMsg(answer::Ok, QStringLiteral("エラー発生！"));
        FakeSite site;
        site.atPicture = [&](int n) {
            if (n == 1) c.atFirstPicture(runFolder(site));
        };
        CreateWebsite(site);
        EXPECT_EQ(site.pictures, c.pictures) << "nothing after the failure";
        ASSERT_EQ(ui_.messages().size(), before + 1) << said();
        const MsgBoxRequest& box = ui_.messages().back();
        EXPECT_EQ(box.title, QStringLiteral("エラー発生！"));
        EXPECT_TRUE(box.prompt.startsWith(QString::fromUtf8(c.error) + QLatin1Char(' ') +
                                          QDir::toNativeSeparators(QDir(root()).filePath(QString::fromUtf8(c.failed))) +
                                          QStringLiteral("\r\n\r\n公開用HTMLは作成されていません。前回作成したHTML")))
            << said();
        EXPECT_EQ(xlBook->activeSheet().name(), RosterSheetName());
        EXPECT_EQ(tree(), made) << "the site made before, as it was";
        EXPECT_EQ(QDir(out_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), beside)
            << "no half-made site beside it";
    }
}

// A box of an editor window loaded for the site that tells a failure (the
// critical icon) ends the run as a failure naming the section, though the
// window went on; any other box of theirs is told with the finished run.
TEST_F(SiteRunTest, AWindowsFailureBoxFailsTheRunItsNoticeDoesNot)
{
    choose(QStringLiteral("10000000000"), out_);
    {
        FakeSite first;
        CreateWebsite(first);
    }
    const QStringList made = tree();
    ASSERT_TRUE(made.contains(QStringLiteral("top.html")));
    const struct {
        const char* name;
        int icon;
        bool fails;
    } cases[] = {
        {"a failure", btn::Critical, true},
        {"a warning", btn::Exclamation, false},
        {"a notice", btn::OkOnly, false},
    };
    ui_.allowAnyMsg(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        choose(QStringLiteral("10000000001"), out_);
        FakeSite site;
        site.atWindow = [&c](int) { MsgBox(QStringLiteral("設定を読み込めませんでした。"), btn::OkOnly | c.icon, QStringLiteral("窓")); };
        const size_t before = ui_.messages().size();
        ui_.answerMsg(answer::Ok, c.fails ? QStringLiteral("エラー発生！") : QStringLiteral("合計ファイルサイズ："));
        CreateWebsite(site);
        ASSERT_EQ(ui_.messages().size(), before + 1) << said();
        const MsgBoxRequest& box = ui_.messages().back();
        EXPECT_TRUE(box.prompt.contains(QStringLiteral("窓: 設定を読み込めませんでした。"))) << said();
        if (c.fails) {
            EXPECT_EQ(box.title, QStringLiteral("エラー発生！"));
            EXPECT_TRUE(box.prompt.startsWith(QStringLiteral("-1 「各種設定値」の画面がエラーを知らせました。"))) << said();
            EXPECT_FALSE(box.prompt.contains(QStringLiteral("合計ファイルサイズ")));
            EXPECT_FALSE(box.prompt.contains(QStringLiteral("［作成開始］")));
            EXPECT_TRUE(box.prompt.contains(QStringLiteral("ファイル → 公開用HTML生成 をもう一度実行して下さい。")));
            EXPECT_EQ(tree(), made) << "the site made before, as it was";
        } else {
            EXPECT_TRUE(box.prompt.contains(QStringLiteral("【画面読込時のお知らせ】"))) << said();
            EXPECT_TRUE(tree().contains(QStringLiteral("setting/index.html")));
        }
    }
}

// What runs of this computer that were cut off left beside ShiftHtml: a
// staging folder whose process no longer runs (named as now, or as before
// the names held the computer) is removed by the next run; a site set
// aside is put back when no site stands in its place (cut off between the
// two renames of the placing), else removed. The folders of a running
// process and of another computer are left alone, whether the run then
// finishes or fails.
TEST_F(SiteRunTest, WhatADeadRunLeftIsClearedALiveOnesIsLeft)
{
    // A process number no process has (beyond the largest the system
    // gives), and one that runs (the process that started the tests).
    QFile maxFile(QStringLiteral("/proc/sys/kernel/pid_max"));
    ASSERT_TRUE(maxFile.open(QIODevice::ReadOnly));
    const qint64 dead = maxFile.readAll().trimmed().toLongLong() + 1;
    ASSERT_GT(dead, 1);
    const qint64 live = ::getppid();
    const QString host = QSysInfo::machineHostName();
    const auto stageName = [](const QString& h, qint64 pid, int n) {
        return QStringLiteral(".ShiftHtml-作成中-") + (h.isEmpty() ? QString() : h + u'-') + QString::number(pid) + u'-' +
               QString::number(n);
    };
    const auto plant = [this](const QString& name, const QByteArray& marker) {
        ASSERT_TRUE(QDir(out_).mkpath(name + QStringLiteral("/shift")));
        QFile f(QDir(out_).filePath(name + QStringLiteral("/shift/shift_1.gif")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(marker);
    };
    const QStringList kept = {stageName(host, live, 0), stageName(QStringLiteral("another-pc"), dead, 0)};
    const QStringList cleared = {stageName(host, dead, 0), stageName(QString(), dead, 3),
                                 stageName(host, dead, 1) + QStringLiteral("-前回")};
    const auto beside = [this] {
        QStringList names = QDir(out_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        names.removeAll(QStringLiteral("ShiftHtml"));
        return names;
    };
    QStringList keptSorted = kept;
    keptSorted.sort();
    choose(QStringLiteral("10000000000"), out_);
    {
        FakeSite first;
        CreateWebsite(first);
    }
    ASSERT_TRUE(tree().contains(QStringLiteral("top.html")));
    ui_.allowAnyMsg(false);
    {
        SCOPED_TRACE("a run that finishes");
        for (const QString& n : kept + cleared) plant(n, "left");
        ui_.answerMsg(answer::Ok, QStringLiteral("合計ファイルサイズ："));
        FakeSite site;
        CreateWebsite(site);
        EXPECT_EQ(beside(), keptSorted);
        EXPECT_EQ(bytes(QDir(root()).filePath(QStringLiteral("shift/shift_1.gif"))), QByteArray("GIF89a"));
    }
    {
        SCOPED_TRACE("cut off between the two renames, then a run that fails");
        // The site made before set aside, the new one staged, no ShiftHtml.
        const QString aside = stageName(host, dead, 0) + QStringLiteral("-前回");
        ASSERT_TRUE(QDir().rename(root(), QDir(out_).filePath(aside)));
        const QStringList before = [&] {
            QStringList files;
            QDirIterator it(QDir(out_).filePath(aside), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext()) files << QDir(QDir(out_).filePath(aside)).relativeFilePath(it.next());
            files.sort();
            return files;
        }();
        ASSERT_FALSE(before.isEmpty());
        plant(stageName(host, dead, 0), "new");
        choose(QStringLiteral("00000100000"), out_);
        ui_.answerMsg(answer::Ok, QStringLiteral("エラー発生！"));
        FakeSite site;
        site.neverFilled = true;
        CreateWebsite(site);
        EXPECT_EQ(tree(), before) << "the site made before, back in its place";
        EXPECT_EQ(beside(), keptSorted);
        EXPECT_TRUE(ui_.messages().back().prompt.contains(QStringLiteral("前回作成したHTML"))) << said();
    }
}

// Where the system cannot exchange the site before and the new one in one
// step, the site before is set aside and the new one renamed into its
// place: when that rename fails, the site before is put back in its place
// (nothing left aside), and the box says that it is there.
TEST_F(SiteRunTest, AFailedPlacingPutsTheSiteBeforeBackInItsPlace)
{
    const QStringList before = siteMadeBefore();
    ASSERT_TRUE(before.contains(QStringLiteral("top.html")));
    const QByteArray top = bytes(QDir(root()).filePath(QStringLiteral("top.html")));
    const QByteArray rootName = QFile::encodeName(root());
    gSiteRoot = rootName.constData();
    {
        FakeSite site;
        CreateWebsite(site);
    }
    gSiteRoot = nullptr;
    EXPECT_EQ(tree(), before) << "the site made before, back in its place";
    EXPECT_EQ(bytes(QDir(root()).filePath(QStringLiteral("top.html"))), top);
    for (const QString& n : QDir(out_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        EXPECT_FALSE(n.endsWith(QStringLiteral("-前回"))) << n.toStdString() << " left aside";
    ASSERT_FALSE(ui_.messages().empty());
    EXPECT_TRUE(ui_.messages().back().prompt.contains(QStringLiteral("前回作成したHTML"))) << said();
}

TEST_F(SiteRunTest, OnlyAnAbsoluteExistingFolderIsPublishedInto)
{
    // A file beside the output folder that a careless delete would take.
    const QString keep = path(QStringLiteral("keep.txt"));
    QFile k(keep);
    ASSERT_TRUE(k.open(QIODevice::WriteOnly));
    k.close();
    for (const QString& bad : {QString(), QStringLiteral("   "), QStringLiteral("relative/folder"), path(QStringLiteral("missing"))}) {
        choose(QStringLiteral("11111111111"), bad);
        FakeSite site;
        const size_t before = ui_.messages().size();
        CreateWebsite(site);
        EXPECT_EQ(site.pictures, 0) << bad.toStdString();
        ASSERT_EQ(ui_.messages().size(), before + 1) << bad.toStdString();
        EXPECT_TRUE(ui_.messages().back().prompt.startsWith(QStringLiteral("HTMLの保存先フォルダがありません。")));
    }
    EXPECT_TRUE(QFile::exists(keep));
}

TEST_F(SiteRunTest, ALinkNamedShiftHtmlIsRemovedAsALink)
{
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    QFile precious(QDir(elsewhere).filePath(QStringLiteral("precious.txt")));
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.close();
    ASSERT_TRUE(QFile::link(elsewhere, root()));
    choose(QStringLiteral("00000000000"), out_);
    FakeSite site;
    CreateWebsite(site);
    EXPECT_TRUE(QFile::exists(QDir(elsewhere).filePath(QStringLiteral("precious.txt"))));
    EXPECT_FALSE(QFileInfo(root()).isSymLink());
    EXPECT_TRUE(QFileInfo(root()).isDir());
}

// Every file under a folder (links listed, never followed), with its bytes.
std::map<QString, QByteArray> filesUnder(const QString& folder, const QString& skip = QString())
{
    std::map<QString, QByteArray> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString rel = QDir(folder).relativeFilePath(f);
        if (!skip.isEmpty() && (rel == skip || rel.startsWith(skip + u'/'))) continue;
        const QFileInfo fi(f);
        QFile file(f);
        out[rel] = fi.isSymLink() ? ("link " + fi.symLinkTarget().toUtf8())
                   : fi.isDir()   ? QByteArray("dir")
                   : file.open(QIODevice::ReadOnly) ? file.readAll()
                                                    : QByteArray("(unreadable)");
    }
    return out;
}

// Hostile names and odd output folders: names with a script, quotes and
// characters outside CP932 stay text in every page; ShiftHtml as a file or
// as a link to a folder elsewhere is replaced by a folder of its own, and
// an output folder that is itself a link is published into; nothing beside
// ShiftHtml nor in the folder a link names is written or deleted.
TEST_F(SiteRunTest, HostileNamesAndOddOutputFoldersTouchNothingOutsideShiftHtml)
{
    sql(QStringLiteral("UPDATE \"T_名簿\" SET \"氏名\" = ?1 WHERE \"ID\" = 2002"),
        {Value(QStringLiteral("<script>alert(\"x\")</script>𩸽"))});
    sql(QStringLiteral("UPDATE \"T_グループ\" SET \"グループ名\" = ?1"), {Value(QStringLiteral("'\"><script>𠮷"))});
    強制情報更新(true);
    ASSERT_FALSE(OpenCn());
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    QDir().mkpath(QDir(elsewhere).filePath(QStringLiteral("sub")));
    for (const QString& f : {QStringLiteral("precious.txt"), QStringLiteral("sub/index.html")}) {
        QFile file(QDir(elsewhere).filePath(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    enum class Root { Folder, File, LinkElsewhere, OutputIsLink };
    const struct {
        const char* name;
        Root root;
    } cases[] = {
        {"ShiftHtml a folder", Root::Folder},
        {"ShiftHtml a file", Root::File},
        {"ShiftHtml a link to a folder elsewhere", Root::LinkElsewhere},
        {"the output folder a link", Root::OutputIsLink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString parent = path(QStringLiteral("out_%1").arg(static_cast<int>(c.root)));
        QDir().mkpath(parent);
        // Markers beside ShiftHtml: a file, a folder with a page, a file
        // named like a page of the site.
        QDir().mkpath(QDir(parent).filePath(QStringLiteral("ShiftHtml_old")));
        for (const QString& f : {QStringLiteral("marker.txt"), QStringLiteral("index.html"), QStringLiteral("ShiftHtml_old/index.html")}) {
            QFile file(QDir(parent).filePath(f));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("marker");
        }
        QString output = parent;
        const QString shiftHtml = QDir(parent).filePath(QStringLiteral("ShiftHtml"));
        switch (c.root) {
        case Root::Folder: QDir().mkpath(QDir(shiftHtml).filePath(QStringLiteral("old"))); break;
        case Root::File: {
            QFile file(shiftHtml);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("a file");
            break;
        }
        case Root::LinkElsewhere: ASSERT_TRUE(QFile::link(elsewhere, shiftHtml)); break;
        case Root::OutputIsLink:
            output = path(QStringLiteral("link_to_out"));
            ASSERT_TRUE(QFile::link(parent, output));
            break;
        }
        const auto besideBefore = filesUnder(parent, QStringLiteral("ShiftHtml"));
        const auto elsewhereBefore = filesUnder(elsewhere);
        choose(QStringLiteral("11111111111"), output);
        FakeSite site;
        CreateWebsite(site);
        EXPECT_EQ(site.pictures, 1 + 8 + 2 + 31 + 31 + 30) << said();
        EXPECT_TRUE(QFileInfo(shiftHtml).isDir());
        EXPECT_FALSE(QFileInfo(shiftHtml).isSymLink());
        EXPECT_EQ(filesUnder(parent, QStringLiteral("ShiftHtml")), besideBefore);
        EXPECT_EQ(filesUnder(elsewhere), elsewhereBefore);
        // The names are text on every page that shows them.
        for (const QString& page : {QStringLiteral("kojin_betu/index.html"), QStringLiteral("kojin_betu/print.html"),
                                    QStringLiteral("fuka/index.html"), QStringLiteral("yoyaku/index.html")}) {
            const QString text = enc::fromCp932(bytes(QDir(shiftHtml).filePath(page)));
            EXPECT_FALSE(text.contains(QStringLiteral("<script>"))) << page.toStdString();
        }
        const QString kojin = enc::fromCp932(bytes(QDir(shiftHtml).filePath(QStringLiteral("kojin_betu/index.html"))));
        EXPECT_TRUE(kojin.contains(QStringLiteral("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&#x29E3D;"))) << kojin.toStdString();
    }
}

TEST_F(SiteRunTest, AFolderWithoutWriteRightsIsToldNotCrashedOn)
{
    // No one may create a folder in /proc, whatever the user's rights.
    choose(QStringLiteral("11111111111"), QStringLiteral("/proc"));
    FakeSite site;
    CreateWebsite(site);
    EXPECT_EQ(site.pictures, 0);
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_TRUE(ui_.messages().back().prompt.startsWith(QStringLiteral("HTMLの保存先フォルダに書き込めません。")));
}

TEST(SiteSelection, ShortSelectionsCountMissingPositionsAsNotChosen)
{
    EXPECT_EQ(SiteSelection(QString()), QStringLiteral("00000000000"));
    EXPECT_EQ(SiteSelection(QStringLiteral("1")), QStringLiteral("10000000000"));
    EXPECT_EQ(SiteSelection(QStringLiteral("111111111111111")), QStringLiteral("11111111111"));
    EXPECT_EQ(PublishSelectionAtLoad(QString()), QStringLiteral("11100000100"));
}

}  // namespace

namespace {

TEST(PublishFolder, OnlyAnExistingFolderIsUsable)
{
    QTemporaryDir dir;
    EXPECT_TRUE(PublishFolderUsable(dir.path()));
    EXPECT_TRUE(PublishFolderUsable(QLatin1Char('"') + dir.path() + QLatin1Char('"')));
    EXPECT_FALSE(PublishFolderUsable(QString()));
    EXPECT_FALSE(PublishFolderUsable(dir.filePath(QStringLiteral("missing"))));
    EXPECT_EQ(PublishFolderAtLoad(dir.path()), dir.path());
}

// A fresh account: the shared folder (home's Public) does not exist yet.
// It is made for the site; where a file stands in its place, or no file
// can be made, the dialog is told why and nothing is written.
class FreshHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldHome_ = qgetenv("HOME");
        oldConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", QDir(home_.path()).filePath(QStringLiteral(".config")).toUtf8());
    }
    void TearDown() override
    {
        qputenv("HOME", oldHome_);
        if (oldConfig_.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
        else qputenv("XDG_CONFIG_HOME", oldConfig_);
    }
    QString publicFolder() const { return QDir(home_.path()).filePath(QStringLiteral("Public")); }
    QTemporaryDir home_;
    QByteArray oldHome_, oldConfig_;
};

TEST_F(FreshHome, TheMissingSharedFolderIsMadeAndOffered)
{
    ASSERT_EQ(GetFolderPath(csidl::CommonDocuments), publicFolder());
    ASSERT_FALSE(QFileInfo::exists(publicFolder()));
    EXPECT_EQ(PublishFolderAtLoad(QString()), publicFolder());
    EXPECT_TRUE(QFileInfo(publicFolder()).isDir());
    EXPECT_EQ(PublishFolderProblem(publicFolder()), QString());
    EXPECT_EQ(SpecialFolderName(publicFolder()), QStringLiteral("共有ドキュメント"));
    // A stored folder that has gone falls back to it.
    EXPECT_EQ(PublishFolderAtLoad(QDir(home_.path()).filePath(QStringLiteral("gone"))), publicFolder());
}

TEST_F(FreshHome, AFileInThePlaceOfTheFolderOrNoRightsAreToldAndLeftAlone)
{
    QFile file(publicFolder());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
    file.close();
    EXPECT_EQ(PublishFolderAtLoad(QString()), publicFolder());
    EXPECT_TRUE(QFileInfo(publicFolder()).isFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep"));
    const struct {
        QString folder;
        const char* problem;
    } cases[] = {
        {publicFolder(), "HTMLの保存先がフォルダではなくファイルです。"},
        {QStringLiteral("/proc"), "HTMLの保存先フォルダに書き込めません。"},
        {QDir(home_.path()).filePath(QStringLiteral("gone")), "HTMLの保存先フォルダがありません"},
        {QStringLiteral("  "), "HTMLの保存先フォルダが決まっていません。"},
    };
    for (const auto& c : cases) {
        const QString problem = PublishFolderProblem(c.folder);
        EXPECT_TRUE(problem.startsWith(QString::fromUtf8(c.problem))) << qPrintable(c.folder) << qPrintable(problem);
        EXPECT_TRUE(problem.endsWith(QStringLiteral("「変更」で保存先のフォルダを選んで下さい。")));
        EXPECT_FALSE(PublishFolderUsable(c.folder));
    }
    // the probe leaves nothing behind in a folder that can be written
    EXPECT_EQ(PublishFolderProblem(home_.path()), QString());
    EXPECT_TRUE(QDir(home_.path()).entryList({QStringLiteral(".rostario-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

}  // namespace
