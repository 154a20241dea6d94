// The ward sample copied into the test's folder and opened as the current
// database, its settings and kinds loaded: what the shift-kind window
// finds when it opens.
#pragma once

#include "common/change_keys.h"
#include "support/build_paths.h"
#include "common/state.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "platform/db/recordset.h"
#include "store/connections.h"
#include "store/password_file.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"

#include <QFile>

#include <gtest/gtest.h>

namespace ros::test {

inline QString WardSample() { return BuildAppDir(u"/rezevu/病棟_30名.mdb"); }

class WardSampleFixture : public StateFixture {
protected:
    void SetUp() override
    {
        resetModel();
        ChangeFlagsClear();
        ASSERT_TRUE(QFile::exists(WardSample())) << "no ward sample: " << WardSample().toStdString();
        gPaths.DbPath = tmp_.path();
        gPaths.DbName = QStringLiteral("ward.mdb");
        gPaths.Db_Password = DefaultDbPassword();
        const QString file = CurrentDbFile();
        ASSERT_TRUE(QFile::copy(WardSample(), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QString path = file;
        ASSERT_FALSE(OpenCn(path));
        ReadPrimeData();
    }
    void TearDown() override
    {
        CloseAllCn();
        resetModel();
        ChangeFlagsClear();
    }
    // Every row of a table as text, in key order: what a save must keep.
    QString dump(const QString& table, const QString& order = QStringLiteral("No"))
    {
        db::Recordset rs;
        rs.open(Cn(), QStringLiteral("SELECT * FROM \"%1\" ORDER BY \"%2\"").arg(table, order));
        QString out;
        for (int r = 0; r < rs.rows(); ++r) {
            for (int c = 0; c < rs.fieldCount(); ++c) out += rs.cell(r, c).debugText() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
        return out;
    }
};

}  // namespace ros::test
