// Macros taken back only in a branch the preprocessor does not take stay
// defined to the file's end; one taken back after the conditional that
// defines it, or in the branch that defines it, is gone.
#define COLS 7
#define WIDTH 3
#ifdef ROSTARIO_NEVER_DEFINED
#undef COLS
#endif
#if 0
#else
#endif
#if 0
#undef WIDTH
#endif

#ifdef ROSTARIO_WIDE
#define MARGIN 2
#else
#define MARGIN 1
#endif

#if defined(ROSTARIO_WIDE)
#define GAP 4
int gap() { return GAP; }
#undef GAP
#endif

int cols() { return COLS * WIDTH + MARGIN; }

#undef MARGIN
