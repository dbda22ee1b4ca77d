/*
 * Checks the parser_error family: the exact message each class composes, the quoting of whole
 * UTF-8 characters, and that the message is built once at construction and kept. It also covers
 * print and printPrefix, the class tree, and boundedMessageText, which cuts long texts to a byte
 * bound. Every message starts with "Error", adds in "text" when a text is given and at position N
 * when the position is not negative, then ": " and the detail.
 */
#include "kestrin/parser_error.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <type_traits>

namespace {
using namespace kestrin;

// The message is copied into a std::string because each case builds a temporary exception, and the
// storage behind its what() ends with it.
struct MessageCase {
    const char* name;
    std::string message;
    const char* expected;
};

TEST(ParserErrorMessages, ExactTexts) {
    // card_already_in_use and card_error take a rank bit, so 0x0800 gives "K" and 0x0100 gives
    // "T". unexpected_end without arguments has no text and no position, the same as ("", -1).
    const MessageCase cases[] = {
        {"unexpected character", unexpected_character("AKX", 3).what(),
         "Error in \"AKX\" at position 3: unexpected character \"X\""},
        {"already in use", card_already_in_use("KQK", 3, 0x0800).what(),
         "Error in \"KQK\" at position 3: card \"K\" is already in use (in other hand or earlier "
         "in this hand)"},
        {"end", unexpected_end("", -1).what(), "Error: Unexpected end."},
        {"end default", unexpected_end().what(), "Error: Unexpected end."},
        {"suit length", bad_suit_len("", -1, 13, 12).what(),
         "Error: Bad suit length: expected: 13 received: 12"},
        // Counts are numbers, never characters, also for small and negative ones.
        {"suit length small", bad_suit_len("", -1, 3, 2).what(),
         "Error: Bad suit length: expected: 3 received: 2"},
        {"suit length negative", bad_suit_len("", -1, -1, 0).what(),
         "Error: Bad suit length: expected: -1 received: 0"},
        {"expected only", no_expected_exprassion("", -1, ":", "").what(),
         "Error: not received expected expression \":\""},
        {"expected and received", no_expected_exprassion("", -1, "player name (N, E, S or W)", "X").what(),
         "Error: not received expected expression \"player name (N, E, S or W)\", received: \"X\""},
        {"plain", parser_error("", -1).what(), "Error: "},
        {"plain null text", parser_error(nullptr, 4).what(), "Error at position 4: "},
        {"text without position", parser_error_msg("S2,", -1, "unknown card suit").what(),
         "Error in \"S2,\": unknown card suit"},
        {"position zero", parser_error_msg("", 0, "m").what(), "Error at position 0: m"},
        {"bad card two blanks", card_error("AT", 2, 0x0100).what(),
         "Error in \"AT\" at position 2: bad card  \"T\""},
        // A value that is not one rank bit prints '?' rather than reading past the letters.
        {"bad card no rank", card_error("", -1, 0).what(), "Error: bad card  \"?\""},
        {"bad card two ranks", card_error("", -1, 0x0003).what(), "Error: bad card  \"?\""},
        {"bad card above ace", card_error("", -1, 0x8000).what(), "Error: bad card  \"?\""},
        {"in use no rank", card_already_in_use("", -1, 0x2000).what(),
         "Error: card \"?\" is already in use (in other hand or earlier in this hand)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.message, c.expected) << c.name;
}

// The character quoted is the whole one at the position: a message never
// holds part of a UTF-8 sequence. A byte that starts no whole sequence is
// quoted alone.
TEST(ParserErrorMessages, UnexpectedCharacterIsQuotedWhole) {
    // Positions count from 1, so position 1 of the second text is the start of a three-byte
    // symbol; a position past the end quotes nothing.
    const struct {
        const char* text;
        int position;
        const char* quoted;
    } cases[] = {
        {"AKX", 3, "X"},
        {"\xe2\x99\xa0" "AK", 1, "\xe2\x99\xa0"},        // a spade symbol, three bytes
        {"AK\xc3\xa9", 3, "\xc3\xa9"},                    // e acute, two bytes
        {"A\xf0\x9f\x82\xa1K", 2, "\xf0\x9f\x82\xa1"},  // a playing card, four bytes
        {"AK\xc3", 3, "\xc3"},                            // a lead byte at the end
        {"A\xe2\x99K", 2, "\xe2"},                        // a sequence cut short
        {"A\xe9K", 2, "\xe9"},                             // a Latin-1 byte
        {"A\xa9K", 2, "\xa9"},                             // a continuation byte alone
        {"A\xc0\x80", 2, "\xc0"},                          // never the lead of a sequence
        {"AK", 3, ""},                                     // past the text
    };
    for (const auto& c : cases) {
        const std::string expected = "Error in \"" + std::string(c.text) + "\" at position " +
                                     std::to_string(c.position) + ": unexpected character \"" + c.quoted + '"';
        // Both the const char* and the std::string constructors are checked, and the character
        // field holds just the quoted bytes.
        EXPECT_EQ(unexpected_character(c.text, c.position).what(), expected) << c.text;
        EXPECT_EQ(unexpected_character(std::string(c.text), c.position).character, c.quoted) << c.text;
    }
}

TEST(ParserErrorMessages, ComposedOnceAndKept) {
    // what() hands out the same pointer each time, so the message lives in the object from
    // construction on; the copy carries the composed text.
    unexpected_character error("AKX", 3);
    const char* first = error.what();
    EXPECT_EQ(first, error.what());  // same storage, not recomposed
    // Later changes of the fields do not change a message already composed.
    error.position = 9;
    EXPECT_STREQ(error.what(), "Error in \"AKX\" at position 3: unexpected character \"X\"");
    unexpected_character copy = error;
    EXPECT_STREQ(copy.what(), error.what());
}

TEST(ParserErrorMessages, PrintAndPrefix) {
    // printPrefix writes the common start up to ": ", and print writes the whole message.
    bad_suit_len error("word", 2, 13, 12);
    std::ostringstream prefix, whole;
    error.printPrefix(prefix);
    error.print(whole);
    EXPECT_EQ(prefix.str(), "Error in \"word\" at position 2: ");
    EXPECT_EQ(whole.str(), "Error in \"word\" at position 2: Bad suit length: expected: 13 received: 12");
    // print is virtual: reached through the base.
    const parser_error& base = error;
    std::ostringstream viaBase;
    base.print(viaBase);
    EXPECT_EQ(viaBase.str(), whole.str());
}

TEST(ParserErrorFamily, TreeAndCatching) {
    // Checked at compile time: every class listed derives from parser_error and so from
    // std::exception, card_already_in_use does so through card_error, and what() cannot throw. The
    // catch then shows that the full message survives being caught as std::exception.
    static_assert(std::is_base_of<std::exception, parser_error>::value, "");
    static_assert(std::is_base_of<card_error, card_already_in_use>::value, "");
    static_assert(std::is_base_of<parser_error, card_error>::value, "");
    static_assert(std::is_base_of<parser_error, bad_suit_len>::value, "");
    static_assert(std::is_base_of<parser_error, unexpected_end>::value, "");
    static_assert(std::is_base_of<parser_error, parser_error_msg>::value, "");
    static_assert(std::is_base_of<parser_error, unexpected_character>::value, "");
    static_assert(std::is_base_of<parser_error, no_expected_exprassion>::value, "");
    static_assert(noexcept(std::declval<const parser_error&>().what()), "what() is noexcept");
    try {
        throw card_already_in_use("KK", 2, 0x0800);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(),
                     "Error in \"KK\" at position 2: card \"K\" is already in use (in other hand "
                     "or earlier in this hand)");
    }
}

struct CutCase {
    const char* name;
    std::string text;
    std::size_t maxBytes;
    std::string expected;
};

TEST(MessageText, LongTextsAreCutBetweenCharacters) {
    // Each case cuts its text to maxBytes. Text that fits is kept as it is; otherwise whole
    // characters are kept as far as they leave room for the mark. Zero bytes are spelled \0, two
    // bytes each, so four of them fill 8 bytes exactly, and a UTF-8 character is kept or dropped
    // whole.
    const std::string mark = cutTextMark;
    const std::string longest(messageTextBytes, 'a');
    const CutCase cases[] = {
        {"empty", "", 8, ""},
        {"fits exactly", "abcdefgh", 8, "abcdefgh"},
        {"one byte over", "abcdefghi", 8, "abcde" + mark},
        {"zero bytes shown as two", std::string(4, '\0'), 8, "\\0\\0\\0\\0"},
        // A \0 is never split: the third would end past the room beside the mark.
        {"zero bytes over", std::string(5, '\0'), 8, "\\0\\0" + mark},
        {"two-byte character kept whole", "ab\xc3\xa9" "cdefgh", 8, "ab\xc3\xa9" "c" + mark},
        {"two-byte character at the cut", "abcd\xc3\xa9xyz", 8, "abcd" + mark},
        {"three-byte character at the cut", "abc\xe2\x82\xacxyz", 8, "abc" + mark},
        {"four-byte character at the cut", "ab\xf0\x9f\x98\x80" "cdefg", 8, "ab" + mark},
        {"four-byte character before the cut", "a\xf0\x9f\x98\x80" "bcdefgh", 8, "a\xf0\x9f\x98\x80" + mark},
        // Bytes that continue no character: at most three are given up.
        {"stray continuation bytes", std::string(20, '\x80'), 8, std::string(2, '\x80') + mark},
        {"default bound fits", longest, messageTextBytes, longest},
        {"default bound over", longest + "a", messageTextBytes,
         std::string(messageTextBytes - mark.size(), 'a') + mark},
    };
    for (const CutCase& c : cases) {
        const std::string cut = boundedMessageText(c.text, c.maxBytes);
        EXPECT_EQ(cut, c.expected) << c.name;
        // Whatever the input, the result never exceeds the bound, mark included.
        EXPECT_LE(cut.size(), c.maxBytes) << c.name;
    }
    // Without a bound argument, boundedMessageText uses messageTextBytes.
    EXPECT_EQ(boundedMessageText(longest + "a"), boundedMessageText(longest + "a", messageTextBytes));
}

TEST(MessageText, ErrorsQuoteAtMostHalfAMessage) {
    const std::string word(10 * messageTextBytes, 'x');
    // The quoted word is cut to at most half a message. A word ten messages long therefore still
    // gives a message within messageTextBytes/2 plus 64 bytes for the rest, ending with the mark
    // and the usual position and detail.
    const std::string message = parser_error_msg(word.c_str(), 3, "unknown card suit").what();
    EXPECT_LE(message.size(), messageTextBytes / 2 + 64) << message.size();
    const std::string tail = std::string(cutTextMark) + "\" at position 3: unknown card suit";
    ASSERT_GE(message.size(), tail.size());
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail);
}

}  // namespace
