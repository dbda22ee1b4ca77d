#pragma once
// Drawing helpers of the card painter.
#include <FL/Fl.H>

// Adds the rounded outline of (x, y, w, h) to the current path: four
// quarter ellipses whose bounding boxes are fraction·w by fraction·h. X
// takes whole pixels: the vertices are rounded from the whole-pixel corner
// (x and y rounded down), never as places on the screen, so the outline has
// one shape wherever it lies (a scroll copies what was drawn elsewhere).
void roundedRectPath(double x, double y, double w, double h, double fraction);

// Image-line source of a hidden card's back: the i-th requested pixel of
// line y is red when (i mod 3 + y) is odd, else white. data is ignored.
void hiddenCardPattern(void* data, int x, int y, int w, uchar* buffer);
