// Window capture and the picture files of the published pages: a captured
// window saved in each format reads back, unknown targets and unreadable
// sources write nothing.
#include "common/capture_ui.h"
#include "common/picture_files.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"
#include "support/utf8_text.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace ros::test {
namespace {

// A settings-like window: coloured areas, a label and a button.
std::unique_ptr<QWidget> sampleWindow()
{
    auto w = std::make_unique<QWidget>();
    w->resize(800, 600);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor(40, 120, 200));
    w->setPalette(pal);
    auto* layout = new QVBoxLayout(w.get());
    layout->addWidget(new QLabel(S("勤務種別の設定")));
    layout->addWidget(new QPushButton(S("閉じる")));
    return w;
}

using Pictures = StateFixture;

TEST_F(Pictures, CapturedWindowSavesInEveryFormatAndReadsBack)
{
    auto window = sampleWindow();
    window->show();
    QLabel picture;
    ASSERT_FALSE(CaptureWindow(window.get(), &picture));
    EXPECT_EQ(picture.size(), QSize(800, 600));
    const QImage shot = picture.pixmap().toImage();
    ASSERT_EQ(shot.size(), QSize(800, 600));
    const QString bmp = path(S("画面.bmp"));
    ASSERT_TRUE(shot.save(bmp, "BMP"));

    const QColor corner = shot.pixelColor(2, 2);
    for (const char* name : {"a.bmp", "b.PNG", "c.gif", "d.Jpg"}) {
        const QString target = path(S(name));
        ASSERT_TRUE(SaveImageAs(target, bmp)) << name;
        QImage back;
        ASSERT_TRUE(back.load(target)) << name;
        EXPECT_EQ(back.size(), QSize(800, 600)) << name;
        const QColor c = back.pixelColor(2, 2);
        EXPECT_NEAR(c.red(), corner.red(), 8) << name;
        EXPECT_NEAR(c.green(), corner.green(), 8) << name;
        EXPECT_NEAR(c.blue(), corner.blue(), 8) << name;
    }
    // The lossless formats keep every pixel.
    QImage png(path(S("b.PNG")));
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), shot.convertToFormat(QImage::Format_RGB32));
}

TEST_F(Pictures, GifOfManyColoursGetsAPaletteOf256)
{
    QImage ramp(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < ramp.height(); ++y)
        for (int x = 0; x < ramp.width(); ++x) ramp.setPixelColor(x, y, QColor(x % 256, y, (x * y) % 256));
    const QString src = path(S("ramp.png"));
    ASSERT_TRUE(ramp.save(src));
    ASSERT_TRUE(SaveImageAs(path(S("ramp.gif")), src));
    QImage back(path(S("ramp.gif")));
    ASSERT_EQ(back.size(), ramp.size());
    EXPECT_LE(back.colorCount(), 256);
    // Few colours stay exact.
    QImage flat(10, 10, QImage::Format_RGB32);
    flat.fill(QColor(1, 2, 3));
    flat.setPixelColor(5, 5, QColor(250, 251, 252));
    ASSERT_TRUE(flat.save(src));
    ASSERT_TRUE(SaveAsGif(path(S("flat.gif")), src, 0));
    QImage flatBack(path(S("flat.gif")));
    EXPECT_EQ(flatBack.pixelColor(0, 0), QColor(1, 2, 3));
    EXPECT_EQ(flatBack.pixelColor(5, 5), QColor(250, 251, 252));
}

TEST_F(Pictures, UnknownTargetOrUnreadableSourceGivesFalseAndNoFile)
{
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString src = path(S("src.bmp"));
    ASSERT_TRUE(img.save(src));
    QFile junk(path(S("junk.bmp")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture at all");
    junk.close();

    struct Case {
        const char* target;
        QString source;
    } cases[] = {
        {"x.jpeg", src}, {"x.tif", src},       {"x", src},           {"x.", src},
        {"y.png", path(S("junk.bmp"))},         {"y.gif", path(S("none.bmp"))},
        {"y.jpg", path(S("junk.bmp"))},         {"y.bmp", QString()},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(SaveImageAs(path(S(c.target)), c.source)) << c.target;
        EXPECT_FALSE(QFile::exists(path(S(c.target)))) << c.target;
    }
    // A target in a folder that does not exist.
    EXPECT_FALSE(SaveImageAs(path(S("no/such/z.png")), src));
    // An existing target is replaced only by a complete file.
    ASSERT_TRUE(SaveImageAs(path(S("keep.png")), src));
    const QByteArray before = [&] { QFile f(path(S("keep.png"))); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_FALSE(SaveAsPng(path(S("keep.png")), path(S("junk.bmp")), 0));
    QFile after(path(S("keep.png")));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST_F(Pictures, CaptureOfAHiddenWindowDrawsItAndBadInputIsReported)
{
    auto window = sampleWindow();  // never shown
    QLabel picture;
    ASSERT_FALSE(CaptureWindow(window.get(), &picture));
    const QImage shot = picture.pixmap().toImage();
    ASSERT_EQ(shot.size(), QSize(800, 600));
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(40, 120, 200));

    ScriptedUi ui;
    ui.answerMsg(answer::Ok, S("エラー発生！")).answerMsg(answer::Ok, S("エラー発生！"));
    EXPECT_TRUE(CaptureWindow(nullptr, &picture));
    EXPECT_TRUE(picture.pixmap().isNull());
    QWidget empty;
    empty.resize(0, 0);
    EXPECT_TRUE(CaptureWindow(&empty, &picture));
    EXPECT_TRUE(ui.messages().back().buttons & btn::SystemModal);
}

}  // namespace
}  // namespace ros::test
