// The program held as the planner meets it in a window beside the main
// window: by a run (シフト表作成's) or by a command of the main window that
// covers nothing (作成日・動作設定's), for the object's life.
#pragma once

#include "common/main_busy.h"

#include <QString>

#include <optional>

namespace ros::test {

class ProgramHeldBy {
public:
    explicit ProgramHeldBy(bool run)
    {
        if (run)
            run_.emplace(QStringLiteral("シフト表作成"), RunStop::StopRequest);
        else
            command_.emplace(QStringLiteral("作成日・動作設定"));
    }

private:
    std::optional<RunHold> run_;
    std::optional<CommandHold> command_;
};

}  // namespace ros::test
