// A later file of the batch that has the names of g_branch.cpp's macros.
namespace ros {
int columns(int COLS, int WIDTH) { return COLS * WIDTH; }
int spaced(int MARGIN, int GAP) { return MARGIN + GAP; }
}  // namespace ros
