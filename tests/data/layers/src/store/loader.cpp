// An include up a layer in angle brackets.
#include <model/comb_rules.h>
