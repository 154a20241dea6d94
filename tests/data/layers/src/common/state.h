// The program's process-wide values.
#pragma once
