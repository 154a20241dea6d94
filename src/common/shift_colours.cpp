#include "common/shift_colours.h"

namespace ros {

namespace {
const ShiftColourSource* g_source = nullptr;
}

void SetShiftColourSource(const ShiftColourSource* source) { g_source = source; }

int PaletteRowsLoaded() { return g_source ? g_source->paletteRows() : 0; }
int PaletteTextColourOf(int code) { return g_source ? g_source->textColourOf(code) : 0; }
int ColourCodeOfAbbr(const QString& abbr) { return g_source ? g_source->colourOfAbbr(abbr) : 0; }

}  // namespace ros
