// The program folder and the shared folder as the bases of every path the
// program builds: empty, relative and file bases are refused with the
// project's error naming the cause; an absolute folder, even one not made
// yet, is taken.
#include "common/folders.h"

#include "common/state.h"
#include "platform/os/error.h"
#include "support/fixture.h"

#include <QDir>
#include <QFile>

using namespace ros;
using namespace ros::test;

namespace {

class FoldersTest : public StateFixture {};

TEST_F(FoldersTest, UnusableBasesAreRefusedWithTheirCause)
{
    QFile(path(QStringLiteral("plain.txt"))).open(QIODevice::WriteOnly);
    const struct {
        QString base;
        QString cause;
    } cases[] = {
        {QString(), QStringLiteral("空のパス")},
        {QStringLiteral("Shift"), QStringLiteral("相対パス")},
        {QStringLiteral("./Shift/../Shift"), QStringLiteral("相対パス")},
        {path(QStringLiteral("plain.txt")), QStringLiteral("ファイル")},
    };
    for (const auto& c : cases) {
        gPaths.MyPath = c.base;
        gPaths.SharePath = c.base;
        for (const auto& [what, build] : {std::pair{QStringLiteral("プログラムのフォルダ"), &InProgramFolder},
                                          std::pair{QStringLiteral("共有フォルダ"), &InShareFolder}}) {
            try {
                (void)build(QStringLiteral("Conf.txt"));
                ADD_FAILURE() << "accepted " << c.base.toStdString();
            } catch (const RosError& e) {
                EXPECT_EQ(e.number(), err::PathNotFound);
                EXPECT_TRUE(e.description().contains(what)) << e.text().toStdString();
                EXPECT_TRUE(e.description().contains(c.cause)) << e.text().toStdString();
            }
        }
    }
}

TEST_F(FoldersTest, AnAbsoluteFolderIsTakenEvenBeforeItExists)
{
    gPaths.SharePath = path(QStringLiteral("not-yet"));
    EXPECT_EQ(InShareFolder(QStringLiteral("DbPass")), path(QStringLiteral("not-yet/DbPass")));
    EXPECT_EQ(InShareFolder(QString()), path(QStringLiteral("not-yet")));
    EXPECT_EQ(InProgramFolder(QStringLiteral("log")), path(QStringLiteral("log")));
}

}  // namespace
