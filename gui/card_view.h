#pragma once
// The records that card models hand to their views.
#include <string>

// One card as a view shows it; both texts may carry label markup.
struct CardView {
    CardView() = default;
    CardView(std::string label, std::string text, bool hidden, bool playable, bool best)
        : label(std::move(label)), text(std::move(text)), hidden(hidden), playable(playable),
          best(best) {}

    // Paints the card in the rectangle, relative to the current drawing origin.
    void draw(float x, float y, float w, float h, bool hovered) const;

    std::string label;  // big centred text, e.g. "A" or "10"
    std::string text;   // small text in the top right corner
    bool hidden = false;
    bool playable = false;
    bool best = false;
};

// Caption at the left of a row of cards.
struct RowCaption {
    RowCaption(std::string caption, int colour) : caption(std::move(caption)), colour(colour) {}

    std::string caption;  // label markup, e.g. a suit symbol
    int colour;           // toolkit colour index set before the caption is drawn
};
