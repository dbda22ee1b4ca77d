#pragma once
// The library's nine small icons, by name: "img_new", "img_open", "img_save",
// "img_copy", "img_duplicate", "img_delete", "img_edit", "img_clock", "img_help".
class Fl_Image;

// Null for an unknown name. The icons live until the program ends.
const Fl_Image* libraryIcon(const char* name);
