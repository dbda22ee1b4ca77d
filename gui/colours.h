#pragma once
// Colours of the card table. FLTK packs RGB colours as 0xRRGGBB00.
#include <FL/Enumerations.H>

namespace colours {

constexpr Fl_Color black = FL_BLACK;  // index 56
constexpr Fl_Color red = FL_RED;      // index 88, rgb ff0000
constexpr Fl_Color blue = FL_BLUE;    // index 216, rgb 0000ff
constexpr Fl_Color white = FL_WHITE;  // index 255
// FLTK 1.3's index 38 is not the 4f4f4f grey of the card ranks.
constexpr Fl_Color darkGrey = 0x4f4f4f00;
constexpr Fl_Color tableGreen = 0x34723500;
constexpr Fl_Color lightGreen = 0x54925500;

}  // namespace colours
