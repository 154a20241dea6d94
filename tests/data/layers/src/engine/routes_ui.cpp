// An engine window: the windows' panels and the shown candidates are its to
// reach.
#include "model/model_state.h"
void stop() { processingPanel().stopButton(); shownBestShifts(); DoEvents(); }
