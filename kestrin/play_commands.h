#pragma once
// The small grammar of play commands: a card is a rank and a suit letter in
// either order ("HA", "a", "10s", "Hx", "x", "H"), where x (or nothing after
// a suit letter) stands for the lowest card and a missing suit is settled by
// the player's cards. The interactive solver reads whole command strings.
#include <cstdint>

#include "kestrin/parser_error.h"

namespace kestrin {

// A card of a command that the player on turn cannot play.
class cant_play_card : public parser_error {
public:
    cant_play_card(const char* text, int position);
    std::ostream& print(std::ostream& out) const override;
};

// A rank token (rank = its bit) or x / X (rank = 0, the lowest card): moves
// the cursor past it and returns true; otherwise false, cursor unchanged.
bool readRankOrX(const char*& cursor, std::uint16_t& rank);

// A card in either order. suit = -1 when a rank comes without a suit letter;
// rank = 0 for the lowest card. Returns the position after the card, or null
// when the text starts with neither a rank, an x nor a suit letter.
const char* readCardOrX(const char* cursor, std::uint16_t& rank, int& suit);

// Index of the only one of the four masks holding bit; -1 when none or more.
int ownerOfCard(const std::uint16_t masks[4], std::uint16_t bit);

}  // namespace kestrin
