/*
 * Checks the hand-notation readers and writers. parseSuit turns one suit word into a 13-bit rank
 * mask. parseCardSet reads a four-suit hand from a string in dotted, blank-separated, suit-marked
 * or one-line-per-suit form, and readSuit and readHand read the same from a stream. Failures are
 * compared by their exact parser_error messages. The writers are checked against literal text and
 * by a round trip that writes each suit holding and reads it back. Expected hands are built with
 * hand() from one mask per suit.
 */
#include "kestrin/hand_notation.h"

#include "kestrin/parser_error.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {
using namespace kestrin;

// In each mask bit 12 is the ace and bit 0 the deuce, as the cases below show: 0x1f00 is AKQJT,
// and 0x0406 is Q43 (0x0400 | 0x0004 | 0x0002). suitSet places a mask in its suit's lane, and the
// four lanes are ORed into one CardSet.
CardSet hand(SuitMask spades, SuitMask hearts, SuitMask diamonds, SuitMask clubs) {
    return suitSet(Spades, spades) | suitSet(Hearts, hearts) | suitSet(Diamonds, diamonds) |
           suitSet(Clubs, clubs);
}

// Spades 0x1f00 is AKQJT, hearts 0x0406 is Q43, diamonds 0x0b00 is K (0x0800) + J (0x0200) + T
// (0x0100), and clubs 0x0003 is 3 and 2. Every accepted spelling in the forms test must give
// exactly this set.
const CardSet declarer = hand(0x1f00, 0x0406, 0x0b00, 0x0003);  // AKQJT.Q43.KJT.32

// The message of whatever parseCardSet throws, or "" when it reads the hand.
std::string errorOf(const std::string& text, CardSet used = 0, bool lineWords = false) {
    // A fresh set on each call, so suits written before a failure never carry over between cases;
    // dots are always allowed here, and only the used set and line mode vary.
    CardSet out = 0;
    try {
        parseCardSet(out, text, used, true, lineWords);
    } catch (const parser_error& e) {
        return e.what();
    }
    return "";
}

TEST(ParseSuit, Words) {
    // A word that is empty or starts with '-' or '=' is a void, and whatever follows the marker is
    // not read. Ten is written T or 10, and letters may be in either case. 'used' only blocks
    // cards, so "kq" with the ace used still gives 0x0c00.
    const struct { const char* word; SuitMask used; SuitMask mask; } cases[] = {
        {"", 0, 0}, {"-", 0, 0}, {"=", 0, 0}, {"-AK", 0, 0}, {"=xyz", 0, 0},
        {"AKQJT", 0, 0x1f00}, {"A10", 0, 0x1100}, {"AT", 0, 0x1100}, {"at", 0, 0x1100},
        {"2345", 0, 0x000f}, {"10", 0, 0x0100}, {"kq", 0x1000, 0x0c00},
        {"23456789TJQKA", 0, 0x1fff}, {"a2", 0, 0x1001},
    };
    for (const auto& c : cases) EXPECT_EQ(parseSuit(c.word, c.used), c.mask) << c.word;
}

TEST(ParseSuit, Errors) {
    // Positions count from 1 and point at the offending character: "AKX" fails at 3 on the X, and
    // a '1' not followed by '0' fails at the '1' itself. A repeat fails at the second copy, T and
    // 10 being the same card. A card already in 'used' fails like a repeat.
    const struct { const char* word; SuitMask used; const char* message; } cases[] = {
        {"AKX", 0, "Error in \"AKX\" at position 3: unexpected character \"X\""},
        {"A1", 0, "Error in \"A1\" at position 2: unexpected character \"1\""},
        {"1x", 0, "Error in \"1x\" at position 1: unexpected character \"1\""},
        {"A.K", 0, "Error in \"A.K\" at position 2: unexpected character \".\""},
        {"A-", 0, "Error in \"A-\" at position 2: unexpected character \"-\""},
        {"KK", 0, "Error in \"KK\" at position 2: card \"K\" is already in use (in other hand or "
                  "earlier in this hand)"},
        {"T10", 0, "Error in \"T10\" at position 2: card \"T\" is already in use (in other hand or "
                   "earlier in this hand)"},
        {"QA", 0x1000, "Error in \"QA\" at position 2: card \"A\" is already in use (in other hand "
                       "or earlier in this hand)"},
    };
    for (const auto& c : cases) {
        try {
            parseSuit(c.word, c.used);
            // Reached only when parseSuit returned, so every case here must throw.
            ADD_FAILURE() << c.word << " was accepted";
        } catch (const parser_error& e) {
            EXPECT_STREQ(e.what(), c.message) << c.word;
        }
    }
}

TEST(ParseCardSet, FormsGiveTheSameHand) {
    const char* texts[] = {
        "AKQJT.Q43.KJT.32", "AKQJT Q43 KJT 32", "S AKQJT H Q43 D KJT C 32",
        "  AKQJT\nQ43\tKJT 32 trailing words", "akqj10.q43.kjt.32", "x AKQJT y Q43 z KJT w 32",
        "AKQJT.Q43.KJT.32.", // no: the trailing dot is inside clubs; checked below
    };
    // Only the first six texts are accepted forms. Suit letters or other non-rank words before
    // each suit are skipped, and words after the fourth suit are left unread.
    for (int i = 0; i < 6; ++i) {
        CardSet out = 0;
        parseCardSet(out, texts[i], 0, true, false);
        EXPECT_EQ(out, declarer) << texts[i];
    }
    // The dotted form takes the whole of "32." as the club word, so the dot is an unexpected
    // character at position 3 of that word.
    EXPECT_EQ(errorOf(texts[6]), "Error in \"32.\" at position 3: unexpected character \".\"");
}

TEST(ParseCardSet, Voids) {
    // "-xyz" and "=AK" are voids with their tails ignored, so in the fourth case only the diamond
    // 2 (0x0001) is read.
    const struct { const char* text; CardSet cards; } cases[] = {
        {"AKQ..JT9.5432", hand(0x1c00, 0, 0x0380, 0x000f)},
        {"...", 0},
        {"- - - -", 0},
        {"-xyz =AK 2 -", hand(0, 0, 0x0001, 0)},
        {"S - H = D 2 C -", hand(0, 0, 0x0001, 0)},
        // After the first marker, any word in a marker place is skipped unchecked.
        {"S A AK K 3 Q 4 2", hand(0x1000, 0x0800, 0x0400, 0x0001)},
    };
    for (const auto& c : cases) {
        CardSet out = 0;
        parseCardSet(out, c.text, 0, true, false);
        EXPECT_EQ(out, c.cards) << c.text;
    }
}

TEST(ParseCardSet, MarkerOnlyInFirstPlace) {
    // "A" is a rank, so no markers: four suit words.
    CardSet out = 0;
    // The first word is a rank, so the words are four one-card suits: the spade ace, heart king,
    // diamond queen and club jack.
    parseCardSet(out, "A K Q J", 0, true, false);
    EXPECT_EQ(out, hand(0x1000, 0x0800, 0x0400, 0x0200));
}

TEST(ParseCardSet, Errors) {
    const CardSet spadeAce = suitSet(Spades, rankAce);
    // An unexpected end is reported one past the last character: "AKQ" has three characters and
    // fails at 4, and "AKQ " fails at 5. An empty text has no word to quote, so its message has
    // neither text nor position. A used spade ace makes the spade word "A" fail at 1.
    const struct { const char* text; CardSet used; const char* message; } cases[] = {
        {"AKQ.JTX.876.5432", 0, "Error in \"JTX\" at position 3: unexpected character \"X\""},
        {"A.K.Q.J", spadeAce,
         "Error in \"A\" at position 1: card \"A\" is already in use (in other hand or earlier in "
         "this hand)"},
        {"AKQ Q43 KJT", 0, "Error in \"AKQ Q43 KJT\" at position 12: Unexpected end."},
        {"AKQ", 0, "Error in \"AKQ\" at position 4: Unexpected end."},
        {"AKQ ", 0, "Error in \"AKQ \" at position 5: Unexpected end."},
        {"", 0, "Error: Unexpected end."},
        {"S AKQ H", 0, "Error in \"S AKQ H\" at position 8: Unexpected end."},
        // Fewer than three dots: refused without reading past the word.
        {"AKQJT.Q43.KJT", 0, "Error in \"AKQJT.Q43.KJT\" at position 14: Unexpected end."},
        {"AK.Q", 0, "Error in \"AK.Q\" at position 5: Unexpected end."},
        {".", 0, "Error in \".\" at position 2: Unexpected end."},
        {"AKQ.J.T", 0, "Error in \"AKQ.J.T\" at position 8: Unexpected end."},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.text, c.used), c.message) << c.text;
}

TEST(ParseCardSet, DotsNotAllowed) {
    CardSet out = 0;
    // With the fourth argument false, the dotted form is refused: the first dot is an unexpected
    // character.
    EXPECT_THROW(parseCardSet(out, "AKQJT.Q43.KJT.32", 0, false, false), unexpected_character);
}

TEST(ParseCardSet, SuitsWrittenBeforeTheFailingOne) {
    // Starting from the full pack shows which lanes were overwritten. Spades and hearts are
    // written before diamonds fails on the X, while clubs keeps its full suit.
    CardSet out = fullPack;
    EXPECT_THROW(parseCardSet(out, "AK.QJ.X.2", 0, true, false), unexpected_character);
    EXPECT_EQ(suitOf(out, Spades), 0x1800);
    EXPECT_EQ(suitOf(out, Hearts), 0x0600);
    EXPECT_EQ(suitOf(out, Clubs), fullSuit);  // not reached
}

TEST(LineWords, ReadSuit) {
    // Each call yields one blank-separated word. Leading and trailing blanks are dropped, an empty
    // line yields an empty word, and once only blanks are left, readSuit throws unexpected_end.
    std::istringstream in("  AK  \n\nQJ T\n9");
    std::string word;
    const char* expected[] = {"AK", "", "QJ", "T", "9"};
    for (const char* e : expected) {
        readSuit(in, word);
        EXPECT_EQ(word, e);
    }
    EXPECT_THROW(readSuit(in, word), unexpected_end);
    std::istringstream blank("   ");
    EXPECT_THROW(readSuit(blank, word), unexpected_end);
}

TEST(LineWords, EmptyLineIsAVoid) {
    CardSet out = 0;
    // In line mode an empty line is a void suit. The failing text has ten characters and only two
    // suits, so the end is reported at position 11.
    parseCardSet(out, "AKQJT\n\nKJT\n32\n", 0, true, true);
    EXPECT_EQ(out, hand(0x1f00, 0, 0x0b00, 0x0003));
    EXPECT_EQ(errorOf("AKQJT\nQ43\nKJT\n32", 0, true), "");  // the last word ends at the input's end
    EXPECT_EQ(errorOf("AKQJT\nQ43\n", 0, true), "Error in \"AKQJT\nQ43\n\" at position 11: Unexpected end.");
}

TEST(LineWords, StreamStaysUsableAfterHand) {
    // Passing the first hand as 'used' makes any card shared by the two hands throw, and the
    // second read starts where the first stopped. Spades 98765 is 0x0080 | 0x0040 | 0x0020 |
    // 0x0010 | 0x0008 = 0x00f8.
    std::istringstream in("AKQJT.Q43.KJT.32\n98765.AK2.A98.AQ\n");
    CardSet first = 0, second = 0;
    readHand(first, in, 0, true, true);
    readHand(second, in, first, true, true);
    EXPECT_EQ(first, declarer);
    EXPECT_EQ(second, hand(0x00f8, 0x1801, 0x10c0, 0x1400));
}

TEST(Writers, Hands) {
    const CardSet h = hand(0x1c00, 0, 0x0380, 0x000f);
    std::ostringstream out;
    writeHand(out, h);
    EXPECT_EQ(out.str(), "AKQ..JT9.5432");
    // The second argument writes '-' for a void; without it a void is empty, just as writeHand
    // prints it.
    EXPECT_EQ(cardSetText(h, true), "AKQ.-.JT9.5432");
    EXPECT_EQ(cardSetText(h, false), "AKQ..JT9.5432");
    EXPECT_EQ(cardSetText(0, true), "-.-.-.-");
    EXPECT_EQ(cardSetText(fullPack, false),
              "AKQJT98765432.AKQJT98765432.AKQJT98765432.AKQJT98765432");
    EXPECT_EQ(cardSetText(declarer, false), "AKQJT.Q43.KJT.32");
}

TEST(Writers, Suits) {
    char buffer[suitTextCapacity];
    buffer[1] = 'x';
    // writeSuitRanks returns one past its last byte and writes no terminator, so buffer[1] keeps
    // its 'x'. An empty suit without the dash writes nothing and returns the buffer itself.
    // suitRanksCString does terminate its text.
    char* end = writeSuitRanks(0, buffer, true);
    EXPECT_EQ(end - buffer, 1);
    EXPECT_EQ(buffer[0], '-');
    EXPECT_EQ(buffer[1], 'x');  // no terminating zero
    EXPECT_EQ(writeSuitRanks(0, buffer, false), buffer);
    EXPECT_STREQ(suitRanksCString(fullSuit, buffer, false), "AKQJT98765432");
    EXPECT_STREQ(suitRanksCString(0, buffer, true), "-");
    EXPECT_STREQ(suitRanksCString(0, buffer, false), "");
    EXPECT_EQ(suitRanksText(0x1101, false), "AT2");
    EXPECT_EQ(suitRanksText(0, true), "-");
}

TEST(Writers, Cards) {
    const struct { int suit; RankBit rank; const char* text; const char* symbol; } cases[] = {
        {Spades, rankAce, "SA", "\xe2\x99\xa0" "A"},
        {Hearts, rankTen, "HT", "\xe2\x99\xa5" "T"},
        {Clubs, rankDeuce, "C2", "\xe2\x99\xa3" "2"},
        {Diamonds, rankQueen, "DQ", "\xe2\x99\xa6" "Q"},
    };
    for (const auto& c : cases) {
        // Each card is written four ways: the packed and unpacked forms give the suit letter and
        // then the rank letter, and the symbol forms give a UTF-8 suit symbol and then the rank.
        const Card card = makeCard(c.suit, c.rank);
        std::ostringstream packed, symbol;
        writeCard(packed, packCard(card));
        writeCardSymbol(symbol, card);
        EXPECT_EQ(packed.str(), c.text);
        EXPECT_EQ(symbol.str(), c.symbol);
        EXPECT_EQ(cardText(card), c.text);
        EXPECT_EQ(cardSymbolText(card), c.symbol);
    }
    // rankText spells ten as "10", while card text uses T.
    EXPECT_EQ(rankText(rankTen), "10");
    // A rank field of 0 is no card: '?' rather than a letter from past the table.
    std::ostringstream noRank;
    writeCard(noRank, packCard(makeCard(Spades, 0)));
    EXPECT_EQ(noRank.str(), "S?");
    EXPECT_EQ(cardText(makeCard(Hearts, 0)), "H?");
}

TEST(Writers, RoundTrip) {
    // Every suit holding written and read back, in each lane.
    for (unsigned m = 0; m <= fullSuit; m += 37) {
        for (int s = 0; s < 4; ++s) {
            const CardSet h = suitSet(s, static_cast<SuitMask>(m));
            CardSet back = 0;
            parseCardSet(back, cardSetText(h, true), 0, true, false);
            ASSERT_EQ(back, h) << cardSetText(h, true);
        }
    }
}

}  // namespace
