#pragma once
// Card model: card sets, single cards, four-hand deals, the numbering of
// players, suits, strains and ranks, and the letters that stand for them.
//
// Everything here is plain data and stateless functions; nothing throws and
// nothing allocates except rankText (the string it returns). Arguments outside
// the stated ranges are the caller's error: the tables are indexed unchecked.
#include <cstdint>
#include <iosfwd>
#include <string>

namespace kestrin {

// ---------------------------------------------------------------------------
// Numbering

// Seats: next clockwise is (p + 1) & 3, partner (p + 2) & 3; North-South even.
enum Player : int { North = 0, East = 1, South = 2, West = 3 };
// Suits 0-3 and strains 0-4 (a strain is a suit or no trump).
enum Strain : int { Clubs = 0, Diamonds = 1, Hearts = 2, Spades = 3, NoTrump = 4 };

constexpr int playerCount = 4;
constexpr int suitCount = 4;
constexpr int strainCount = 5;
constexpr int rankCount = 13;
constexpr int packSize = 52;
constexpr int handSize = 13;

constexpr int nextPlayer(int p) { return (p + 1) & 3; }
constexpr int partnerOf(int p) { return (p + 2) & 3; }
constexpr int previousPlayer(int p) { return (p + 3) & 3; }
constexpr bool sameSide(int a, int b) { return ((a ^ b) & 1) == 0; }

// ---------------------------------------------------------------------------
// Suit masks and rank bits
//
// A suit mask is 16 bits: bit r (0 = deuce ... 12 = ace) is set when the card
// of rank index r is present; bits 13-15 are always 0. A rank bit is a suit
// mask with exactly one bit set, so comparing rank bits compares the cards.

using SuitMask = std::uint16_t;
using RankBit = std::uint16_t;

constexpr SuitMask fullSuit = 0x1fff;
constexpr RankBit rankDeuce = 0x0001;
constexpr RankBit rankTen = 0x0100;
constexpr RankBit rankJack = 0x0200;
constexpr RankBit rankQueen = 0x0400;
constexpr RankBit rankKing = 0x0800;
constexpr RankBit rankAce = 0x1000;

// ---------------------------------------------------------------------------
// Card sets
//
// One 64-bit value of four 16-bit suit lanes, suit s in bits 16s..16s+15
// (clubs 0-15, diamonds 16-31, hearts 32-47, spades 48-63); the card of suit s
// and rank index r is bit 16s + r. Union is OR, intersection AND, removal AND
// NOT, complement within the pack NOT then AND fullPack.
using CardSet = std::uint64_t;

constexpr CardSet fullPack = 0x1fff1fff1fff1fffULL;
constexpr CardSet emptySet = 0;
constexpr int suitShift(int suit) { return 16 * suit; }

// Suit s of a set as its 13-bit mask.
constexpr SuitMask suitOf(CardSet set, int suit) {
    return static_cast<SuitMask>(set >> suitShift(suit));
}
// A suit mask placed in lane s of a set.
constexpr CardSet suitSet(int suit, SuitMask mask) {
    return static_cast<CardSet>(mask) << suitShift(suit);
}
// The set with lane s replaced by mask.
constexpr CardSet withSuit(CardSet set, int suit, SuitMask mask) {
    return (set & ~suitSet(suit, 0xffff)) | suitSet(suit, mask);
}
constexpr CardSet complementOf(CardSet set) { return ~set & fullPack; }

// Population count by bit-parallel adds: constant time and no table.
constexpr int bitCount(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}
constexpr int cardCount(CardSet set) { return bitCount(set); }
constexpr int suitLength(SuitMask mask) { return bitCount(mask); }

// Rank index of a rank bit: the number of ranks below it.
constexpr int rankIndex(RankBit bit) {
    return bitCount(static_cast<std::uint16_t>(bit - 1));
}
constexpr RankBit rankBitOf(int rankIndex) { return static_cast<RankBit>(1u << rankIndex); }
// Highest and lowest card of a suit mask as rank bits (0 for a void).
constexpr RankBit highestRank(SuitMask mask) {
    unsigned s = mask;
    s |= s >> 1;
    s |= s >> 2;
    s |= s >> 4;
    s |= s >> 8;
    return static_cast<RankBit>(s ^ (s >> 1));
}
constexpr RankBit lowestRank(SuitMask mask) {
    return static_cast<RankBit>(mask & (0u - mask));
}
// The card's rank and every rank above it (0 for no card).
constexpr SuitMask ranksFrom(RankBit card) { return static_cast<SuitMask>((0u - card) & fullSuit); }
// Every rank above the card's (0 for no card).
constexpr SuitMask ranksAbove(RankBit card) { return static_cast<SuitMask>(ranksFrom(card) & ~card); }

// ---------------------------------------------------------------------------
// Single cards
//
// Four bytes: suit, a spare byte (always 0), the 16-bit rank bit. Packed into
// one 32-bit word as suit | rank << 16, which has the same byte layout.
struct Card {
    std::uint8_t suit;
    std::uint8_t spare;
    std::uint16_t rank;
};
static_assert(sizeof(Card) == 4, "a card packs into 32 bits");

using PackedCard = std::uint32_t;

constexpr Card makeCard(int suit, RankBit rank) {
    return Card{static_cast<std::uint8_t>(suit), 0, rank};
}
constexpr PackedCard packCard(Card card) {
    return static_cast<PackedCard>(card.suit) | static_cast<PackedCard>(card.rank) << 16;
}
constexpr PackedCard packCard(int suit, RankBit rank) {
    return static_cast<PackedCard>(suit & 0xff) | static_cast<PackedCard>(rank) << 16;
}
constexpr Card unpackCard(PackedCard packed) {
    return Card{static_cast<std::uint8_t>(packed & 0xff), 0,
                static_cast<std::uint16_t>(packed >> 16)};
}
constexpr CardSet cardSetOf(Card card) { return suitSet(card.suit, card.rank); }
constexpr bool operator==(Card a, Card b) { return a.suit == b.suit && a.rank == b.rank; }
constexpr bool operator!=(Card a, Card b) { return !(a == b); }

// ---------------------------------------------------------------------------
// Four-hand deals
//
// Four card sets indexed by player (North, East, South, West). A plain record:
// `Hands h{}` is an empty deal. The readers and checks live in
// deal_notation.cpp, the writers in deal_writers.cpp.
struct Hands {
    CardSet hand[playerCount];

    CardSet& operator[](int player) { return hand[player]; }
    const CardSet& operator[](int player) const { return hand[player]; }
    // Union of the four hands.
    CardSet allCards() const { return hand[0] | hand[1] | hand[2] | hand[3]; }

    // All four hands empty.
    void clear();
    // Player index of the first player of order whose hand is empty; -1 if none.
    int firstEmptyHand(const char* order) const;
    // Reads one hand into the first empty player of order; returns its place
    // in order, 3 when the fourth hand was completed, -1 when nothing was read.
    int readNextHand(std::istream& in, const char* order, bool complete, bool lineWords);
    // Clears, then reads hands until every player of order holds cards.
    std::istream& readHands(std::istream& in, const char* order, bool complete, bool lineWords);
    // North, four rows of West/East holdings (spades first), South.
    std::istream& readDiagram(std::istream& in, bool complete, bool skipJunk);
    // "N:" followed by the hands clockwise from that player.
    std::istream& readPBNDeal(std::istream& in);
    // Optional dealer digit, then South, West, North, East separated by ','.
    // Returns the dealer or -1.
    int readLINDeal(const char* text);
    int readLINDealFromStream(std::istream& in);
    // Gives a lone empty hand the rest of the pack when the others hold 13.
    bool completeFourthHand();
    // Throws std::runtime_error for a hand over 13 cards or a card held twice.
    void validate() const;

    // Player letter, ':' and the hands clockwise from first, each ANDed with mask.
    std::ostream& writePBNDeal(std::ostream& out, int first, CardSet mask) const;
    std::string pbnDealText(int first, CardSet mask) const;
};

// ---------------------------------------------------------------------------
// Letters and symbols

extern const char playerLetters[];   // "NESW"
extern const char suitLetters[];     // "CDHS"
extern const char strainLetters[];   // "CDHSN"
extern const char rankLetters[];     // "23456789TJQKA"

// Rank bits of the letter ranks, indexed by character - 'A' for 'A'..'t'.
constexpr int rankLetterTableSize = 52;
extern const std::uint16_t rankLetterTable[rankLetterTableSize];

// Rank bit of a one-character rank ('2'-'9', T J Q K A in either case); 0 otherwise.
inline RankBit rankBitFromChar(char c) {
    if (c >= '2' && c <= '9') return static_cast<RankBit>(1u << (c - '2'));
    if (c >= 'A' && c < 'A' + rankLetterTableSize) return rankLetterTable[c - 'A'];
    return 0;
}
// True for a character that is a one-character rank.
inline bool isRankChar(char c) { return rankBitFromChar(c) != 0; }

// Reads the rank token at *cursor ("10" for the ten, or one rank character)
// and moves past it; returns 0 and leaves the cursor when none starts there.
inline RankBit readRankToken(const char** cursor) {
    const char* p = *cursor;
    if (p[0] == '1') {
        if (p[1] != '0') return 0;
        *cursor = p + 2;
        return rankTen;
    }
    RankBit bit = rankBitFromChar(p[0]);
    if (bit) *cursor = p + 1;
    return bit;
}

// True for exactly one of the 13 rank bits.
constexpr bool isRankBit(RankBit bit) { return bit != 0 && (bit & (bit - 1)) == 0 && bit <= rankAce; }
// The rank letter; '?' for anything that is not one rank bit (a zeroed trick
// record, a whole suit mask), which would otherwise index past the letters.
inline char rankChar(RankBit bit) { return isRankBit(bit) ? rankLetters[rankIndex(bit)] : '?'; }
// The rank letter as a string, except "10" for the ten.
std::string rankText(RankBit bit);

inline int playerFromChar(char c) {
    switch (c) {
    case 'N': case 'n': return North;
    case 'E': case 'e': return East;
    case 'S': case 's': return South;
    case 'W': case 'w': return West;
    default: return -1;
    }
}
inline char playerChar(int player) { return playerLetters[player]; }

inline int suitFromChar(char c) {
    switch (c) {
    case 'C': case 'c': return Clubs;
    case 'D': case 'd': return Diamonds;
    case 'H': case 'h': return Hearts;
    case 'S': case 's': return Spades;
    default: return -1;
    }
}
inline char suitChar(int suit) { return suitLetters[suit]; }

inline int strainFromChar(char c) {
    if (c == 'N' || c == 'n') return NoTrump;
    return suitFromChar(c);
}
inline char strainChar(int strain) { return strainLetters[strain]; }

// UTF-8 suit symbol (static text, never null).
const char* suitSymbol(int suit);

// ---------------------------------------------------------------------------
// Suit-length key: sixteen 4-bit counts, player h's suit s at bits 16h + 4s,
// the number of cards of suit s that h still holds (never above 13).

constexpr int suitLengthShift(int player, int suit) { return 16 * player + 4 * suit; }

inline std::uint64_t suitLengthKey(CardSet remaining, const Hands& hands) {
    std::uint64_t key = 0;
    for (int h = 0; h < playerCount; ++h) {
        CardSet held = remaining & hands[h];
        for (int s = 0; s < suitCount; ++s)
            key |= static_cast<std::uint64_t>(suitLength(suitOf(held, s))) << suitLengthShift(h, s);
    }
    return key;
}

// Player h's count of suit s in a suit-length key.
constexpr int keyedSuitLength(std::uint64_t key, int player, int suit) {
    return static_cast<int>((key >> suitLengthShift(player, suit)) & 0xf);
}

inline int suitLengthCardCount(std::uint64_t key) {
    int total = 0;
    while (key) {
        total += static_cast<int>(key & 0xf);
        key >>= 4;
    }
    return total;
}

inline std::uint8_t longestSuitLength(const CardSet& set) {
    int longest = 0;
    for (int s = 0; s < suitCount; ++s) {
        int n = suitLength(suitOf(set, s));
        if (n > longest) longest = n;
    }
    return static_cast<std::uint8_t>(longest);
}

}  // namespace kestrin
