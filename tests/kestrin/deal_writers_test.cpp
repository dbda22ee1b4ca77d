/*
 * Exercises the text writers for deals: PBN deal strings, the fixed-column hand diagram, and the
 * diagram variant that prints values per card taken from Move ranges, plus the cards of a current
 * trick. Layout is checked by exact strings and by searching for whole lines, so the column counts
 * in the expected texts set the rules: North and South indented 9 columns, East from column 18,
 * and '-' for a void. Values for North, South and East follow the hand, while West's values come
 * before it and push every line right.
 */
#include "kestrin/deal_writers.h"

#include "kestrin/hand_notation.h"
#include "kestrin/move.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include "hand_text.h"

namespace {
using namespace kestrin;

using testing_support::hand;

Hands dealOf(const char* n, const char* e, const char* s, const char* w) {
    Hands h{};
    h[North] = hand(n);
    h[East] = hand(e);
    h[South] = hand(s);
    h[West] = hand(w);
    return h;
}

const Hands deal = dealOf("AKQJ.T98.765.432", "T98.765.432.AKQJ", "765.432.AKQJ.T98",
                          "432.AKQJ.T98.765");

// The Move covers the cards of group in suit, with group's lowest rank first and value as its
// score.
Move move(int suit, SuitMask group, std::int32_t value) {
    return Move{lowestRank(group), group, static_cast<std::uint8_t>(suit), value};
}

TEST(PBNDealText, SeatsAndMask) {
    // Hands follow clockwise from the first seat, and only cards in the mask are written, so a
    // suit outside it shows as nothing between dots.
    EXPECT_EQ(deal.pbnDealText(North, fullPack),
              "N:AKQJ.T98.765.432 T98.765.432.AKQJ 765.432.AKQJ.T98 432.AKQJ.T98.765");
    EXPECT_EQ(deal.pbnDealText(East, fullPack),
              "E:T98.765.432.AKQJ 765.432.AKQJ.T98 432.AKQJ.T98.765 AKQJ.T98.765.432");
    // West comes first; the mask keeps the spades and the club ace, which is East's.
    EXPECT_EQ(deal.pbnDealText(West, suitSet(Spades, fullSuit) | suitSet(Clubs, rankAce)),
              "W:432... AKQJ... T98...A 765...");
    std::ostringstream out;
    deal.writePBNDeal(out, South, 0);
    EXPECT_EQ(out.str(), "S:... ... ... ...");
}

TEST(Diagram, PlainLayout) {
    const std::string expected =
        "         AKQJ\n"
        "         T98\n"
        "         765\n"
        "         432\n"
        "432               T98\n"
        "AKQJ              765\n"
        "T98               432\n"
        "765               AKQJ\n"
        "         765\n"
        "         432\n"
        "         AKQJ\n"
        "         T98\n";
    EXPECT_EQ(diagramText(deal), expected);
    std::ostringstream out;
    printDiagram(out, deal);
    EXPECT_EQ(out.str(), expected);
    // No moves and no trick: the same as the plain diagram over the same cards.
    EXPECT_EQ(diagramWithValuesText(deal, fullPack, nullptr, nullptr, nullptr), expected);
}

TEST(Diagram, VoidsAndRemaining) {
    const Hands voids = dealOf("AKQJT98765432...", ".AKQJT98765432..", "..AKQJT98765432.",
                               "...AKQJT98765432");
    const std::string text = diagramText(voids);
    // North's 13 spades after the 9-column indent.
    EXPECT_EQ(text.substr(0, 23), "         AKQJT98765432\n");
    // West's spade void: "-" and 17 blanks before East's spades.
    EXPECT_NE(text.find("\n-" + std::string(17, ' ') + "-\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nAKQJT98765432     -\n"), std::string::npos) << text;
    // Cards outside remaining are gone.
    const std::string spadesOnly =
        diagramWithValuesText(deal, suitSet(Spades, fullSuit), nullptr, nullptr, nullptr);
    // Every suit but spades becomes a '-' void, since only cards in remaining are drawn.
    EXPECT_EQ(spadesOnly,
              "         AKQJ\n         -\n         -\n         -\n"
              "432               T98\n-                 -\n-                 -\n-                 -\n"
              "         765\n         -\n         -\n         -\n");
}

TEST(SuitValues, Texts) {
    const Move moves[] = {move(Diamonds, rankAce | rankKing, 9), move(Diamonds, rankDeuce, 8),
                          move(Hearts, 0x0001, 5)};
    const SuitMask ak72 = rankAce | rankKing | 0x0020 | rankDeuce;
    // For each card of the suit in the mask, highest first, the value of the move whose group
    // holds it, else '?': A and K get 9, the 7 gets nothing, the 2 gets 8.
    EXPECT_EQ(writeSuitWithValues(Diamonds, ak72, moves, moves + 3), "9 9 ? 8");
    // The result is empty whenever no move gives a value: no club moves, no cards, or an empty
    // move range.
    EXPECT_EQ(writeSuitWithValues(Clubs, ak72, moves, moves + 3), "");
    EXPECT_EQ(writeSuitWithValues(Diamonds, 0, moves, moves + 3), "");
    EXPECT_EQ(writeSuitWithValues(Diamonds, ak72, moves, moves), "");
    // A later move overwrites an earlier one for the same card; negatives print as numbers.
    const Move twice[] = {move(Spades, rankAce, 1), move(Spades, rankAce | rankKing, -3)};
    EXPECT_EQ(writeSuitWithValues(Spades, rankAce | rankKing | rankQueen, twice, twice + 2),
              "-3 -3 ?");
    std::ostringstream out;
    // The stream form writes the 9 for the one-card mask.
    suitValuesOfMoves(out, Diamonds, rankAce, moves, moves + 1);
    EXPECT_EQ(out.str(), "9");
}

TEST(Diagram, EastValues) {
    const Hands h = dealOf("AKQJ.T98.765.432", "T98.765.AK72.QJ", "765.432.QJT9.T98",
                           "432.AKQJ.843.AK765");
    const Move moves[] = {move(Diamonds, rankAce | rankKing, 9), move(Diamonds, rankDeuce, 8)};
    // East's values start at column 18 + 4 + 2 = 24, and East's rows without values are padded out
    // to that column.
    const std::string text = diagramWithValuesText(h, h.allCards(), moves, moves + 2, nullptr);
    // East's longest suit has 4 cards: values start 2 columns after it.
    EXPECT_NE(text.find("\n843               AK72  9 9 ? 8\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n432               T98   \n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nAK765             QJ    \n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(0, 14), "         AKQJ\n");
}

TEST(Diagram, NorthAndSouthValues) {
    const Move north[] = {move(Spades, rankAce | rankKing | rankQueen | rankJack, 4)};
    std::string text = diagramWithValuesText(deal, fullPack, north, north + 1, nullptr);
    // One move covers North's four spades; the next row is padded to the value column, 9 + 4 + 2 =
    // 15.
    const std::string start = "         AKQJ  4 4 4 4\n         T98   \n";
    EXPECT_EQ(text.substr(0, start.size()), start);
    const Move south[] = {move(Clubs, 0x0100, 7)};  // the club ten is South's
    text = diagramWithValuesText(deal, fullPack, south, south + 1, nullptr);
    // Only South's clubs row carries values: T gets 7, and 9 and 8 have no move.
    const std::string end = "         AKQJ  \n         T98   7 ? ?\n";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST(Diagram, WestValuesShiftEverything) {
    // West holds the club 7 6 5; a 7-character values text.
    const Move moves[] = {move(Clubs, 0x0010, 10), move(Clubs, 0x0020, 1), move(Clubs, 0x0008, 12)};
    const std::string text = diagramWithValuesText(deal, fullPack, moves, moves + 3, nullptr);
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    // West's 7-character text plus 2 blanks moves every column 9 to the right, so North now starts
    // at 18.
    EXPECT_EQ(line, std::string(18, ' ') + "AKQJ");
    for (int i = 0; i < 3; ++i) std::getline(lines, line);
    std::getline(lines, line);
    EXPECT_EQ(line, std::string(9, ' ') + "432               T98");
    for (int i = 0; i < 3; ++i) std::getline(lines, line);
    // The values 1 10 12 for the 7, 6 and 5 come first, then two blanks, then West's hand.
    EXPECT_EQ(line, "1 10 12  765               AKQJ");
    std::getline(lines, line);
    EXPECT_EQ(line, std::string(18, ' ') + "765");
}

TEST(Diagram, TrickCards) {
    Card trick[4] = {};
    trick[North] = makeCard(Spades, rankKing);
    const Hands h = dealOf("AQJ.T98.765.432", "T98.765.432.AKQJ", "765.432.AKQJ.T98",
                           "432.AKQJ.T98.765");
    std::string text = diagramWithValuesText(h, h.allCards() & ~suitSet(Spades, rankKing),
                                             nullptr, nullptr, trick);
    // North's card goes on the first side row at column 12, and SK is left out of remaining as
    // already played.
    EXPECT_NE(text.find("\n432         SK    T98\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nAKQJ              765\n"), std::string::npos) << text;

    // Each row's card at its column; West's long suit pushes the card one past it.
    trick[West] = makeCard(Hearts, 0x0001);
    trick[East] = makeCard(Diamonds, rankTen);
    trick[South] = makeCard(Clubs, rankQueen);
    text = diagramWithValuesText(deal, fullPack, nullptr, nullptr, trick);
    // West's card sits at column 9, East's at 15 and South's at 11, on the second, third and
    // fourth side rows.
    EXPECT_NE(text.find("\nAKQJ     H2       765\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nT98            DT 432\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n765        CQ     AKQJ\n"), std::string::npos) << text;

    std::ostringstream cell;
    // Starting at column 12 with target 12: a blank, the card, then padding to column 18.
    writeCardInColumn(cell, 12, 12, packCard(Spades, rankKing));
    EXPECT_EQ(cell.str(), " SK   ");
    cell.str("");
    // From column 3: blanks up to 12, the card, then 4 blanks to reach 18.
    writeCardInColumn(cell, 3, 12, packCard(Spades, rankKing));
    EXPECT_EQ(cell.str(), std::string(9, ' ') + "SK" + std::string(4, ' '));
    cell.str("");
    // Already past the target: one blank and the card, with no padding.
    writeCardInColumn(cell, 16, 15, packCard(Clubs, rankDeuce));
    EXPECT_EQ(cell.str(), " C2");
}

TEST(DiagramHelpers, WidthsAndSpaces) {
    // A void prints as one '-'; otherwise the width is the card count.
    EXPECT_EQ(printedSuitWidth(0), 1);
    EXPECT_EQ(printedSuitWidth(0x0007), 3);
    EXPECT_EQ(printedSuitWidth(fullSuit), 13);
    std::ostringstream out;
    writeSpaces(out, 3);
    writeSpaces(out, 0);
    // Zero and negative counts write nothing.
    writeSpaces(out, -2);
    EXPECT_EQ(out.str(), "   ");
}

}  // namespace
