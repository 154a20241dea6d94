// What the colour helpers of the windows read from the loaded shift kinds
// and colour palette. The model installs the source (InstallShiftColours
// of model/shift_kinds.h); until then no kind and no palette are known and
// every answer is 0.
#pragma once

#include <QString>

namespace ros {

class ShiftColourSource {
public:
    virtual ~ShiftColourSource() = default;
    // The row count of the loaded palette; 0 before it is loaded.
    virtual int paletteRows() const = 0;
    // The colour code of the text on a fill of colour code `code` (the
    // palette's 補色); none -> 0.
    virtual int textColourOf(int code) const = 0;
    // The fill colour code of a cell showing the abbreviation `abbr`.
    virtual int colourOfAbbr(const QString& abbr) const = 0;
};

void SetShiftColourSource(const ShiftColourSource* source);

int PaletteRowsLoaded();
int PaletteTextColourOf(int code);
int ColourCodeOfAbbr(const QString& abbr);

}  // namespace ros
