// Whether the program's connection to its X display has failed (the X
// server gone, at a logout); false on any other platform.
#pragma once

namespace ros {

bool X11DisplayLost();

}  // namespace ros
