#include "gui/suit_symbols_font.h"

// Helvetica maps to the system's sans face (DejaVu Sans on Debian), which
// has the suit glyphs.
void SetSuitSymbolsSafeFont::apply(MarkupStyle& style) const { style.font = FL_HELVETICA; }

void registerSuitSymbolsSafeFont() {
    static const SetSuitSymbolsSafeFont instance;
    static const bool done = (registerMarkupSymbol("symbolsafefont", &instance), true);
    (void)done;
}
