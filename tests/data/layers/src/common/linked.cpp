// A header reached through a folder that is a symbolic link.
#include "shared/value.h"
