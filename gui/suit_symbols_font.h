#pragma once
// "@symbolsafefont;": switches the rest of a label to a face that has the
// four suit symbols (U+2660, U+2663, U+2665, U+2666), keeping the size.
#include "gui/label_markup.h"

class SetSuitSymbolsSafeFont : public MarkupSymbol {
public:
    void apply(MarkupStyle& style) const override;
};

// Registers the one instance under "symbolsafefont" (once; later calls do nothing).
void registerSuitSymbolsSafeFont();
