// Macros a file defines: in a batch those it leaves defined at its end reach
// the files after it; one it takes back (#undef) does not.
#define MAX_ROWS 40
#define CELL(r, c) ((r) * MAX_ROWS + (c))
#define STEP 2

int Cell(int r, int c) { return CELL(r, c) + STEP; }

#undef CELL
#undef STEP
