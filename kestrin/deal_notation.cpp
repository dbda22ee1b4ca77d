/*
 * Reads whole deals into the four hands of a Hands record from several layouts: seat-ordered
 * hands, a diagram, PBN-style and LIN-style deal strings. It also checks a finished deal. The
 * stream readers build each hand through readHand and pass in the cards already taken, so no card
 * can be dealt twice. readNextHand fills the first empty seat of a seat order, and readHands and
 * readPBNDeal call it until firstEmptyHand finds no empty seat. When three full hands are read and
 * completion is asked for, the fourth hand is the complement of the other three.
 */
#include "kestrin/deal_notation.h"

#include "kestrin/hand_notation.h"
#include "kestrin/parser_error.h"

#include <cctype>
#include <cstring>
#include <stdexcept>

namespace kestrin {

namespace {

// Seat orders clockwise from each player.
const char* const clockwiseFrom[playerCount] = {"NESW", "ESWN", "SWNE", "WNES"};

const char* const unknownSuitMessage = "unknown card suit";
const char* const unevenDealMessage =
    "not an distribiution where each player has as muny cards as others";

// A LIN deal of this many cards leaves the fourth hand to the rest of the pack.
constexpr int threeHandsOfCards = 3 * handSize;

// Player at a place of a seat order; the order is the caller's to get right,
// the mask only keeps a wrong letter from indexing outside the record.
int seatAt(const char* order, int place) { return playerFromChar(order[place]) & 3; }

// Narrows a card count for the int8 arguments of bad_suit_len; counts of a deal are at most 52, so
// they fit.
std::int8_t countOf(CardSet set) { return static_cast<std::int8_t>(cardCount(set)); }

}  // namespace

// The cast to unsigned char keeps isspace defined for negative char values; at the end of input
// get also sets failbit, which readPBNDeal tests.
int skipSpaces(std::istream& in) {
    for (;;) {
        const int c = in.get();
        if (c == std::char_traits<char>::eof() || !std::isspace(static_cast<unsigned char>(c)))
            return c;
    }
}

void Hands::clear() {
    for (CardSet& h : hand) h = 0;
}

// A hand with no cards counts as not yet read; returns the player, not the place in the order.
int Hands::firstEmptyHand(const char* order) const {
    for (int place = 0; place < playerCount; ++place) {
        const int player = seatAt(order, place);
        if (!hand[player]) return player;
    }
    return -1;
}

// Scans the order up to the first empty seat, collecting the cards already dealt and the count of
// the last filled hand. Returns the place in the order that was filled, 3 when the fourth hand was
// completed, or -1 when all four already hold cards.
int Hands::readNextHand(std::istream& in, const char* order, bool complete, bool lineWords) {
    CardSet used = 0;
    int previousCount = 0;
    int place = 0;
    for (; place < playerCount; ++place) {
        const CardSet h = hand[seatAt(order, place)];
        if (!h) break;
        used |= h;
        previousCount = cardCount(h);
    }
    if (place == playerCount) return -1;

    CardSet read = 0;
    // Reads into a temporary, so a failed parse leaves the record's hand untouched; cards in used
    // are refused.
    readHand(read, in, used, true, lineWords);
    // Every hand after the first must match the one before: after a 13-card hand, reading 12 cards
    // throws bad_suit_len with 13 and 12.
    if (place > 0 && cardCount(read) != previousCount)
        throw bad_suit_len("", -1, static_cast<std::int8_t>(previousCount), countOf(read));
    hand[seatAt(order, place)] = read;
    // With three full hands and completion on, the fourth is what is left: 52 - 39 = 13 cards,
    // filled without reading.
    if (place == 2 && complete && previousCount == handSize) {
        hand[seatAt(order, 3)] = complementOf(used | read);
        return 3;
    }
    return place;
}

std::istream& Hands::readHands(std::istream& in, const char* order, bool complete,
                               bool lineWords) {
    // Clearing first matters because firstEmptyHand treats any held cards as already read.
    clear();
    while (firstEmptyHand(order) >= 0) readNextHand(in, order, complete, lineWords);
    return in;
}

// Expects North's hand, then one row per suit with West's and East's suit words, then South's
// hand. Hands are stored only at the end, so a throw leaves the record unchanged.
std::istream& Hands::readDiagram(std::istream& in, bool complete, bool skipJunk) {
    CardSet north = 0;
    for (;;) {
        try {
            north = 0;
            // Each failed attempt has already consumed the words it read, so skipping junk moves
            // forward through the input.
            readHand(north, in, 0, true, false);
            break;
        } catch (const parser_error&) {
            // Titles and other words before the diagram are passed over.
            if (!skipJunk || !in.good()) throw;
        }
    }

    // West and East (and South when read) must hold as many cards as North.
    const std::int8_t expected = countOf(north);
    CardSet used = north;
    CardSet west = 0, east = 0;
    bool markers = false;
    std::string word;
    for (int row = 0; row < suitCount; ++row) {
        const int suit = writtenSuitOrder[row];
        readPlainWord(in, word);
        // The first word of the first row decides whether every West and East suit word is
        // preceded by a marker word.
        if (row == 0) {
            // Unlike a hand's first word, a lone '=' here is a marker: only '-' is a void.
            markers = isMarkerWord(word) || word == "=";
            if (markers) readPlainWord(in, word);
        } else if (markers) {
            readPlainWord(in, word);
        }
        // used holds North's cards and those placed so far in this suit, so a card shown twice is
        // refused.
        const SuitMask westSuit = parseSuit(word.c_str(), suitOf(used, suit));
        west |= suitSet(suit, westSuit);
        used |= suitSet(suit, westSuit);

        readPlainWord(in, word);
        if (markers) readPlainWord(in, word);
        const SuitMask eastSuit = parseSuit(word.c_str(), suitOf(used, suit));
        east |= suitSet(suit, eastSuit);
        used |= suitSet(suit, eastSuit);
    }
    if (countOf(west) != expected) throw bad_suit_len("", -1, expected, countOf(west));
    if (countOf(east) != expected) throw bad_suit_len("", -1, expected, countOf(east));

    CardSet south = 0;
    // South is derived only when North is full and completion is asked for; otherwise it is read.
    if (expected == handSize && complete)
        south = complementOf(used);
    else
        readHand(south, in, 0, true, false);

    hand[North] = north;
    hand[East] = east;
    hand[South] = south;
    hand[West] = west;
    return in;
}

std::istream& Hands::readPBNDeal(std::istream& in) {
    // The first non-blank character names the player who comes first; the colon must follow it
    // directly.
    const int first = skipSpaces(in);
    if (in.fail()) throw unexpected_end();
    const int colon = in.get();
    // An input that stops after the player letter has ended, not misspelt.
    if (in.fail()) throw unexpected_end();
    if (colon != ':') throw no_expected_exprassion("", -1, ":", "");
    const int player = playerFromChar(static_cast<char>(first));
    if (player < 0)
        throw no_expected_exprassion("", -1, "player name (N, E, S or W)",
                                     std::string(1, static_cast<char>(first)));
    clear();
    // The first player's order decides the seats: "E:" reads hands for E, S, W, N.
    const char* order = clockwiseFrom[player];
    while (firstEmptyHand(order) >= 0) readNextHand(in, order, true, false);
    return in;
}

// Optional dealer digit, then comma-separated hands starting with South and moving on by
// nextPlayer. Each hand is suit letters followed by their ranks. Returns the dealer, or -1 when no
// digit is given.
int Hands::readLINDeal(const char* text) {
    const char* p = text;
    int dealer = -1;
    if (*p >= '1' && *p <= '4') {
        // '3' gives (3 + 1) & 3 = 0 and '4' gives 5 & 3 = 1.
        dealer = (*p - '0' + 1) & 3;  // 1 South, 2 West, 3 North, 4 East
        ++p;
    }
    clear();
    int player = South;
    int suit = -1;  // ranks before the first suit letter of a hand are refused
    CardSet used = 0;
    for (; *p; ++p) {
        // Positions are 1-based in the whole text, dealer digit included.
        const int position = static_cast<int>(p - text) + 1;
        const char c = *p;
        if (const RankBit bit = rankBitFromChar(c)) {
            if (suit < 0) throw parser_error_msg(text, position, unknownSuitMessage);
            // used covers every hand read so far, so a card repeated across hands is refused too.
            if (suitOf(used, suit) & bit) throw card_already_in_use(text, position, bit);
            hand[player] |= suitSet(suit, bit);
            used |= suitSet(suit, bit);
        } else if (suitFromChar(c) >= 0) {
            suit = suitFromChar(c);
        } else if (c == ',') {
            player = nextPlayer(player);
            // Each hand must name a suit before its first rank.
            suit = -1;
        } else {
            throw unexpected_character(text, position);
        }
    }
    // With 39 cards given, the missing hand gets the remaining 13, placed in the first empty seat
    // in N, E, S, W order.
    if (cardCount(used) == threeHandsOfCards) {
        const int empty = firstEmptyHand(clockwiseFrom[North]);
        if (empty >= 0) hand[empty] = complementOf(used);
    }
    const int count = cardCount(hand[North]);
    // Every hand must match North's count; the error carries no position.
    for (int h = East; h < playerCount; ++h)
        if (cardCount(hand[h]) != count) throw parser_error_msg(text, -1, unevenDealMessage);
    return dealer;
}

int Hands::readLINDealFromStream(std::istream& in) {
    std::string word;
    // The LIN text is one white-space word, so it cannot contain blanks.
    readPlainWord(in, word);
    return readLINDeal(word.c_str());
}

// Fills the one empty hand only when the other three hold 13 cards each. It returns false with
// nothing changed when no hand is empty, two are empty, or a held hand is short.
bool Hands::completeFourthHand() {
    int empty = -1;
    CardSet held = 0;
    for (int h = 0; h < playerCount; ++h) {
        if (!hand[h]) {
            if (empty >= 0) return false;
            empty = h;
        } else if (cardCount(hand[h]) != handSize) {
            return false;
        }
        held |= hand[h];
    }
    if (empty < 0) return false;
    hand[empty] = complementOf(held);
    return true;
}

void Hands::validate() const {
    // Hands are first checked for more than 13 cards, then for cards held twice.
    for (int h = 0; h < playerCount; ++h)
        if (cardCount(hand[h]) > handSize)
            throw std::runtime_error(
                concatText("Player ", playerChar(h), " has more than 13 cards."));
    CardSet seen = 0, twice = 0;
    for (int h = 0; h < playerCount; ++h) {
        // twice gathers the cards a hand shares with the hands before it: a card in both North and
        // South is in seen when South is reached.
        twice |= seen & hand[h];
        seen |= hand[h];
    }
    if (twice)
        throw std::runtime_error(concatText("Following cards are in more than one hand: ",
                                            cardSetText(twice, false)));
}

}  // namespace kestrin
