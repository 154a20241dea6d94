// The ward sample copied into the test's folder and opened as the current
// database (Cn, keyed with the default password): October to December 2026
// stored, 30 members, 8 shift kinds.
#pragma once

#include "store/connections.h"
#include "support/build_paths.h"
#include "store/password_file.h"
#include "support/fixture.h"

#include <QFile>

namespace ros::test {

inline QString WardSample() { return BuildAppDir(u"/rezevu/病棟_30名.mdb"); }

class TallyWardFixture : public StateFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(WardSample())) << "no ward sample: " << WardSample().toStdString();
        gPaths.DbPath = tmp_.path();
        gPaths.DbName = QStringLiteral("ward.mdb");
        gPaths.Db_Password = DefaultDbPassword();
        const QString file = CurrentDbFile();
        ASSERT_TRUE(QFile::copy(WardSample(), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QString path = file;
        ASSERT_FALSE(OpenCn(path));
    }
    void TearDown() override { CloseAllCn(); }
};

}  // namespace ros::test
