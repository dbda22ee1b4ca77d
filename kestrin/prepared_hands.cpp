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

// The best a side has found so far at one end of its cashing: how many
// tricks, and the ranks that count depends on.
struct CashEnd {
    int tricks;
    std::uint16_t relevant;
};
// Both ends: the lead back in the leader's hand or in partner's hand (0
// tricks when it cannot end there).
struct CashEnds {
    CashEnd leader, partner;
};

// The four players' cards of the holding, seen from the leader.
struct LeaderView {
    std::uint16_t leader, lho, partner, rho;
    std::uint16_t opponents() const { return lho | rho; }
};

// A round won by the partner's card, then `tricks` more on the cards
// `relevant`: the best count so far at one end of the cashing rises to it,
// and an equal count keeps the smaller relevant mask.
inline void takeRound(int tricks, std::uint16_t relevant, CashEnd* end) {
    if (tricks >= end->tricks) {
        end->tricks = tricks + 1;
        end->relevant = relevant;
    } else if (tricks + 1 == end->tricks) {
        end->relevant = std::min(end->relevant, relevant);
    }
}

// One round of the suit: the leader leads `lead`, the left-hand opponent plays
// `lhoCard`, the right-hand opponent `rhoCard` (its lowest), and partner
// chooses among `partnerCards` (none when empty) the card that leaves the side
// the most tricks, at each end separately. entryOf(player, holding) is the
// analysis of a smaller holding.
template <class EntryOf>
CashEnds bestRound(const EntryOf& entryOf, std::uint16_t j, int leader, std::uint16_t lead, std::uint16_t lhoCard,
                   std::uint16_t rhoCard, std::uint16_t partnerCards) {
    CashEnds best{{0, 0}, {0, 0}};
    std::uint16_t choices = partnerCards;
    do {
        const std::uint16_t p = lowestRank(choices);
        choices ^= p;
        const std::uint16_t rest = j & static_cast<std::uint16_t>(~(lead | p | lhoCard | rhoCard));
        if (p < lead) {
            // The lead wins the round: the leader leads again.
            const CashAnalysisEntry& e = entryOf(leader, rest);
            const std::uint16_t fromLead = (p | lhoCard | rhoCard) ? ranksFrom(lead) : 0;
            if (e.tricksLeaderEnd >= best.leader.tricks) {
                best.leader = {e.tricksLeaderEnd + 1, static_cast<std::uint16_t>(e.relevantLeaderEnd | fromLead)};
            }
            if (e.tricksPartnerEnd >= best.partner.tricks && e.tricksPartnerEnd != 0) {
                best.partner = {e.tricksPartnerEnd + 1, static_cast<std::uint16_t>(e.relevantPartnerEnd | fromLead)};
            }
        } else {
            // Partner's card wins: partner leads next, so the ends swap.
            const CashAnalysisEntry& e = entryOf(partnerOf(leader), rest);
            const std::uint16_t fromCard = ranksFrom(p);
            if (e.tricksPartnerEnd != 0)
                takeRound(e.tricksPartnerEnd, static_cast<std::uint16_t>(e.relevantPartnerEnd | fromCard), &best.leader);
            takeRound(e.tricksLeaderEnd, static_cast<std::uint16_t>(e.relevantLeaderEnd | fromCard), &best.partner);
        }
    } while (choices);
    return best;
}

// What the side is sure of after leading `lead`: the left-hand opponent plays
// its worst card for the side (the smallest count; the ranks of every such
// choice count). Partner may play under the lead only while the lead beats
// both opponents' cards.
template <class EntryOf>
CashEnds afterLead(const EntryOf& entryOf, std::uint16_t j, int leader, const LeaderView& h, std::uint16_t lead) {
    CashEnds sure{{noCount, 0}, {noCount, 0}};
    const std::uint16_t rhoCard = lowestRank(h.rho);
    std::uint16_t lhoCards = h.lho;
    do {
        const std::uint16_t x = lowestRank(lhoCards);
        lhoCards ^= x;
        const std::uint16_t shown = h.rho | x;
        const std::uint16_t partnerCards =
            lead > shown ? h.partner : static_cast<std::uint16_t>(h.partner & ranksAbove(highestRank(shown)));
        const CashEnds round = bestRound(entryOf, j, leader, lead, x, rhoCard, partnerCards);
        sure.leader.tricks = std::min(sure.leader.tricks, round.leader.tricks);
        sure.leader.relevant |= round.leader.relevant;
        sure.partner.tricks = std::min(sure.partner.tricks, round.partner.tricks);
        sure.partner.relevant |= round.partner.relevant;
    } while (lhoCards);
    return sure;
}

// A better lead replaces the best so far; an equally good one keeps only the
// ranks both depend on.
inline void takeLead(const CashEnd& lead, CashEnd* best) {
    if (best->tricks < lead.tricks)
        *best = lead;
    else if (best->tricks == lead.tricks)
        best->relevant &= lead.relevant;
}

// Rounds: the longer hand's length, unless one of its cards is not needed for
// the tricks (then the smaller holding's rounds and ranks stand).
template <class EntryOf>
void countRounds(const EntryOf& entryOf, std::uint16_t j, int leader, const LeaderView& h, CashAnalysisEntry* entry) {
    const int leaderEndTricks = entry->tricksLeaderEnd, partnerEndTricks = entry->tricksPartnerEnd;
    const int lenL = suitLength(h.leader), lenP = suitLength(h.partner);
    const int longest = std::max(lenL, lenP);
    const std::uint16_t longer = lenL >= lenP ? h.leader : h.partner;
    entry->roundsLeaderEnd = static_cast<std::int8_t>(leaderEndTricks <= 1 ? leaderEndTricks : longest);
    entry->roundsPartnerEnd = static_cast<std::int8_t>(partnerEndTricks <= 1 ? partnerEndTricks : longest);
    if (entry->roundsLeaderEnd <= 1 && entry->roundsPartnerEnd <= 1) return;
    for (std::uint16_t cards = longer; cards; cards &= cards - 1) {
        const CashAnalysisEntry& e = entryOf(leader, j & ~lowestRank(cards));
        if (e.tricksLeaderEnd == leaderEndTricks && e.roundsLeaderEnd < entry->roundsLeaderEnd) {
            entry->roundsLeaderEnd = e.roundsLeaderEnd;
            entry->relevantLeaderEnd = e.relevantLeaderEnd;
        }
        if (e.tricksPartnerEnd == partnerEndTricks && e.roundsPartnerEnd < entry->roundsPartnerEnd) {
            entry->roundsPartnerEnd = e.roundsPartnerEnd;
            entry->relevantPartnerEnd = e.relevantPartnerEnd;
        }
    }
}

// The cashing analysis of one leader and holding, from the analyses of the
// smaller holdings: the best lead, then the rounds it takes. Zero when the
// opponents hold the top card.
template <class EntryOf>
CashAnalysisEntry analyseLeader(const EntryOf& entryOf, std::uint16_t j, int leader, const std::uint16_t held[playerCount]) {
    const LeaderView h{held[leader], held[nextPlayer(leader)], held[partnerOf(leader)], held[previousPlayer(leader)]};
    CashAnalysisEntry entry{0, 0, 0, 0, 0, 0};
    if ((h.leader | h.partner) < h.opponents()) return entry;
    CashEnds best{{0, 0}, {0, 0}};
    for (std::uint16_t leads = h.leader; leads; leads &= leads - 1) {
        const std::uint16_t lead = lowestRank(leads);
        if (h.opponents() > (lead | h.partner)) continue;  // an opponent beats lead and partner
        const CashEnds sure = afterLead(entryOf, j, leader, h, lead);
        takeLead(sure.leader, &best.leader);
        takeLead(sure.partner, &best.partner);
    }
    entry.tricksLeaderEnd = static_cast<std::int8_t>(best.leader.tricks);
    entry.relevantLeaderEnd = best.leader.relevant;
    entry.tricksPartnerEnd = static_cast<std::int8_t>(best.partner.tricks);
    entry.relevantPartnerEnd = best.partner.relevant;
    countRounds(entryOf, j, leader, h, &entry);
    return entry;
}

// The record of one leader follows from its analysis entry.
QuickTrickRecord recordOf(const CashAnalysisEntry& entry, int v) {
    if (entry.tricksLeaderEnd >= entry.tricksPartnerEnd)
        return {0, entry.relevantLeaderEnd, entry.tricksLeaderEnd, entry.roundsLeaderEnd, v};
    return {0, entry.relevantPartnerEnd, entry.tricksPartnerEnd, entry.roundsPartnerEnd, (v + 2) & 3};
}

}  // namespace

CashAnalysisCache::CashAnalysisCache() : slots_(new Slot[std::size_t{1} << cashCacheBits]()) {}

CashAnalysisCache& CashAnalysisCache::thisThread() {
    thread_local CashAnalysisCache cache;
    return cache;
}

CashAnalysisCache::Slot& CashAnalysisCache::slot(std::uint32_t key) {
    return slots_[(key * goldenRatio64) >> (64 - cashCacheBits)];
}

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

std::uint16_t PreparedHands::fillNormalForm(int suit, std::uint16_t j) {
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
const PreparedHands::CashRow& PreparedHands::fillCashAnalysis(int suit, std::uint16_t j, bool withScratch) {
    std::uint16_t held[4];
    for (int p = 0; p < playerCount; ++p) held[p] = j & suitOfHand(p, suit);
    const HoldingSequence q = sequenceOf(j, held);
    CashAnalysisCache::Slot* slot = &CashAnalysisCache::thisThread().slot(q.key);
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

    const auto entryOf = [this, suit](int leader, std::uint16_t holding) -> const CashAnalysisEntry& {
        return scratch(leader, suit, holding);
    };
    for (int v = 0; v < playerCount; ++v) scratch_[suit][j][v] = analyseLeader(entryOf, j, v, held);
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
                                                               bool scratchReady) {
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
