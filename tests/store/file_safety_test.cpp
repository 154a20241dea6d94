// Files of the shared and the sample folder that others must not reach:
// the password file is its owner's alone, and a link that leads out of the
// sample folder is never taken for a sample.
#include "store/password_change.h"
#include "store/password_file.h"
#include "store/sample_chooser.h"

#include "db_fixture.h"
#include "support/scripted_ui.h"

#include <QCryptographicHash>
#include <QFile>

#include <sys/stat.h>

using namespace ros;

namespace {

// The permission bits of a file as the file system holds them.
int modeOf(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// A umask that hides nothing, so that a mode comes from the program alone.
class OpenUmask {
public:
    OpenUmask() : old_(::umask(0)) {}
    ~OpenUmask() { ::umask(old_); }

private:
    mode_t old_;
};

QByteArray digest(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

}  // namespace

class FileSafetyTest : public test::DbFixture {
protected:
    QString sample(const QString& name) const { return path(QStringLiteral("rezevu/") + name); }
};

TEST_F(FileSafetyTest, DbPassIsTheOwnersAloneWhenMadeRewrittenOrChanged)
{
    OpenUmask umask;
    const QString file = DbPassFile();
    struct Step {
        const char* what;
        std::function<void()> run;
        QString password;
    } steps[] = {
        {"made by the start (no file)", [&] { QFile::remove(file); GetDbPassword(file); }, DefaultDbPassword()},
        {"rewritten", [] { SaveDbPassword(QStringLiteral("二番目")); }, QStringLiteral("二番目")},
        {"rewritten over a file others could read",
         [&] {
             QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
             ASSERT_EQ(modeOf(file), 0644);
             SaveDbPassword(QStringLiteral("三番目"));
         },
         QStringLiteral("三番目")},
        {"changed with the databases",
         [] {
             gPaths.Db_Password = QStringLiteral("pw");
             SaveDbPassword(QStringLiteral("pw"));
             QFile::setPermissions(DbPassFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
             const PasswordChangeResult r = ChangeDatabasePassword(QStringLiteral("pw"), QStringLiteral("新しい鍵"));
             EXPECT_EQ(r.changed, QStringList{BaseDbFile()});
         },
         QStringLiteral("新しい鍵")},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.run();
        EXPECT_EQ(modeOf(file), 0600);
        EXPECT_EQ(GetDbPassword(file), s.password);
    }
}

TEST_F(FileSafetyTest, OnlyWhatCanBeOpenedAsASampleIsListedOrRekeyed)
{
    QDir().mkpath(path(QStringLiteral("rezevu")));
    makeDb(sample(QStringLiteral("ward.mde")), QStringLiteral("CREATE TABLE t(a);"));
    makeDb(sample(QStringLiteral("病棟..mdb")), QStringLiteral("CREATE TABLE t(a);"));
    makeDb(sample(QStringLiteral("tab\t.mde")), QStringLiteral("CREATE TABLE t(a);"));
    makeDb(path(QStringLiteral("outside.mde")), QStringLiteral("CREATE TABLE t(a);"));
    ASSERT_TRUE(QFile::link(QStringLiteral("ward.mde"), sample(QStringLiteral("alias.mde"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("outside.mde")), sample(QStringLiteral("out.mde"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("../Shift/App_Data/shift_db.mde"), sample(QStringLiteral("base.mde"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("nowhere.mde"), sample(QStringLiteral("dangling.mde"))));

    const QStringList inside{QStringLiteral("alias.mde"), QStringLiteral("ward.mde"), QStringLiteral("病棟..mdb")};
    EXPECT_EQ(ListSampleFiles(path(QStringLiteral("rezevu"))), inside);
    test::ScriptedUi ui;
    SampleChooser chooser;
    chooser.load();
    EXPECT_EQ(chooser.names(), inside);

    // A password change rekeys the base database and the samples inside the
    // folder; the file outside, behind its link, keeps its key and bytes.
    const QByteArray outside = digest(path(QStringLiteral("outside.mde")));
    SaveDbPassword(QStringLiteral("pw"));
    const PasswordChangeResult r = ChangeDatabasePassword(QStringLiteral("pw"), QStringLiteral("次"));
    // The link inside the folder names a file that is listed: rekeyed once.
    EXPECT_EQ(r.changed, (QStringList{BaseDbFile(), sample(QStringLiteral("ward.mde")), sample(QStringLiteral("病棟..mdb"))}));
    EXPECT_TRUE(r.skipped.isEmpty()) << r.skipped.join(u',').toStdString();
    EXPECT_EQ(digest(path(QStringLiteral("outside.mde"))), outside);
}
