#pragma once
// Writing a whole deal: the PBN-style deal string (Hands::writePBNDeal and
// Hands::pbnDealText, declared with the record in card.h) and the diagram,
// North on top, West and East side by side, South below:
//
//          AKQJ                 <- North indented 9 columns
//          ...
// 432               T98         <- West's cell is 18 columns wide
// ...
//          765                  <- South as North
//
// The diagram can show the engine's values of one player's moves beside that
// player's cards, and the cards of the trick in progress inside West's cell.
#include "kestrin/card.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace kestrin {

struct Move;

// Blanks before North's and South's cards.
constexpr int diagramIndent = 9;
// Width of West's cell: East's cards start this many columns after West's.
constexpr int westCellWidth = 18;
// Columns of the trick cards inside West's cell, by row (spades first): the
// rows show North's, West's, East's and South's card.
constexpr int trickCardColumn[suitCount] = {12, 9, 15, 11};
constexpr int trickCardPlayer[suitCount] = {North, West, East, South};

// The plain diagram of all cards of the deal.
std::ostream& printDiagram(std::ostream& out, const Hands& hands);
std::string diagramText(const Hands& hands);

// The diagram of the cards in remaining, with the values of the moves
// [first, last) beside the cards of the player who holds the first move's
// card, and the trick's cards (indexed by player, rank 0 = none; trick may
// be null).
std::ostream& printDiagramWithValues(std::ostream& out, const Hands& hands, CardSet remaining,
                                     const Move* first, const Move* last, const Card* trick);
std::string diagramWithValuesText(const Hands& hands, CardSet remaining, const Move* first,
                                  const Move* last, const Card* trick);

// Values of the cards of one suit, highest first, "?" for a card that no
// move covers, one blank between; nothing when no move of the suit matches.
std::ostream& suitValuesOfMoves(std::ostream& out, std::uint8_t suit, SuitMask cards,
                                const Move* first, const Move* last);
std::string writeSuitWithValues(std::uint8_t suit, SuitMask cards, const Move* first,
                                const Move* last);

// Columns a suit takes in the diagram: its cards, at least 1 for the "-".
int printedSuitWidth(SuitMask mask);
// Blanks up to the target column (at least one after width), the card, then
// blanks to close an 18-column cell.
void writeCardInColumn(std::ostream& out, int width, int target, PackedCard card);
void writeSpaces(std::ostream& out, int n);

}  // namespace kestrin
