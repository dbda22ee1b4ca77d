/*
 * Writes a deal as a PBN-style string and as a text diagram. printDiagramWithValues does the
 * layout. It limits each hand to the remaining cards and picks the player whose values are shown
 * from the first move's card. It turns that player's move values into one string per suit through
 * suitValuesOfMoves. It then writes North, the four West/East rows with any trick cards inside
 * West's cell, and South. printDiagram is that call with all cards, no moves and no trick, and the
 * Text functions return the same output as a string.
 */
#include "kestrin/deal_writers.h"

#include "kestrin/hand_notation.h"
#include "kestrin/move.h"

#include <algorithm>
#include <ostream>
#include <sstream>

namespace kestrin {

namespace {

// Columns between a valued player's longest suit and the values.
constexpr int valuesGap = 2;
// The cell a trick card closes: two columns short of West's cell end.
constexpr int trickCellEnd = westCellWidth - 2;

void writeSuit(std::ostream& out, SuitMask mask) {
    char buffer[suitTextCapacity];
    // voidDash is true, so a void prints "-" and keeps the diagram's columns.
    out << suitRanksCString(mask, buffer, true);
}

// The owner of the first move's card, tested North, East, West, else South.
int valuedPlayer(const Hands& hands, const Move* first) {
    // Only called when the move range is not empty, so first points at a move.
    const CardSet card = suitSet(first->suit, first->card);
    for (int p : {North, East, West})
        if (hands[p] & card) return p;
    return South;
}

}  // namespace

std::ostream& Hands::writePBNDeal(std::ostream& out, int first, CardSet mask) const {
    out << playerChar(first) << ':';
    for (int i = 0; i < playerCount; ++i) {
        if (i > 0) out << ' ';
        // The & 3 wraps the seats: first = 2 writes hands 2, 3, 0, 1. The mask hides cards, and a
        // hidden or void suit writes nothing between its dots.
        writeHand(out, hand[(first + i) & 3] & mask);
    }
    return out;
}

std::string Hands::pbnDealText(int first, CardSet mask) const {
    std::ostringstream out;
    writePBNDeal(out, first, mask);
    return out.str();
}

int printedSuitWidth(SuitMask mask) { return std::max(suitLength(mask), 1); }

void writeSpaces(std::ostream& out, int n) {
    for (int i = 0; i < n; ++i) out << ' ';
}

void writeCardInColumn(std::ostream& out, int width, int target, PackedCard card) {
    // The card goes at target, or one blank after the suit if that reaches past target. For width
    // 4 and target 12: 8 blanks, 2 card letters, 16 - 12 = 4 blanks, giving 18 columns. When
    // trickCellEnd - column is negative, writeSpaces writes nothing.
    const int column = target > width ? target : width + 1;
    writeSpaces(out, column - width);
    writeCard(out, card);
    writeSpaces(out, trickCellEnd - column);
}

std::ostream& suitValuesOfMoves(std::ostream& out, std::uint8_t suit, SuitMask cards,
                                const Move* first, const Move* last) {
    if (!cards || first == last) return out;
    std::int32_t value[rankCount];
    SuitMask valued = 0;
    // A later move covering the same rank overwrites the earlier value; value is read only for
    // ranks set in valued, so the unset entries are never used.
    for (const Move* m = first; m != last; ++m) {
        if (m->suit != suit) continue;
        const SuitMask shared = m->group & cards;
        for (int r = 0; r < rankCount; ++r)
            if (shared & (1u << r)) value[r] = m->value;
        valued |= shared;
    }
    // No move of this suit covered a card: nothing is written rather than a row of "?".
    if (!valued) return out;
    bool firstValue = true;
    // Highest rank first, matching the order the suit's cards are printed in.
    for (int r = rankCount - 1; r >= 0; --r) {
        if (!(cards & (1u << r))) continue;
        if (!firstValue) out << ' ';
        firstValue = false;
        if (valued & (1u << r))
            out << value[r];
        else
            out << '?';
    }
    return out;
}

std::string writeSuitWithValues(std::uint8_t suit, SuitMask cards, const Move* first,
                                const Move* last) {
    std::ostringstream out;
    suitValuesOfMoves(out, suit, cards, first, last);
    return out.str();
}

std::ostream& printDiagramWithValues(std::ostream& out, const Hands& hands, CardSet remaining,
                                     const Move* first, const Move* last, const Card* trick) {
    CardSet shown[playerCount];
    for (int p = 0; p < playerCount; ++p) shown[p] = hands[p] & remaining;

    const int valued = first == last ? -1 : valuedPlayer(hands, first);
    int longest = 0;
    std::string values[suitCount];
    if (valued >= 0) {
        // Values start at the same column for every suit: the longest suit's width plus valuesGap.
        longest = longestSuitLength(shown[valued]);
        for (int s = 0; s < suitCount; ++s)
            values[s] = writeSuitWithValues(static_cast<std::uint8_t>(s),
                                            suitOf(shown[valued], s), first, last);
    }
    // West's values stand left of West's cards and push everything right.
    int indent = diagramIndent;
    int westWidth = 0;
    if (valued == West) {
        std::size_t widest = 0;
        for (const std::string& v : values) widest = std::max(widest, v.size());
        // With the widest value text of 5 characters, West's cards start at column 7 and North and
        // South move to 16.
        westWidth = static_cast<int>(widest) + valuesGap;
        indent = static_cast<int>(widest) + valuesGap + diagramIndent;
    }

    auto writeValues = [&](int player, int suit) {
        // Longest suit 4 and a suit "KQ" gives 4 - 2 + 2 = 4 blanks; a void counts as 1 for its
        // "-".
        writeSpaces(out, longest + valuesGap - printedSuitWidth(suitOf(shown[player], suit)));
        out << values[suit];
    };
    auto writeOuterHand = [&](int player) {
        for (int suit : writtenSuitOrder) {
            writeSpaces(out, indent);
            writeSuit(out, suitOf(shown[player], suit));
            if (valued == player) writeValues(player, suit);
            out << std::endl;
        }
    };

    writeOuterHand(North);
    for (int row = 0; row < suitCount; ++row) {
        const int suit = writtenSuitOrder[row];
        if (valued == West) {
            out << values[suit];
            // Padding each value text to westWidth lines West's cards up in one column.
            writeSpaces(out, westWidth - static_cast<int>(values[suit].size()));
        }
        const SuitMask west = suitOf(shown[West], suit);
        writeSuit(out, west);
        const int width = printedSuitWidth(west);
        // The row picks the trick card's player, not a suit: row 0 shows North's card whatever its
        // suit. Rank 0 means that player has not played.
        const Card* card = trick ? &trick[trickCardPlayer[row]] : nullptr;
        if (card && card->rank)
            writeCardInColumn(out, width, trickCardColumn[row], packCard(*card));
        else
            writeSpaces(out, westCellWidth - width);
        writeSuit(out, suitOf(shown[East], suit));
        if (valued == East) writeValues(East, suit);
        out << std::endl;
    }
    writeOuterHand(South);
    return out;
}

std::string diagramWithValuesText(const Hands& hands, CardSet remaining, const Move* first,
                                  const Move* last, const Card* trick) {
    std::ostringstream out;
    printDiagramWithValues(out, hands, remaining, first, last, trick);
    return out.str();
}

std::ostream& printDiagram(std::ostream& out, const Hands& hands) {
    // With first == last no player is valued and no values or trick are shown.
    return printDiagramWithValues(out, hands, hands.allCards(), nullptr, nullptr, nullptr);
}

std::string diagramText(const Hands& hands) {
    std::ostringstream out;
    printDiagram(out, hands);
    return out.str();
}

}  // namespace kestrin
