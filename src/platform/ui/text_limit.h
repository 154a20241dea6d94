// What a text box or a line box of the program takes at most. Every box is
// made with one (platform/ui/text_box_ui.h: its constructors ask for it),
// so that no box forgets it: the length of the database field it edits
// (FieldLimit, store/field_limit.h), a length of its own (a value's
// width, a cell's most), or none for a box that edits no field (the CSV
// window, which takes any length in lines of a bounded length, and the
// read-only views). The script editor takes its column's length in lines
// of a bounded length.
#pragma once

namespace ros::text_box {

struct Limit {
    int chars = 0;      // > 0: at most this many characters; 0: none
    int lineChars = 0;  // > 0: at most this many characters a line; 0: none
};

// No limit of a field: the boxes that only show, the line boxes of Qt's most.
inline constexpr Limit kNoLimit{};

// The most a line box takes (Qt's own most for a QLineEdit).
inline constexpr int kLineBoxMost = 32767;

// No limit of a field, each line at most what a line box takes: a box of
// free text laid out unwrapped (the CSV window). Qt lays out a line whole,
// in seconds for a line of a few million characters.
inline constexpr Limit kLinesOfALineBox{0, kLineBoxMost};

}  // namespace ros::text_box
