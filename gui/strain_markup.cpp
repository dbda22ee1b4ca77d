/*
 * Suits switch to the suit-symbol face; diamonds and hearts also turn red.
 */
#include "gui/strain_markup.h"

const char* const strainMarkup[5] = {
    "@symbolsafefont;\u2663@n;",
    "@CF00;@symbolsafefont;\u2666@n;",
    "@CF00;@symbolsafefont;\u2665@n;",
    "@symbolsafefont;\u2660@n;",
    "NT",
};
