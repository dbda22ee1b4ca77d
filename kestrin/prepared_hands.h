#pragma once
// A deal with per-suit tables for the double-dummy search: normal forms of
// holdings and what a side can cash in a suit from either hand.
//
// The tables depend only on the deal, but a search touches a small share of
// the 4 x 8192 holdings, so they are filled lazily: prepare() only bumps a
// generation number, and a holding's row is computed on its first read and
// stamped with the generation. Preparing a deal therefore costs next to
// nothing, and no table is ever cleared. Reading a row may write it, so the
// readers of the tables are not const: a PreparedHands, like the solver that
// holds it, belongs to one thread at a time. Cashing rows missing from the
// tables are looked up in the thread's CashAnalysisCache before they are
// computed.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "kestrin/card.h"

namespace kestrin {

// What the leader's side cashes in one suit when the opponents never win.
struct QuickTrickRecord {
    std::int16_t score;      // (tricks - tricks led by partner) x 256, lead ordering
    std::uint16_t relevant;  // ranks the result depends on
    std::int8_t tricks;      // tricks cashed in a row
    std::int8_t rounds;      // rounds of the suit they take
    std::int32_t endHand;    // player on lead afterwards: leader or partner
};

// Scratch of the cashing analysis of one leader and holding.
struct CashAnalysisEntry {
    std::uint16_t relevantLeaderEnd;
    std::uint16_t relevantPartnerEnd;
    std::int8_t roundsLeaderEnd;
    std::int8_t roundsPartnerEnd;
    std::int8_t tricksLeaderEnd;   // ending with the lead in the leader's hand
    std::int8_t tricksPartnerEnd;  // ending in partner's hand; 0 when impossible
};

// Cashing analyses kept across deals. An analysis depends only on which
// player holds each card of the holding from the lowest up (see
// prepared_hands.cpp), so one cache serves every deal; there is one per
// thread, shared by every PreparedHands filled on that thread, because the
// estimators build a new solver for every dealt deal.
class CashAnalysisCache {
public:
    struct Slot {
        std::uint32_t key;   // 0 = empty
        std::uint64_t data;
    };
    // The calling thread's cache (1 MB, allocated on first use).
    static CashAnalysisCache& thisThread();
    Slot& slot(std::uint32_t key);

private:
    CashAnalysisCache();
    std::unique_ptr<Slot[]> slots_;
};

class PreparedHands {
public:
    static constexpr int holdings = 8192;  // every 13-bit suit mask

    Hands hands{};              // as dealt, never changed by play
    CardSet sideCards[4] = {};  // per player: the cards of that player's side

    PreparedHands();
    // A copy takes the deal as prepared, not the filled rows: they refill on
    // demand (mostly from the cache), which is cheaper than copying megabytes.
    PreparedHands(const PreparedHands& other);
    PreparedHands& operator=(const PreparedHands& other);
    // Makes the tables describe `hands` again (cheap: rows refill on demand).
    void prepare();
    // Empties the hands and side unions; the tables are left alone.
    void clear();
    void clearSides();
    int firstEmptyHand(const char* order) const { return hands.firstEmptyHand(order); }

    // Readers of Hands, preparing the deal once it is complete.
    std::istream& readNextHand(std::istream& in, const char* order, bool complete, bool lineWords);
    std::istream& readHands(std::istream& in, const char* order, bool complete, bool lineWords);
    std::istream& readDiagram(std::istream& in, bool complete, bool skipJunk);
    std::istream& readPBNDeal(std::istream& in);
    int readLINDeal(const char* text);
    int readLINDealFromStream(std::istream& in);
    std::ostream& writePBNDeal(std::ostream& out, int first, CardSet mask) const {
        return hands.writePBNDeal(out, first, mask);
    }
    std::string pbnDealText(int first, CardSet mask) const { return hands.pbnDealText(first, mask); }

    // Normal form of holding j of suit s: from the top down every card is
    // replaced by the highest card of the same player below the replacement
    // of the card above it. Positions with equal normal forms are equivalent.
    std::uint16_t relativeRanks(int suit, std::uint16_t j) {
        const std::uint32_t row = normal_[suit][j];
        if ((row >> 16) != generation_) return fillNormalForm(suit, j);
        return static_cast<std::uint16_t>(row);
    }
    // What `leader`'s side cashes in suit s when only the cards j are left.
    QuickTrickRecord cashRecords(int leader, int suit, std::uint16_t j) {
        const CashRow* row = &cashRows_[suit][j];
        if (row->stamp != generation_) row = &fillCashAnalysis(suit, j);
        const unsigned counts = row->counts[leader], partners = row->counts[leader ^ 2];
        return {static_cast<std::int16_t>((static_cast<int>(counts & countMask) -
                                           static_cast<int>(partners & countMask)) * 256),
                row->relevant[leader], static_cast<std::int8_t>(counts & countMask),
                static_cast<std::int8_t>(counts >> roundsShift),
                (row->partnerEnds >> leader) & 1 ? (leader + 2) & 3 : leader};
    }
    // The cards of j that k rounds of the suit can reach: each player's k
    // highest cards of j. Empty for k = 0.
    std::uint16_t roundLimited(int suit, std::uint16_t j, int k) const;
    std::uint16_t suitOfHand(int player, int suit) const { return suitOf(hands[player], suit); }

private:
    void clearStamps();
    // Marks every row stale.
    void nextGeneration();
    std::uint16_t fillNormalForm(int suit, std::uint16_t j);
    // The records of the four leaders of one suit and holding, 16 bytes.
    struct CashRow {
        std::uint16_t relevant[4];
        std::uint8_t counts[4];     // tricks at bits 0-3, rounds at bits 4-7
        std::uint16_t stamp;        // the generation that filled the row
        std::uint8_t partnerEnds;   // bit v: leader v's cashing ends in partner's hand
        std::uint8_t scratchReady;  // 1 when scratch_ holds the row's analysis
    };
    static constexpr unsigned countMask = 0xf;
    static constexpr int roundsShift = 4;
    static_assert(sizeof(CashRow) == 16, "four rows to a cache line");

    // Fills the row; the scratch only when asked or when analysed afresh
    // (a cache hit leaves it, as only a larger holding's analysis reads it).
    const CashRow& fillCashAnalysis(int suit, std::uint16_t j, bool withScratch = false);
    const CashRow& finishCashRecords(int suit, std::uint16_t j, const CashAnalysisEntry* entries,
                                     bool scratchReady);
    const CashAnalysisEntry& scratch(int leader, int suit, std::uint16_t j) {
        const CashRow& row = cashRows_[suit][j];
        if (row.stamp != generation_ || !row.scratchReady) fillCashAnalysis(suit, j, true);
        return scratch_[suit][j][leader];
    }

    // A row is valid when its stamp equals the generation. Stamps start at 0
    // and the generation at 1; it is 16 bits wide (normal forms keep it in
    // their upper half), and wrapping around clears the stamps.
    static constexpr std::uint32_t generationLimit = 0xffff;
    std::uint32_t generation_ = 1;
    // Per suit and holding: generation << 16 | normal form.
    std::uint32_t normal_[4][holdings] = {};
    // Per suit and holding: the cashing records (see above).
    CashRow cashRows_[4][holdings] = {};
    // Scratch is written before it is read (see the row stamps), so it is
    // never cleared: most of its pages are never touched at all.
    CashAnalysisEntry scratch_[4][holdings][4];
};

std::istream& operator>>(std::istream& in, PreparedHands& hands);

}  // namespace kestrin
