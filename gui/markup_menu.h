#pragma once
// Menu items whose texts carry label markup.
#include <string>
#include <vector>

class Fl_Menu_;

// Replaces the menu's items with the labels, drawn with label markup; an
// empty label stays an item (Fl_Menu_::add would drop it). The menu keeps
// copies of the texts.
void setMarkupItems(Fl_Menu_& menu, const std::vector<std::string>& labels);
