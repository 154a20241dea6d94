// A header of the reports, on the optimiser's level.
#pragma once
