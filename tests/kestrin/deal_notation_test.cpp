/*
 * Exercises the Hands readers for loose hands in a given seat order, PBN deals with a seat prefix,
 * LIN deals with an optional dealer digit, and diagrams with West and East side by side, plus the
 * helpers and checks they share. A full deal whose four texts rotate one pattern across the suits
 * is the expected value throughout. Failures are compared by their parser_error text: errorOf
 * turns a call into that text, and an empty string means nothing was thrown. Readers that leave a
 * single hand empty fill it from the rest of the pack, and the tests show what is left unread in
 * the stream.
 */
#include "kestrin/deal_notation.h"

#include "kestrin/hand_notation.h"
#include "kestrin/parser_error.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include "hand_text.h"

namespace {
using namespace kestrin;

using testing_support::hand;

// A full deal and its hands' texts.
const char* const northText = "AKQJ.T98.765.432";
const char* const eastText = "T98.765.432.AKQJ";
const char* const southText = "765.432.AKQJ.T98";
const char* const westText = "432.AKQJ.T98.765";

// Each seat gets 13 distinct cards, and together the four hands make the pack.
Hands fullDeal() {
    Hands h{};
    h[North] = hand(northText);
    h[East] = hand(eastText);
    h[South] = hand(southText);
    h[West] = hand(westText);
    return h;
}

template <typename Read>
std::string errorOf(Read read) {
    // Only parser_error is caught, so any other exception escapes and fails the test. A call that
    // returns normally gives the empty string, which the no-error cases expect.
    try {
        read();
    } catch (const parser_error& e) {
        return e.what();
    }
    return "";
}

TEST(DealHelpers, SkipSpacesAndConcat) {
    std::istringstream in(" \n\t x");
    // Blanks, newlines and tabs are skipped, and the first other character is consumed and
    // returned, so the next call finds eof.
    EXPECT_EQ(skipSpaces(in), 'x');
    EXPECT_EQ(skipSpaces(in), std::char_traits<char>::eof());
    // Arguments of mixed types are joined as if streamed; with none the result is empty.
    EXPECT_EQ(concatText("Player ", 'N', " has ", std::string("13"), " cards"),
              "Player N has 13 cards");
    EXPECT_EQ(concatText(), "");
}

TEST(DealBasics, ClearFirstEmptyAndComplete) {
    Hands h = fullDeal();
    // Seats are searched in the order the string gives, and -1 means no hand is empty.
    EXPECT_EQ(h.firstEmptyHand("NESW"), -1);
    h[South] = 0;
    // Only South is empty, so order WNES still finds it.
    EXPECT_EQ(h.firstEmptyHand("WNES"), South);
    // Fills the single empty hand with the cards no other hand holds. It returns false and leaves
    // the hands as they are when no hand or two hands are empty, or when a filled hand lacks one
    // card.
    EXPECT_TRUE(h.completeFourthHand());
    EXPECT_EQ(h[South], hand(southText));
    EXPECT_FALSE(h.completeFourthHand());  // nothing empty
    h[South] = 0;
    h[East] = 0;
    EXPECT_FALSE(h.completeFourthHand());  // two empty
    EXPECT_EQ(h[South], 0u);
    h = fullDeal();
    h[West] = 0;
    h[North] &= ~suitSet(Spades, rankAce);
    EXPECT_FALSE(h.completeFourthHand());  // a 12-card hand
    EXPECT_EQ(h[West], 0u);
    h.clear();
    EXPECT_EQ(h.allCards(), 0u);
}

TEST(ReadHands, SeatOrdersAndCompletion) {
    const std::string text = std::string(southText) + " " + westText + " " + northText + " " + eastText;
    Hands h{};
    std::istringstream in(text);
    // The string gives the seat of each hand in read order, so the first text lands at South; with
    // both flags false all four hands are read.
    h.readHands(in, "SWNE", false, false);
    EXPECT_EQ(h.allCards(), fullPack);
    EXPECT_EQ(h[North], hand(northText));
    EXPECT_EQ(h[East], hand(eastText));

    // With completion the fourth hand is the rest of the pack and is not read.
    std::istringstream three(std::string(northText) + "\n" + eastText + "\n" + southText + "\nrest");
    Hands c{};
    // Each call returns a seat. Once South is read, West is the only empty hand, so the third call
    // fills it and returns 3. The fourth call returns -1 and leaves "rest" in the stream.
    EXPECT_EQ(c.readNextHand(three, "NESW", true, true), 0);
    EXPECT_EQ(c.readNextHand(three, "NESW", true, true), 1);
    EXPECT_EQ(c.readNextHand(three, "NESW", true, true), 3);
    EXPECT_EQ(c.readNextHand(three, "NESW", true, true), -1);
    EXPECT_EQ(c[West], hand(westText));
    std::string rest;
    three >> rest;
    EXPECT_EQ(rest, "rest");
}

TEST(ReadHands, CardsOfEarlierHandsAreUsed) {
    std::istringstream in("AKQJ.T98.765.432 A.K.Q.J");
    Hands h{};
    // The second hand's spade ace already belongs to North; the position counts from 1 within the
    // failing word.
    EXPECT_EQ(errorOf([&] { h.readHands(in, "NESW", false, false); }),
              "Error in \"A\" at position 1: card \"A\" is already in use (in other hand or "
              "earlier in this hand)");
    EXPECT_EQ(h[North], hand(northText));  // read before the failure
}

TEST(ReadPBNDeal, FullDealLeavesFourthHand) {
    const std::string text = std::string("N:") + northText + " " + eastText + " " + southText +
                             " " + westText;
    std::istringstream in(text);
    Hands h{};
    // After three hands the fourth is the rest of the pack, so West's text is never read and stays
    // in the stream.
    h.readPBNDeal(in);
    EXPECT_EQ(h[North], hand(northText));
    EXPECT_EQ(h[West], hand(westText));
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, westText);
}

TEST(ReadPBNDeal, EastFirstAndPartialDeals) {
    // The seat letter may be lower case and preceded by blanks; East, South and West are given, so
    // North is completed.
    std::istringstream in(std::string("  e:") + eastText + " " + southText + " " + westText);
    Hands h{};
    h.readPBNDeal(in);
    EXPECT_EQ(h[North], hand(northText));

    // h still holds the previous deal, yet each hand comes out replaced, not merged. Hands are
    // read clockwise from S, three cards each.
    std::istringstream partial("S:AKQ... .AKQ.. ..AKQ. ...AKQ");
    h.readPBNDeal(partial);
    EXPECT_EQ(h[South], suitSet(Spades, 0x1c00));
    EXPECT_EQ(h[West], suitSet(Hearts, 0x1c00));
    EXPECT_EQ(h[North], suitSet(Diamonds, 0x1c00));
    EXPECT_EQ(h[East], suitSet(Clubs, 0x1c00));
}

TEST(ReadPBNDeal, Errors) {
    // Empty or blank input, a missing colon or hands, and a lone first hand all end with the shown
    // messages. In the suit-length case the third hand, South's, has two cards against three.
    const struct { const char* text; const char* message; } cases[] = {
        {"X:AKQ...", "Error: not received expected expression \"player name (N, E, S or W)\", "
                     "received: \"X\""},
        {"N-AKQ...", "Error: not received expected expression \":\""},
        {"N:AKQ... .AKQ.. ..AK. ...AKQ", "Error: Bad suit length: expected: 3 received: 2"},
        {"", "Error: Unexpected end."},
        {"   ", "Error: Unexpected end."},
        {"N", "Error: Unexpected end."},
        {"N:", "Error: Unexpected end."},
        {"N:AKQJ.T98.765.432", "Error: Unexpected end."},
        {"N:AKQJ.T98.765.432 AKQJ.T98.765.432",
         "Error in \"AKQJ\" at position 1: card \"A\" is already in use (in other hand or earlier "
         "in this hand)"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        Hands h{};
        EXPECT_EQ(errorOf([&] { h.readPBNDeal(in); }), c.message) << c.text;
    }
}

TEST(ReadLINDeal, DealerAndHands) {
    Hands h{};
    // The digit names the dealer, and the hands follow in the order South, West, North, East, so
    // the first hand (spade 2 and 3, heart 4) is South's.
    EXPECT_EQ(h.readLINDeal("3S23H4,S567,S89T,SJQK"), North);
    EXPECT_EQ(h[South], suitSet(Spades, 0x0003) | suitSet(Hearts, 0x0004));
    // Without a digit the result is -1, and the earlier deal is replaced, so East now holds only
    // the spade 5.
    EXPECT_EQ(h.readLINDeal("S2,S3,S4,S5"), -1);
    EXPECT_EQ(h[East], suitSet(Spades, 0x0008));
    // Digits 1 to 4 map to South, West, North and East, the same order as the hands.
    const struct { const char* text; int dealer; } dealers[] = {
        {"1S2,S3,S4,S5", South}, {"2S2,S3,S4,S5", West}, {"4S2,S3,S4,S5", East}};
    for (const auto& d : dealers) EXPECT_EQ(h.readLINDeal(d.text), d.dealer) << d.text;
    // Lower-case suit and rank letters.
    EXPECT_EQ(h.readLINDeal("sa,sk,sq,sj"), -1);
    EXPECT_EQ(h[North], suitSet(Spades, rankQueen));
}

TEST(ReadLINDeal, ThirtyNineCardsCompleteTheEmptyHand) {
    // Three hands and a trailing empty fourth: East, last in LIN order, gets the rest of the pack.
    const std::string lin = "1SAKQJHT98D765C432,S432HAKQJDT98C765,ST98H765D432CAKQJ,";
    Hands h{};
    EXPECT_EQ(h.readLINDeal(lin.c_str()), South);
    EXPECT_EQ(h[South], hand(northText));
    EXPECT_EQ(h[West], hand(westText));
    EXPECT_EQ(h[North], hand(eastText));
    EXPECT_EQ(h[East], hand(southText));
}

TEST(ReadLINDeal, Errors) {
    // Each hand must start with a suit letter and a rank needs a suit before it, so "3" after a
    // comma and "A" before any suit fail. Ten must be written T, so "1" of "10" is refused at
    // position 3.
    const struct { const char* text; const char* message; } cases[] = {
        {"S2,3", "Error in \"S2,3\" at position 4: unknown card suit"},
        // Ranks before the first suit letter of the first hand are refused too.
        {"A,S2,S3,S4", "Error in \"A,S2,S3,S4\" at position 1: unknown card suit"},
        {"3A,S2,S3,S4", "Error in \"3A,S2,S3,S4\" at position 2: unknown card suit"},
        {"3S10,S2,S3,S4", "Error in \"3S10,S2,S3,S4\" at position 3: unexpected character \"1\""},
        {"S2X", "Error in \"S2X\" at position 3: unexpected character \"X\""},
        {"S2,S2", "Error in \"S2,S2\" at position 5: card \"2\" is already in use (in other hand "
                  "or earlier in this hand)"},
        {"S23,S4,S5,S6", "Error in \"S23,S4,S5,S6\": not an distribiution where each player has "
                         "as muny cards as others"},
        {"", ""},  // four empty hands are equal
    };
    for (const auto& c : cases) {
        Hands h{};
        EXPECT_EQ(errorOf([&] { h.readLINDeal(c.text); }), c.message) << c.text;
    }
    // 12 cards in one hand and 13 in the others.
    Hands h{};
    // All four hands are present, so nothing is completed; 12 cards against 13 are refused as
    // uneven.
    const char* uneven = "SAKQJHT98D765C43,S432HAKQJDT98C765,ST98H765D432CAKQJ,S765H432DAKQJCT982";
    EXPECT_EQ(errorOf([&] { h.readLINDeal(uneven); }),
              std::string("Error in \"") + uneven +
                  "\": not an distribiution where each player has as muny cards as others");
}

TEST(ReadLINDeal, FromStream) {
    std::istringstream in("  S2,S3,S4,S5 next");
    Hands h{};
    // Leading blanks are skipped before the deal word is read.
    EXPECT_EQ(h.readLINDealFromStream(in), -1);
    EXPECT_EQ(h[South], suitSet(Spades, rankDeuce));
    std::istringstream empty("  ");
    EXPECT_EQ(errorOf([&] { h.readLINDealFromStream(empty); }), "Error: Unexpected end.");
}

// North on one dotted line, four rows of West's and East's suits from spades to clubs, then South
// on a dotted line.
const char* const diagram =
    "AKQJ.T98.765.432\n"
    "432 T98\n"
    "AKQJ 765\n"
    "T98 432\n"
    "765 AKQJ\n"
    "765.432.AKQJ.T98\n";

TEST(ReadDiagram, PlainMarkedAndCompleted) {
    Hands h{};
    std::istringstream in(diagram);
    h.readDiagram(in, false, false);
    EXPECT_EQ(h[North], hand(northText));
    EXPECT_EQ(h[East], hand(eastText));
    EXPECT_EQ(h[South], hand(southText));
    EXPECT_EQ(h[West], hand(westText));

    Hands marked{};
    std::istringstream withMarkers(
        "AKQJ T98 765 432\nS 432 S T98\nH AKQJ H 765\nD T98 D 432\nC 765 C AKQJ\n");
    // This layout writes North with blanks and puts a suit letter before each side suit; with the
    // marker flag on it reads to the same deal.
    marked.readDiagram(withMarkers, true, false);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(marked[p], h[p]) << p;

    // Only "-" stands for a void on the spade row; a lone "=" is a marker.
    Hands equalsMarked{};
    std::istringstream withEquals(
        "AKQJ T98 765 432\n= 432 = T98\n= AKQJ = 765\n= T98 = 432\n= 765 = AKQJ\n");
    equalsMarked.readDiagram(withEquals, true, false);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(equalsMarked[p], h[p]) << p;
}

TEST(ReadDiagram, SkipJunkBeforeNorth) {
    const std::string text = std::string("Deal 12: ") + diagram;
    Hands h{};
    std::istringstream junk(text);
    // The third argument on skips the text before North's hand.
    h.readDiagram(junk, false, true);
    EXPECT_EQ(h[South], hand(southText));

    Hands kept = fullDeal();
    kept[South] = 0;
    std::istringstream strict(text);
    // Without skipping, the first word fails at its first character.
    EXPECT_EQ(errorOf([&] { kept.readDiagram(strict, false, false); }),
              "Error in \"Deal\" at position 1: unexpected character \"D\"");
    EXPECT_EQ(kept[South], 0u);  // the record keeps its deal on failure
}

TEST(ReadDiagram, Errors) {
    // East's clubs lack the jack, leaving East at 12 cards; input that stops before East's clubs
    // ends early; West's first suit repeats North's spade ace.
    const struct { const char* text; const char* message; } cases[] = {
        {"AKQJ.T98.765.432\n432 T98\nAKQJ 765\nT98 432\n765 AKQ\nx",
         "Error: Bad suit length: expected: 13 received: 12"},
        {"AKQJ.T98.765.432\n432 T98\nAKQJ 765\nT98 432\n765",
         "Error: Unexpected end."},
        {"AKQJ.T98.765.432\nA T98",
         "Error in \"A\" at position 1: card \"A\" is already in use (in other hand or earlier in "
         "this hand)"},
        {"", "Error: Unexpected end."},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        Hands h{};
        EXPECT_EQ(errorOf([&] { h.readDiagram(in, true, true); }), c.message) << c.text;
    }
}

TEST(Validate, Messages) {
    // validate accepts a full deal and a partial one; it limits each hand to 13 cards and each
    // card to one hand.
    Hands h = fullDeal();
    EXPECT_NO_THROW(h.validate());
    Hands partial{};
    partial[East] = hand("AK...");
    EXPECT_NO_THROW(partial.validate());

    // In the first case North and East both pass 13 cards and share clubs, yet only North's count
    // is reported. The duplicate messages list the shared cards in hand notation, here North's
    // spade ace and club 2.
    const struct { const char* name; Hands deal; const char* message; } cases[] = {
        {"north over 13", [] { Hands d = fullDeal(); d[North] |= hand("...AK");
                                d[East] |= hand("...2"); return d; }(),
         "Player N has more than 13 cards."},
        {"west over 13", [] { Hands d = fullDeal(); d[West] |= hand("...A"); return d; }(),
         "Player W has more than 13 cards."},
        {"duplicates", [] { Hands d = fullDeal(); d[South] = hand("A...2"); return d; }(),
         "Following cards are in more than one hand: A...2"},
        {"ace twice", [] { Hands d{}; d[North] = hand("A..."); d[South] = hand("A..."); return d; }(),
         "Following cards are in more than one hand: A..."},
    };
    for (const auto& c : cases) {
        try {
            c.deal.validate();
            ADD_FAILURE() << c.name << " passed";
        } catch (const std::runtime_error& e) {
            // Failures arrive as std::runtime_error and are compared by exact text.
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
}

}  // namespace
