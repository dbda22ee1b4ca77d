/*
 * Parses and writes one hand of cards and its suits and single cards. Input comes from the word
 * readers (readPlainWord for white-space words, readSuit for line words) through readHandWith.
 * readHandWith picks the dotted, four-word or marked form and gives each suit word to
 * parseSuitRange. parseSuitRange turns rank tokens into a SuitMask and refuses unknown characters
 * and cards already in use. The writers fill stack buffers sized by suitTextCapacity and
 * handTextCapacity, ranks from the highest down.
 */
#include "kestrin/hand_notation.h"

#include "kestrin/parser_error.h"

#include <cctype>
#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>

namespace kestrin {

namespace {

bool isVoidMark(char c) { return c == '-' || c == '='; }

// The suit word [begin, end). Errors quote the word itself and count
// positions from its first character.
SuitMask parseSuitRange(const char* begin, const char* end, SuitMask used) {
    // Only the first character decides a void; the rest of such a word is not examined.
    if (begin == end || isVoidMark(*begin)) return 0;
    SuitMask result = 0;
    for (const char* p = begin; p != end;) {
        RankBit bit;
        int length = 1;
        // "10" is taken as one two-character token; a lone '1' gets bit 0 and is refused as an
        // unexpected character.
        if (*p == '1' && p + 1 != end && p[1] == '0') {
            bit = rankTen;
            length = 2;
        } else {
            bit = *p == '1' ? 0 : rankBitFromChar(*p);
        }
        // Positions are 1-based from the start of the suit word: in "AKX" the X is at 3.
        const int position = static_cast<int>(p - begin) + 1;
        if (!bit) {
            throw unexpected_character(std::string(begin, end), position);
        }
        // Refuses ranks held elsewhere and ranks repeated in this word: in "AKA" the second A at
        // position 3.
        if ((result | used) & bit) {
            throw card_already_in_use(std::string(begin, end), position, bit);
        }
        result |= bit;
        p += length;
    }
    return result;
}

bool isBlank(int c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The dotted form: exactly three dots give four suit words. Extra dots stay
// in the club word and are refused there; fewer than three are refused as an
// end of the hand that came too early.
void parseDotted(CardSet& out, const std::string& word, const CardSet& used) {
    const char* begin = word.c_str();
    const char* end = begin + word.size();
    const char* start = begin;
    for (int i = 0; i < suitCount; ++i) {
        const int suit = writtenSuitOrder[i];
        const char* stop = end;
        if (i < suitCount - 1) {
            // Searches only the text after the previous dot; "AK.Q" has no dot for diamonds and
            // throws at position 5, one past the word.
            stop = static_cast<const char*>(std::memchr(start, '.', end - start));
            if (!stop) throw unexpected_end(word, static_cast<int>(word.size()) + 1);
        }
        out = withSuit(out, suit, parseSuitRange(start, stop, suitOf(used, suit)));
        start = stop + 1;
    }
}

template <typename ReadWord>
void readHandWith(CardSet& out, std::istream& in, const CardSet& used, bool dotsAllowed,
                  ReadWord readWord) {
    std::string word;
    readWord(in, word);
    // Only the first word is checked for dots; otherwise the hand takes four or eight words.
    if (dotsAllowed && word.find('.') != std::string::npos) {
        parseDotted(out, word, used);
        return;
    }
    // The first word alone decides the marked form: "S AKQJT H Q43 ..." reads "S", then "AKQJT",
    // and for each later suit the marker and then its word.
    const bool markers = isMarkerWord(word);
    if (markers) readWord(in, word);
    for (int i = 0; i < suitCount; ++i) {
        const int suit = writtenSuitOrder[i];
        if (i > 0) {
            readWord(in, word);
            if (markers) readWord(in, word);  // the marker itself is not checked
        }
        out = withSuit(out, suit,
                       parseSuitRange(word.c_str(), word.c_str() + word.size(), suitOf(used, suit)));
    }
}

}  // namespace

bool isMarkerWord(const std::string& word) {
    return word.size() == 1 && !isRankChar(word[0]) && !isVoidMark(word[0]);
}

void readPlainWord(std::istream& in, std::string& word) {
    // The error carries no text; parseCardSet adds the text when it knows it.
    if (!(in >> word)) throw unexpected_end();
}

SuitMask parseSuit(const char* word, SuitMask used) {
    return parseSuitRange(word, word + std::strlen(word), used);
}

void readSuit(std::istream& in, std::string& word) {
    word.clear();
    for (;;) {
        const int c = in.get();
        // At the end of input get sets failbit; a word already read is still returned, as an empty
        // one would throw.
        if (c == std::char_traits<char>::eof()) {
            if (word.empty()) throw unexpected_end();
            // The word was read: leave only the end-of-file mark, as >> does.
            in.clear(in.rdstate() & ~std::ios::failbit);
            return;
        }
        // A line end stops the word even when it is empty, so an empty line reads as "", a void.
        if (c == '\n') return;
        if (!isBlank(c)) {
            word.push_back(static_cast<char>(c));
            continue;
        }
        if (word.empty()) continue;  // blanks before the word
        // Blanks after the word: consume them up to a line end or the next word.
        for (;;) {
            const int next = in.peek();
            if (next == std::char_traits<char>::eof()) {
                in.clear(in.rdstate() & ~std::ios::failbit);
                return;
            }
            if (next == '\n') {
                in.get();
                return;
            }
            if (!isBlank(next)) return;
            in.get();
        }
    }
}

void parseHandText(CardSet& out, std::istream& in, const CardSet& used, bool dotsAllowed) {
    readHandWith(out, in, used, dotsAllowed, readPlainWord);
}

void readHandFromStream(CardSet& out, std::istream& in, const CardSet& used, bool dotsAllowed) {
    readHandWith(out, in, used, dotsAllowed, readSuit);
}

void readHand(CardSet& out, std::istream& in, const CardSet& used, bool dotsAllowed,
              bool lineWords) {
    if (lineWords)
        readHandFromStream(out, in, used, dotsAllowed);
    else
        parseHandText(out, in, used, dotsAllowed);
}

void parseCardSet(CardSet& out, const std::string& text, const CardSet& used, bool dotsAllowed,
                  bool lineWords) {
    std::istringstream in(text);
    try {
        readHand(out, in, used, dotsAllowed, lineWords);
    } catch (const unexpected_end& e) {
        // The word readers see a stream, not the text: here the text is
        // known, and the hand ran out of words at its end.
        if (!e.text.empty() || text.empty()) throw;
        throw unexpected_end(text, static_cast<int>(text.size()) + 1);
    }
}

char* writeSuitRanks(SuitMask mask, char* buffer, bool voidDash) {
    if (!mask) {
        if (voidDash) *buffer++ = '-';
        return buffer;
    }
    // rankLetters is indexed by the bit position of the rank.
    for (int r = rankCount - 1; r >= 0; --r)
        if (mask & (1u << r)) *buffer++ = rankLetters[r];
    return buffer;
}

char* suitRanksCString(SuitMask mask, char* buffer, bool voidDash) {
    *writeSuitRanks(mask, buffer, voidDash) = '\0';
    return buffer;
}

std::string suitRanksText(SuitMask mask, bool voidDash) {
    char buffer[suitTextCapacity];
    return std::string(buffer, writeSuitRanks(mask, buffer, voidDash));
}

namespace {
// "S.H.D.C" of a hand into buffer; returns the end.
constexpr int handTextCapacity = 4 * (suitTextCapacity - 1) + 3;
// Four suits of at most 13 letters and three dots fit the 55-character buffer; no zero is written,
// and callers use the returned end.
char* writeHandChars(const CardSet& hand, char* buffer, bool voidDash) {
    for (int i = 0; i < suitCount; ++i) {
        if (i > 0) *buffer++ = '.';
        buffer = writeSuitRanks(suitOf(hand, writtenSuitOrder[i]), buffer, voidDash);
    }
    return buffer;
}
}  // namespace

std::ostream& writeHand(std::ostream& out, const CardSet& hand) {
    char buffer[handTextCapacity];
    return out.write(buffer, writeHandChars(hand, buffer, false) - buffer);
}

std::string cardSetText(const CardSet& hand, bool voidDash) {
    char buffer[handTextCapacity];
    return std::string(buffer, writeHandChars(hand, buffer, voidDash));
}

std::ostream& writeCard(std::ostream& out, PackedCard card) {
    const Card c = unpackCard(card);
    // Exactly two characters are written; write takes the length, so no zero is needed.
    const char text[2] = {suitChar(c.suit), rankChar(c.rank)};
    return out.write(text, 2);
}

std::ostream& writeCardSymbol(std::ostream& out, const Card& card) {
    return out << suitSymbol(card.suit) << rankChar(card.rank);
}

std::string cardText(const Card& card) {
    return std::string{suitChar(card.suit), rankChar(card.rank)};
}

std::string cardSymbolText(const Card& card) {
    // suitSymbol gives a string, so the symbol can be several bytes before the rank letter.
    std::string text = suitSymbol(card.suit);
    text.push_back(rankChar(card.rank));
    return text;
}

}  // namespace kestrin
