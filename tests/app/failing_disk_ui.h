// The questions of a command run on a failing disk: answered as a quiet
// run's windows answer them (いいえ to a question, the default button
// otherwise, every box recorded), the sample chooser with the clinic; and
// for each box, how many reads had failed when it showed.
#pragma once

#include "support/quiet_run.h"

#include <QList>

#include <functional>

namespace ros::test {

// The sample the chooser answers with (in rezevu/).
inline QString ClinicSample() { return QStringLiteral("クリニック_10名.mdb"); }

class FailingDiskUi final : public Ui {
public:
    QuietRunUi quiet;
    // The reads failed so far (none when not set), at each box.
    std::function<int()> faults;
    QList<int> faultsAt;
    int msgBox(const MsgBoxRequest& r) override
    {
        faultsAt << (faults ? faults() : 0);
        return quiet.msgBox(r);
    }
    QString inputBox(const InputBoxRequest& r, bool* cancelled) override { return quiet.inputBox(r, cancelled); }
    QString fileDialog(const FileDialogRequest& r) override { return quiet.fileDialog(r); }
    Value decide(const QString& dialog, const Value& request) override
    {
        return dialog == QStringLiteral("frm作成例") ? Value(ClinicSample()) : quiet.decide(dialog, request);
    }
};

}  // namespace ros::test
