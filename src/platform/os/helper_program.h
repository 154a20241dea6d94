// The helper programs shipped beside the program (the Access reader, the
// JavaScript judgement helper).
#pragma once

#include <QString>

namespace ros {

// The path of the helper program `name`: beside the running program, else
// in the build's program folder "app" beside the running test or
// benchmark's folder; the first when neither exists.
QString HelperProgramPath(const QString& name);

}  // namespace ros
