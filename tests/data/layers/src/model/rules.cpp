// An include up a layer written relative to the file's own folder.
#include "../engine/creation.h"
