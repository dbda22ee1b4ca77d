#pragma once
// Menu items and tooltips whose texts carry label markup.
#include <string>
#include <vector>

class Fl_Menu_;
class Fl_Widget;

// Replaces the menu's items with the labels, drawn with label markup; an
// empty label stays an item (Fl_Menu_::add would drop it). The menu keeps
// copies of the texts.
void setMarkupItems(Fl_Menu_& menu, const std::vector<std::string>& labels);

// FLTK's tooltip box draws plain text only: the tooltip is the text without
// its markup, every "@" kept as written.
void setMarkupTooltip(Fl_Widget& widget, const std::string& markup);
