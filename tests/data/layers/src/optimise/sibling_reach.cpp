// An include across one level: the reports stand beside the optimiser, not
// below it.
#include "reports/site_pages.h"
