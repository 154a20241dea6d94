// A later file of the batch that has the names of c_macro.cpp's macros: the
// one still defined replaces its own; CELL and STEP were taken back.
// MAX_ROWS in a comment does not count.
namespace ros {
int rowsOf(int MAX_ROWS) { return MAX_ROWS; }
int CELL(int r) { return r; }
const char* name() { return "MAX_ROWS"; }
int step(int STEP) { return STEP; }
}  // namespace ros
