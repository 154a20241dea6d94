// The loaded model, as the program keeps it.
#pragma once
