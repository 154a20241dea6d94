// Text pieces shared by the optimiser's report files and their sheet sides.
#pragma once

#include <QString>

namespace ros::optimise_text {

// The line break of every report and box text.
inline const QString crlf = QStringLiteral("\r\n");

}  // namespace ros::optimise_text
