#include "kestrin/prepared_hands.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "kestrin/suit_tables.h"

namespace kestrin {

namespace {

// Cards of any holding never exceed this, so it stands for "no bound yet".
constexpr int noCount = 14;

// The cashing analysis of a holding depends only on which player holds each
// of its cards from the lowest up, not on their ranks, the rest of the deal or
// the suit: every step compares cards of the holding, and every relevant mask
// is empty or the ranks from one of its cards up. So it is kept across deals
// in a per-thread direct-mapped cache keyed by that sequence of holders, with
// each relevant mask stored as the number of the holding's cards it covers.
//
// Key (bit 31 set to tell it from an empty slot):
//   bits 0-25   holder of the i-th lowest card at bits 2i, 2i+1
//   bits 26-29  number of cards
// Data: the entries of the two players of the side holding the top card
// (the other side's entries are all zero), the one with the lower seat
// number at bits 0-23, partner at bits 24-47; each entry:
//   bits 0-3 tricksLeaderEnd, 4-7 tricksPartnerEnd, 8-11 roundsLeaderEnd,
//   12-15 roundsPartnerEnd, 16-19 cards covered by relevantLeaderEnd,
//   20-23 cards covered by relevantPartnerEnd.
struct CashCacheSlot {
    std::uint32_t key;
    std::uint64_t data;
};
constexpr int holderBits = 2;
constexpr int cardCountShift = holderBits * rankCount;
constexpr std::uint32_t cashKeyValid = std::uint32_t{1} << 31;
constexpr int fieldBits = 4;  // every count of a field is at most 13
constexpr std::uint64_t fieldMask = (1u << fieldBits) - 1;
constexpr int entryBits = 6 * fieldBits;
// 64 Ki slots of 16 bytes (1 MB a thread): the keys do not name ranks, so
// the holdings of many deals share them.
constexpr int cashCacheBits = 16;
constexpr std::uint64_t goldenRatio64 = 0x9E3779B97F4A7C15ull;  // Fibonacci hashing

CashCacheSlot& cashCacheSlot(std::uint32_t key) {
    thread_local std::unique_ptr<CashCacheSlot[]> slots;
    if (!slots) slots.reset(new CashCacheSlot[std::size_t{1} << cashCacheBits]());
    return slots[(key * goldenRatio64) >> (64 - cashCacheBits)];
}

// The holder of any card of a suit, read from two masks: bit 0 of the seat
// is set for East and West, bit 1 for South and West.
struct SuitHolders {
    std::uint16_t odd, high;
    explicit SuitHolders(const std::uint16_t held[playerCount])
        : odd(held[East] | held[West]), high(held[South] | held[West]) {}
    int of(std::uint16_t card) const { return ((odd & card) ? 1 : 0) | ((high & card) ? 2 : 0); }
};

// A holding's cards from the lowest up, and its cache key.
struct HoldingSequence {
    std::uint16_t cards[rankCount];
    int count;
    std::uint32_t key;
};

HoldingSequence sequenceOf(std::uint16_t j, const std::uint16_t held[playerCount]) {
    HoldingSequence q;
    const SuitHolders holderOf(held);
    std::uint32_t holders = 0;
    int i = 0;
    for (std::uint16_t rest = j; rest; rest &= rest - 1, ++i) {
        const std::uint16_t card = lowestRank(rest);
        q.cards[i] = card;
        holders |= static_cast<std::uint32_t>(holderOf.of(card)) << (holderBits * i);
    }
    q.count = i;
    q.key = cashKeyValid | static_cast<std::uint32_t>(i) << cardCountShift | holders;
    return q;
}

// Relevant masks as the number of the holding's cards they cover, and back.
std::uint64_t coveredCards(std::uint16_t relevant, std::uint16_t j) {
    return static_cast<std::uint64_t>(suitLength(relevant & j));
}
std::uint16_t relevantFrom(std::uint64_t covered, const HoldingSequence& q) {
    return covered ? ranksFrom(q.cards[q.count - static_cast<int>(covered)]) : 0;
}

std::uint64_t packEntry(const CashAnalysisEntry& e, std::uint16_t j) {
    return static_cast<std::uint64_t>(e.tricksLeaderEnd) | static_cast<std::uint64_t>(e.tricksPartnerEnd) << 4 |
           static_cast<std::uint64_t>(e.roundsLeaderEnd) << 8 | static_cast<std::uint64_t>(e.roundsPartnerEnd) << 12 |
           coveredCards(e.relevantLeaderEnd, j) << 16 | coveredCards(e.relevantPartnerEnd, j) << 20;
}
CashAnalysisEntry unpackEntry(std::uint64_t bits, const HoldingSequence& q) {
    CashAnalysisEntry e;
    e.tricksLeaderEnd = static_cast<std::int8_t>(bits & fieldMask);
    e.tricksPartnerEnd = static_cast<std::int8_t>((bits >> 4) & fieldMask);
    e.roundsLeaderEnd = static_cast<std::int8_t>((bits >> 8) & fieldMask);
    e.roundsPartnerEnd = static_cast<std::int8_t>((bits >> 12) & fieldMask);
    e.relevantLeaderEnd = relevantFrom((bits >> 16) & fieldMask, q);
    e.relevantPartnerEnd = relevantFrom((bits >> 20) & fieldMask, q);
    return e;
}

// The lower seat of the side that holds the top card of a non-empty holding.
int topSide(const HoldingSequence& q) {
    return static_cast<int>(q.key >> (holderBits * (q.count - 1))) & 1;
}

// A round won by the partner's card, then `tricks` more on the cards
// `relevant`: the best count so far at one end of the cashing rises to it,
// and an equal count keeps the smaller relevant mask.
inline void takeRound(int tricks, std::uint16_t relevant, int* count, std::uint16_t* mask) {
    if (tricks >= *count) {
        *count = tricks + 1;
        *mask = relevant;
    } else if (tricks + 1 == *count) {
        *mask = std::min(*mask, relevant);
    }
}

// The record of one leader follows from its analysis entry.
QuickTrickRecord recordOf(const CashAnalysisEntry& entry, int v) {
    if (entry.tricksLeaderEnd >= entry.tricksPartnerEnd)
        return {0, entry.relevantLeaderEnd, entry.tricksLeaderEnd, entry.roundsLeaderEnd, v};
    return {0, entry.relevantPartnerEnd, entry.tricksPartnerEnd, entry.roundsPartnerEnd, (v + 2) & 3};
}

}  // namespace

PreparedHands::PreparedHands() = default;

PreparedHands::PreparedHands(const PreparedHands& other) : hands(other.hands) {
    std::copy(std::begin(other.sideCards), std::end(other.sideCards), sideCards);
}

PreparedHands& PreparedHands::operator=(const PreparedHands& other) {
    if (this == &other) return *this;
    hands = other.hands;
    std::copy(std::begin(other.sideCards), std::end(other.sideCards), sideCards);
    nextGeneration();
    return *this;
}

void PreparedHands::nextGeneration() {
    if (++generation_ > generationLimit) {
        clearStamps();
        generation_ = 1;
    }
}

void PreparedHands::clearStamps() {
    std::memset(normal_, 0, sizeof normal_);
    std::memset(cashRows_, 0, sizeof cashRows_);
}

void PreparedHands::prepare() {
    sideCards[North] = sideCards[South] = hands[North] | hands[South];
    sideCards[East] = sideCards[West] = hands[East] | hands[West];
    nextGeneration();
}

void PreparedHands::clear() {
    hands.clear();
    clearSides();
}

void PreparedHands::clearSides() {
    for (CardSet& side : sideCards) side = 0;
}

std::uint16_t PreparedHands::roundLimited(int suit, std::uint16_t j, int k) const {
    std::uint16_t reach = 0;
    for (int p = 0; p < playerCount; ++p) {
        std::uint16_t held = j & suitOfHand(p, suit);
        reach |= held & topRanksTable[held][k];
    }
    return reach;
}

std::uint16_t PreparedHands::fillNormalForm(int suit, std::uint16_t j) const {
    std::uint16_t held[playerCount];
    for (int p = 0; p < playerCount; ++p) held[p] = suitOfHand(p, suit);
    const SuitHolders holderOf(held);
    std::uint16_t form = 0;
    std::uint16_t below = fullSuit;  // the ranks under the replacement of the card above
    for (std::uint16_t rest = j; rest;) {
        const std::uint16_t card = highestRank(rest);
        rest ^= card;
        const std::uint16_t repl = highestRank(static_cast<std::uint16_t>(held[holderOf.of(card)] & below));
        form |= repl;
        below = static_cast<std::uint16_t>(repl - 1);
    }
    normal_[suit][j] = generation_ << 16 | form;
    return form;
}

// Cashing analysis of holding j for all four leaders. Every holding it reads
// has fewer cards, so the recursion through scratch() ends.
const PreparedHands::CashRow& PreparedHands::fillCashAnalysis(int suit, std::uint16_t j, bool withScratch) const {
    std::uint16_t held[4];
    for (int p = 0; p < playerCount; ++p) held[p] = j & suitOfHand(p, suit);
    const HoldingSequence q = sequenceOf(j, held);
    CashCacheSlot* slot = &cashCacheSlot(q.key);
    if (j && slot->key == q.key) {
        const int side = topSide(q);
        CashAnalysisEntry local[playerCount];
        CashAnalysisEntry* entries = withScratch ? scratch_[suit][j] : local;
        const CashAnalysisEntry none{0, 0, 0, 0, 0, 0};
        entries[side ^ 1] = none;
        entries[side ^ 3] = none;
        entries[side] = unpackEntry(slot->data, q);
        entries[side + 2] = unpackEntry(slot->data >> entryBits, q);
        return finishCashRecords(suit, j, entries, withScratch);
    }

    for (int v = 0; v < playerCount; ++v) {
        CashAnalysisEntry entry{0, 0, 0, 0, 0, 0};
        const std::uint16_t L = held[v], X = held[(v + 1) & 3], P = held[(v + 2) & 3],
                            Y = held[(v + 3) & 3], O = X | Y;
        const std::uint16_t mySide = L | P;
        if (mySide < O) {  // the opponents hold the top card
            scratch_[suit][j][v] = entry;
            continue;
        }
        int E0 = 0, F0 = 0;
        const std::uint16_t lowY = lowestRank(Y);
        for (std::uint16_t leads = L; leads; leads &= leads - 1) {
            const std::uint16_t l = lowestRank(leads);
            if (O > (l | P)) continue;  // an opponent beats lead and partner
            int minE = noCount, minF = noCount;
            std::uint16_t accE = 0, accF = 0;
            std::uint16_t xs = X;
            do {
                const std::uint16_t x = lowestRank(xs);
                xs ^= x;
                const std::uint16_t yx = Y | x;
                std::uint16_t A = P;
                if (!(l > yx)) A = P & ranksAbove(highestRank(yx));
                int cntE = 0, cntF = 0;
                std::uint16_t mE = 0, mF = 0;
                std::uint16_t ps = A;
                do {
                    const std::uint16_t p = lowestRank(ps);
                    ps ^= p;
                    const std::uint16_t n = j & static_cast<std::uint16_t>(~(l | p | x | lowY));
                    if (p < l) {
                        const CashAnalysisEntry& e = scratch(v, suit, n);
                        const std::uint16_t extra = (p | x | lowY) ? ranksFrom(l) : 0;
                        if (e.tricksLeaderEnd >= cntE) {
                            cntE = e.tricksLeaderEnd + 1;
                            mE = e.relevantLeaderEnd | extra;
                        }
                        if (e.tricksPartnerEnd >= cntF && e.tricksPartnerEnd != 0) {
                            cntF = e.tricksPartnerEnd + 1;
                            mF = e.relevantPartnerEnd | extra;
                        }
                    } else {
                        const CashAnalysisEntry& e = scratch((v + 2) & 3, suit, n);
                        const std::uint16_t up = ranksFrom(p);
                        if (e.tricksPartnerEnd != 0)
                            takeRound(e.tricksPartnerEnd, e.relevantPartnerEnd | up, &cntE, &mE);
                        takeRound(e.tricksLeaderEnd, e.relevantLeaderEnd | up, &cntF, &mF);
                    }
                } while (ps);
                minE = std::min(minE, cntE);
                accE |= mE;
                minF = std::min(minF, cntF);
                accF |= mF;
            } while (xs);
            if (E0 < minE) {
                E0 = minE;
                entry.relevantLeaderEnd = accE;
            } else if (E0 == minE) {
                entry.relevantLeaderEnd &= accE;
            }
            if (F0 < minF) {
                F0 = minF;
                entry.relevantPartnerEnd = accF;
            } else if (F0 == minF) {
                entry.relevantPartnerEnd &= accF;
            }
        }
        entry.tricksLeaderEnd = static_cast<std::int8_t>(E0);
        entry.tricksPartnerEnd = static_cast<std::int8_t>(F0);

        // Rounds: the longer hand's length, unless one of its cards is not
        // needed for the tricks (then the smaller holding's count stands).
        const int lenL = suitLength(L), lenP = suitLength(P);
        const int M = std::max(lenL, lenP);
        const std::uint16_t H = lenL >= lenP ? L : P;
        entry.roundsLeaderEnd = static_cast<std::int8_t>(E0 <= 1 ? E0 : M);
        entry.roundsPartnerEnd = static_cast<std::int8_t>(F0 <= 1 ? F0 : M);
        if (entry.roundsLeaderEnd > 1 || entry.roundsPartnerEnd > 1) {
            for (std::uint16_t hs = H; hs; hs &= hs - 1) {
                const CashAnalysisEntry& e = scratch(v, suit, j & ~lowestRank(hs));
                if (e.tricksLeaderEnd == E0 && e.roundsLeaderEnd < entry.roundsLeaderEnd) {
                    entry.roundsLeaderEnd = e.roundsLeaderEnd;
                    entry.relevantLeaderEnd = e.relevantLeaderEnd;
                }
                if (e.tricksPartnerEnd == F0 && e.roundsPartnerEnd < entry.roundsPartnerEnd) {
                    entry.roundsPartnerEnd = e.roundsPartnerEnd;
                    entry.relevantPartnerEnd = e.relevantPartnerEnd;
                }
            }
        }
        scratch_[suit][j][v] = entry;
    }
    if (j) {
        // The recursion above may have filled this slot with a smaller holding.
        const int side = topSide(q);
        slot->key = q.key;
        slot->data = packEntry(scratch_[suit][j][side], j) | packEntry(scratch_[suit][j][side + 2], j) << entryBits;
    }
    return finishCashRecords(suit, j, scratch_[suit][j], true);
}

const PreparedHands::CashRow& PreparedHands::finishCashRecords(int suit, std::uint16_t j,
                                                               const CashAnalysisEntry* entries,
                                                               bool scratchReady) const {
    CashRow& row = cashRows_[suit][j];
    row.partnerEnds = 0;
    row.scratchReady = scratchReady;
    for (int v = 0; v < playerCount; ++v) {
        const QuickTrickRecord r = recordOf(entries[v], v);
        row.relevant[v] = r.relevant;
        row.counts[v] = static_cast<std::uint8_t>(r.tricks | r.rounds << roundsShift);
        if (r.endHand != v) row.partnerEnds = static_cast<std::uint8_t>(row.partnerEnds | 1u << v);
    }
    row.stamp = static_cast<std::uint16_t>(generation_);
    return row;
}

}  // namespace kestrin
