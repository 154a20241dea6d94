/*
 * Runs DspLog on files planted in the log folder and checks the message box it raises. A test
 * queues the expected answer on a ScriptedUi before the call, then looks at the recorded requests
 * or at the trace that DspLog leaves in log.txt. The cases run from a readable UTF-8 log through
 * missing, binary and Shift-JIS ones to files that cannot be read whole.
 */
#include "common/state.h"
#include "store/log_viewer.h"
#include "common/logs.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"
#include "support/unreadable_files.h"

#include <QDir>
#include <QFile>

namespace ros::test {
namespace {

class LogViewerTest : public StateFixture {
protected:
    LogViewerTest() { ResetLogState(); }
    // A failed open ends only this helper: ASSERT_TRUE marks the test as failed and returns, and
    // the caller carries on.
    void write(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(LogFolder());
        QFile f(QDir(LogFolder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Gives an empty string when log.txt cannot be opened, so a missing trace fails the contains
    // checks.
    QString logText()
    {
        QFile f(QDir(LogFolder()).filePath(QStringLiteral("log.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(LogViewerTest, ShowsTheLogAsPlainTextInTheMessageBox)
{
    write(QStringLiteral("log_result.txt"), QStringLiteral("結果一行目\r\n二行目\r\n").toUtf8());
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("結果一行目"));
    DspLog(QStringLiteral("log_result.txt"));
    const MsgBoxRequest& r = ui.messages().at(0);
    EXPECT_EQ(r.mode, 1);
    EXPECT_EQ(r.width, 450);
    EXPECT_EQ(r.height, 400);
    EXPECT_EQ(r.waitMs, 0);
    EXPECT_TRUE(r.title.endsWith(QStringLiteral("log/log_result.txt")));
    const QString trace = logText();
    EXPECT_TRUE(trace.contains(QStringLiteral("Start DspLog ★----------------------- log_result.txt")));
    EXPECT_TRUE(trace.contains(QStringLiteral("Dt = MyFileRead(log)")));
    EXPECT_TRUE(trace.contains(QStringLiteral("End DspLog")));
}

TEST_F(LogViewerTest, MissingOrUnreadableFilesAreReportedClearly)
{
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral(" は存在しません！"));
    DspLog(QStringLiteral("log_warning.txt"));
    EXPECT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(logText().contains(QStringLiteral("MsgBox log &   ' は存在し")));

    // The length is passed because the data ends in three NUL bytes, which a plain C string would
    // lose: 8 + 3 = 11.
    write(QStringLiteral("log_binary.txt"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11));
    ui.answerMsg(answer::Ok, QStringLiteral("を表示できません"));
    DspLog(QStringLiteral("log_binary.txt"));

    // An older Shift-JIS log reads as text.
    write(QStringLiteral("log_old.txt"), QByteArray("\x93\xfa\x8b\xce", 4));  // 日勤
    ui.answerMsg(answer::Ok, QStringLiteral("日勤"));
    DspLog(QStringLiteral("log_old.txt"));
}

// Only a regular file within the cap of the files read whole is shown: a
// pipe under the log's name is never waited on, a huge log never read, and
// the message says which instead of calling either missing.
TEST_F(LogViewerTest, ALogThatCannotBeReadWholeIsToldUnread)
{
    QDir().mkpath(LogFolder());
    const QString log = QDir(LogFolder()).filePath(QStringLiteral("log_result.txt"));
    for (const UnreadableFile& c : kUnreadableFiles) {
        SCOPED_TRACE(c.name);
        QFile::remove(log);
        c.plant(log);
        // An ASSERT inside plant returns from plant alone, so the loop has to check for it before
        // calling DspLog.
        if (HasFatalFailure()) return;
        ScriptedUi ui;
        ui.answerMsg(answer::Ok, QStringLiteral(" を表示できません（") + QString::fromUtf8(c.why));
        DspLog(QStringLiteral("log_result.txt"));
        EXPECT_EQ(ui.messages().size(), 1u);
    }
}

}  // namespace
}  // namespace ros::test
