// Names the directive does not reach: one in another namespace, one of
// the kinds' own namespace, one in a function, a directive in a function
// and one in a comment or a string.
// using namespace kinds;
namespace other {
int 日 = 0;
}  // namespace other

namespace ros::kinds {
int shiftOf(int no) { return no; }
}  // namespace ros::kinds

namespace ros {
int third()
{
    using namespace kinds;
    const int 夜 = 4;
    const char* text = "using namespace kinds;";
    return 夜 + (text != nullptr);
}
}  // namespace ros
