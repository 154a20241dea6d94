// A rectangle as the small-screen tests print it: "x,y wxh".
#pragma once

#include <QRect>

#include <sstream>
#include <string>

namespace ros::test {

inline std::string RectText(const QRect& r)
{
    std::ostringstream s;
    s << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return s.str();
}

}  // namespace ros::test
