#pragma once
// Reading and writing one hand in dot notation, and single suits and cards.
//
// A hand is read in one of three forms:
//   dotted      AKQJT.Q43.KJT.32        (spades.hearts.diamonds.clubs)
//   four words  AKQJT Q43 KJT 32
//   marked      S AKQJT H Q43 D KJT C 32 (one-character marker before each)
// A suit word is rank tokens in any order ("10" or T for the ten, either
// case); an empty word or one starting with '-' or '=' is a void. Errors are
// parser_error exceptions whose text and position refer to the suit word.
#include "kestrin/card.h"

#include <iosfwd>
#include <string>

namespace kestrin {

// Room a suit needs in a writer's buffer: 13 letters and the zero.
constexpr int suitTextCapacity = 14;

// Suits in the order hands and diagram rows are written: spades first.
inline constexpr int writtenSuitOrder[suitCount] = {Spades, Hearts, Diamonds, Clubs};

// A suit marker: a one-character word that can be neither a rank nor a void.
bool isMarkerWord(const std::string& word);
// The next white-space word; none left is an unexpected end.
void readPlainWord(std::istream& in, std::string& word);

// Suit mask of a suit word; a rank in used or repeated in the word is refused.
SuitMask parseSuit(const char* word, SuitMask used);
// Reads one line word: a line end also ends it, and an empty line gives "".
void readSuit(std::istream& in, std::string& word);

// Read one hand, refusing the cards of used. Each suit of out is written as
// soon as it is parsed, so on an exception out may hold some suits; parse
// into a temporary. parseHandText reads white-space words, readHandFromStream
// line words (readSuit).
void parseHandText(CardSet& out, std::istream& in, const CardSet& used, bool dotsAllowed);
void readHandFromStream(CardSet& out, std::istream& in, const CardSet& used, bool dotsAllowed);
void readHand(CardSet& out, std::istream& in, const CardSet& used, bool dotsAllowed,
              bool lineWords);
// One hand from the start of text; anything after it is ignored. A text
// that ends before the hand does is quoted in the error, at the position
// one past its end.
void parseCardSet(CardSet& out, const std::string& text, const CardSet& used, bool dotsAllowed,
                  bool lineWords);

// Rank letters from the highest card down ("-" for a void when voidDash).
// writeSuitRanks writes no zero and returns the end; suitRanksCString adds
// the zero and returns buffer.
char* writeSuitRanks(SuitMask mask, char* buffer, bool voidDash);
char* suitRanksCString(SuitMask mask, char* buffer, bool voidDash);
std::string suitRanksText(SuitMask mask, bool voidDash);

// spades.hearts.diamonds.clubs, a void written as nothing.
std::ostream& writeHand(std::ostream& out, const CardSet& hand);
// The same text; a void is "-" when voidDash.
std::string cardSetText(const CardSet& hand, bool voidDash);

// Suit letter then rank letter: SA, HT, C2.
std::ostream& writeCard(std::ostream& out, PackedCard card);
inline std::ostream& writeCard(std::ostream& out, const Card& card) {
    return writeCard(out, packCard(card));
}
// UTF-8 suit symbol then rank letter.
std::ostream& writeCardSymbol(std::ostream& out, const Card& card);
std::string cardText(const Card& card);
std::string cardSymbolText(const Card& card);

}  // namespace kestrin
