#pragma once
// Tooltips with label markup. FLTK 1.3 draws its tooltip box as plain text
// (with its own "@" symbols); once a markup tooltip is set, every tooltip of
// the program is shown in a box of ours that draws its text as markup.
#include <string>

class Fl_Widget;

// The widget keeps a copy of the markup as its tooltip.
void setMarkupTooltip(Fl_Widget& widget, const std::string& markup);

// The tooltip box of a text: its size, and its drawing at (x, y).
void markupTooltipSize(const std::string& markup, int& w, int& h);
void drawMarkupTooltip(const std::string& markup, int x, int y, int w, int h);

// The tooltip under the pointer, shown or waiting for FLTK's delay; empty when none.
const std::string& currentMarkupTooltip();
bool markupTooltipShown();
