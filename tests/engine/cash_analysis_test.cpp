// The lazily filled, cached cashing records of the prepared hands against a
// plain eager computation of the same analysis on random deals: every
// holding of every suit, read in orders that fill the tables differently.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "kestrin/combinatorics.h"
#include "kestrin/prepared_hands.h"
#include "tests/test_scale.h"

using namespace kestrin;

namespace {

// The analysis of every holding of one suit, visited from the smaller
// holdings up, with the records derived from it.
class EagerCashAnalysis {
public:
    // Both tables cover every 13-bit holding (8192) times four leaders, indexed j * 4 + v. Only
    // subsets of the dealt suit are ever filled; the other rows stay value-initialized.
    EagerCashAnalysis(const Hands& hands, int suit) : entries_(8192 * 4), records_(8192 * 4) {
        for (int p = 0; p < 4; ++p) hand_[p] = suitOf(hands[p], suit);
        const std::uint16_t all = hand_[0] | hand_[1] | hand_[2] | hand_[3];
        std::vector<std::uint16_t> subsets;
        // The (j - 1) & all step walks every subset of all, from all itself down to the empty
        // holding. The break after pushing 0 keeps the empty set and ends the loop, which would
        // otherwise wrap back to all.
        for (std::uint16_t j = all;; j = (j - 1) & all) {
            subsets.push_back(j);
            if (!j) break;
        }
        // Any proper subset of j is numerically smaller than j. Ascending order therefore fills
        // every holding that analyse reads (j minus a trick's cards, or minus one card) before j
        // itself.
        std::sort(subsets.begin(), subsets.end());
        for (std::uint16_t j : subsets) fill(j);
    }
    // The record for leader v at holding j, meaningful only for holdings the constructor filled.
    const QuickTrickRecord& record(int v, std::uint16_t j) const { return records_[j * 4 + v]; }

private:
    const CashAnalysisEntry& entry(int v, std::uint16_t j) const { return entries_[j * 4 + v]; }

    // Three passes over the four leaders: entries first, then records from them, then scores. The
    // order matters because a score reads the partner's record of the same holding.
    void fill(std::uint16_t j) {
        for (int v = 0; v < 4; ++v) {
            CashAnalysisEntry out{0, 0, 0, 0, 0, 0};
            // As seen from leader v: L is its cards, X the next player's, P the partner's (v + 2),
            // Y the player before it, and O both opponents'.
            const std::uint16_t L = j & hand_[v], X = j & hand_[(v + 1) & 3], P = j & hand_[(v + 2) & 3],
                                Y = j & hand_[(v + 3) & 3], O = X | Y;
            // Compared as numbers, L | P >= O holds when the partnership has the top card of the
            // holding, or when both sides are empty. Otherwise the entry stays all zero.
            if ((L | P) >= O) analyse(v, j, L, X, P, Y, O, &out);
            entries_[j * 4 + v] = out;
        }
        for (int v = 0; v < 4; ++v) {
            const CashAnalysisEntry& e = entry(v, j);
            QuickTrickRecord& r = records_[j * 4 + v];
            // Ties go to ending in the leader's hand; endHand names the player who ends, v or its
            // partner.
            if (e.tricksLeaderEnd >= e.tricksPartnerEnd)
                r = {0, e.relevantLeaderEnd, e.tricksLeaderEnd, e.roundsLeaderEnd, v};
            else
                r = {0, e.relevantPartnerEnd, e.tricksPartnerEnd, e.roundsPartnerEnd, (v + 2) & 3};
        }
        // Example: if v's record cashes 3 tricks and its partner's record 1, v's score is (3 - 1)
        // * 256 = 512.
        for (int v = 0; v < 4; ++v)
            records_[j * 4 + v].score =
                static_cast<std::int16_t>((record(v, j).tricks - record((v + 2) & 3, j).tricks) * 256);
    }

    // Tries each lead l. The next player may play any card x, the last opponent plays its lowest,
    // and the partner picks the card that serves each end best. The trick's cards are removed and
    // the rest is read from the entry of whoever won it, counting tricks for both ends: finishing
    // in the leader's hand and finishing in the partner's.
    void analyse(int v, std::uint16_t j, std::uint16_t L, std::uint16_t X, std::uint16_t P, std::uint16_t Y,
                 std::uint16_t O, CashAnalysisEntry* out) const {
        int leaderEndTricks = 0, partnerEndTricks = 0;
        const std::uint16_t lowY = lowestRank(Y);
        for (std::uint16_t leads = L; leads; leads &= leads - 1) {
            const std::uint16_t l = lowestRank(leads);
            // The opponents' top card beats both l and the partner's best card, so this lead
            // cannot win the trick and is skipped.
            if (O > (l | P)) continue;
            // Worst for the leader over second hand's cards, of the best over partner's.
            int leaderEndWorst = 14, partnerEndWorst = 14;
            std::uint16_t leaderEndWorstRanks = 0, partnerEndWorstRanks = 0;
            std::vector<std::uint16_t> xs;
            for (std::uint16_t m = X; m; m &= m - 1) xs.push_back(lowestRank(m));
            // A 0 stands for no card, so a void still gives one case to evaluate.
            if (xs.empty()) xs.push_back(0);
            for (std::uint16_t x : xs) {
                const std::uint16_t yx = Y | x;
                std::uint16_t A = P;
                // When l does not beat every card the opponents play here, the partner may only
                // play cards above the highest of them. Example: highest 0x0100 gives (0x0200 - 1)
                // = 0x01ff, and its inverse keeps 0x0200 and up.
                if (!(l > yx)) A = P & static_cast<std::uint16_t>(~((highestRank(yx) << 1) - 1));
                std::vector<std::uint16_t> ps;
                for (std::uint16_t m = A; m; m &= m - 1) ps.push_back(lowestRank(m));
                if (ps.empty()) ps.push_back(0);
                int leaderEndBest = 0, partnerEndBest = 0;
                std::uint16_t leaderEndRanks = 0, partnerEndRanks = 0;
                for (std::uint16_t p : ps) {
                    // The holding left after this trick, with all four played cards removed,
                    // including the last opponent's lowest card.
                    const std::uint16_t n = j & static_cast<std::uint16_t>(~(l | p | x | lowY));
                    // If p < l the leader's card wins and v leads again from n. Otherwise the
                    // partner wins and leads, and the partner's entry is read with its two ends
                    // swapped.
                    if (p < l) {
                        const CashAnalysisEntry& e = entry(v, n);
                        const std::uint16_t extra = (p | x | lowY) ? ranksFrom(l) : 0;
                        // Using >= lets a later partner card with equal tricks replace the ranks.
                        if (e.tricksLeaderEnd >= leaderEndBest) {
                            leaderEndBest = e.tricksLeaderEnd + 1;
                            leaderEndRanks = e.relevantLeaderEnd | extra;
                        }
                        // Ending in the partner's hand after the leader wins needs at least one
                        // more trick at that end. An entry with 0 tricks there gives nothing.
                        if (e.tricksPartnerEnd >= partnerEndBest && e.tricksPartnerEnd != 0) {
                            partnerEndBest = e.tricksPartnerEnd + 1;
                            partnerEndRanks = e.relevantPartnerEnd | extra;
                        }
                    } else {
                        const CashAnalysisEntry& e = entry((v + 2) & 3, n);
                        const std::uint16_t up = ranksFrom(p);
                        // Getting back to v's hand from the partner's lead needs a trick at the
                        // partner entry's own partner end, which is v. On equal counts the smaller
                        // rank mask is kept.
                        if (e.tricksPartnerEnd != 0) {
                            const std::uint16_t m = e.relevantPartnerEnd | up;
                            if (e.tricksPartnerEnd >= leaderEndBest) {
                                leaderEndBest = e.tricksPartnerEnd + 1;
                                leaderEndRanks = m;
                            } else if (e.tricksPartnerEnd + 1 == leaderEndBest) {
                                leaderEndRanks = std::min(leaderEndRanks, m);
                            }
                        }
                        // The partner's own leader end may be 0. Then this won trick alone gives 1
                        // trick ending in the partner's hand.
                        const std::uint16_t m = e.relevantLeaderEnd | up;
                        if (e.tricksLeaderEnd >= partnerEndBest) {
                            partnerEndBest = e.tricksLeaderEnd + 1;
                            partnerEndRanks = m;
                        } else if (e.tricksLeaderEnd + 1 == partnerEndBest) {
                            partnerEndRanks = std::min(partnerEndRanks, m);
                        }
                    }
                }
                // The next player picks the x that is worst for the side: tricks take the minimum
                // over x, while the ranks that matter for any x are united.
                leaderEndWorst = std::min(leaderEndWorst, leaderEndBest);
                leaderEndWorstRanks |= leaderEndRanks;
                partnerEndWorst = std::min(partnerEndWorst, partnerEndBest);
                partnerEndWorstRanks |= partnerEndRanks;
            }
            // Across leads the side takes the best. Leads with equal tricks keep only the ranks
            // that matter for all of them.
            if (leaderEndTricks < leaderEndWorst) {
                leaderEndTricks = leaderEndWorst;
                out->relevantLeaderEnd = leaderEndWorstRanks;
            } else if (leaderEndTricks == leaderEndWorst) {
                out->relevantLeaderEnd &= leaderEndWorstRanks;
            }
            if (partnerEndTricks < partnerEndWorst) {
                partnerEndTricks = partnerEndWorst;
                out->relevantPartnerEnd = partnerEndWorstRanks;
            } else if (partnerEndTricks == partnerEndWorst) {
                out->relevantPartnerEnd &= partnerEndWorstRanks;
            }
        }
        out->tricksLeaderEnd = static_cast<std::int8_t>(leaderEndTricks);
        out->tricksPartnerEnd = static_cast<std::int8_t>(partnerEndTricks);
        // At most 1 trick needs that many rounds. More tricks first assume the length of the
        // longer of the two hands, taking the leader's hand on equal length.
        const int lenL = suitLength(L), lenP = suitLength(P);
        const int M = std::max(lenL, lenP);
        const std::uint16_t H = lenL >= lenP ? L : P;
        out->roundsLeaderEnd = static_cast<std::int8_t>(leaderEndTricks <= 1 ? leaderEndTricks : M);
        out->roundsPartnerEnd = static_cast<std::int8_t>(partnerEndTricks <= 1 ? partnerEndTricks : M);
        // Drops each card of that longer hand in turn. If the smaller holding, already filled,
        // cashes as many tricks in fewer rounds, its rounds and ranks are taken.
        if (out->roundsLeaderEnd > 1 || out->roundsPartnerEnd > 1) {
            for (std::uint16_t hs = H; hs; hs &= hs - 1) {
                const CashAnalysisEntry& e = entry(v, j & ~lowestRank(hs));
                if (e.tricksLeaderEnd == leaderEndTricks && e.roundsLeaderEnd < out->roundsLeaderEnd) {
                    out->roundsLeaderEnd = e.roundsLeaderEnd;
                    out->relevantLeaderEnd = e.relevantLeaderEnd;
                }
                if (e.tricksPartnerEnd == partnerEndTricks && e.roundsPartnerEnd < out->roundsPartnerEnd) {
                    out->roundsPartnerEnd = e.roundsPartnerEnd;
                    out->relevantPartnerEnd = e.relevantPartnerEnd;
                }
            }
        }
    }

    // Suit cards of the four players, set once in the constructor.
    std::uint16_t hand_[4];
    std::vector<CashAnalysisEntry> entries_;
    std::vector<QuickTrickRecord> records_;
};

enum class ReadOrder { Ascending, Descending, Shuffled };

bool sameRecord(const QuickTrickRecord& a, const QuickTrickRecord& b) {
    return a.tricks == b.tricks && a.rounds == b.rounds && a.relevant == b.relevant && a.endHand == b.endHand &&
           a.score == b.score;
}

}  // namespace

// Checks all four suits of each deal. The assertion stops at the first mismatch and prints both
// records.
TEST(CashAnalysis, LazyCachedRecordsMatchTheEagerAnalysis) {
    std::mt19937_64 rng(4711);
    auto hands = std::make_unique<PreparedHands>();
    const int deals = testing_support::scaled(30);
    // d % 3 picks the hand size and (d / 3) % 3 the read order, so every nine deals cover each
    // size with each order.
    const int perHand[] = {13, 9, 5};
    for (int d = 0; d < deals; ++d) {
        const int cards = perHand[d % 3];
        const ReadOrder order = static_cast<ReadOrder>((d / 3) % 3);
        hands->hands = randomDeal(rng, cards);
        hands->prepare();
        for (int s = 0; s < 4; ++s) {
            const EagerCashAnalysis eager(hands->hands, s);
            const std::uint16_t all = suitOf(hands->hands.allCards(), s);
            std::vector<std::uint16_t> subsets;
            // Unlike the eager walk, this one leaves out the empty holding and yields the subsets
            // in descending order.
            for (std::uint16_t j = all; j; j = (j - 1) & all) subsets.push_back(j);
            if (order == ReadOrder::Ascending) std::reverse(subsets.begin(), subsets.end());
            // The shuffle draws from the same rng, so it also changes the deals that follow.
            if (order == ReadOrder::Shuffled) std::shuffle(subsets.begin(), subsets.end(), rng);
            for (std::uint16_t j : subsets) {
                for (int v = 0; v < 4; ++v) {
                    const QuickTrickRecord& got = hands->cashRecords(v, s, j);
                    const QuickTrickRecord& want = eager.record(v, j);
                    ASSERT_TRUE(sameRecord(got, want)) << "deal " << d << " suit " << s << " holding " << j << " leader " << v
                                      << ": tricks " << int(got.tricks) << "/" << int(want.tricks) << " rounds "
                                      << int(got.rounds) << "/" << int(want.rounds) << " relevant "
                                      << got.relevant << "/" << want.relevant << " end " << got.endHand << "/"
                                      << want.endHand << " score " << got.score << "/" << want.score;
                }
            }
        }
    }
}

// Both copy assignment over a filled object and copy construction must answer for the source's
// deal rather than from rows cached earlier.
TEST(CashAnalysis, CopiesAnswerForTheCopiedDeal) {
    std::mt19937_64 rng(815);
    auto source = std::make_unique<PreparedHands>();
    auto assigned = std::make_unique<PreparedHands>();
    // The target first answers for another deal, so that stale rows exist.
    assigned->hands = randomDeal(rng, 13);
    assigned->prepare();
    source->hands = randomDeal(rng, 13);
    source->prepare();
    // Fills the target's caches for every holding, with one leader per holding chosen by j & 3,
    // before the target is overwritten.
    for (int s = 0; s < 4; ++s)
        for (int j = 0; j < PreparedHands::holdings; ++j) {
            assigned->cashRecords(j & 3, s, static_cast<std::uint16_t>(j));
            assigned->relativeRanks(s, static_cast<std::uint16_t>(j));
            source->relativeRanks(s, static_cast<std::uint16_t>(j));
        }
    *assigned = *source;
    const auto constructed = std::make_unique<PreparedHands>(*source);
    for (PreparedHands* copy : {assigned.get(), constructed.get()}) {
        for (int p = 0; p < 4; ++p) EXPECT_EQ(copy->hands[p], source->hands[p]);
        for (int p = 0; p < 4; ++p) EXPECT_EQ(copy->sideCards[p], source->sideCards[p]);
        for (int s = 0; s < 4; ++s) {
            const EagerCashAnalysis eager(source->hands, s);
            for (int j = 1; j < PreparedHands::holdings; ++j) {
                const auto h = static_cast<std::uint16_t>(j);
                ASSERT_EQ(copy->relativeRanks(s, h), source->relativeRanks(s, h)) << "suit " << s << " holding " << j;
                for (int v = 0; v < 4; ++v) {
                    const QuickTrickRecord got = copy->cashRecords(v, s, h);
                    const QuickTrickRecord& want = eager.record(v, h);
                    ASSERT_TRUE(sameRecord(got, want)) << "suit " << s << " holding " << j << " leader " << v;
                }
            }
        }
    }
}

// Compares relativeRanks for every holding of each suit with a form rebuilt independently here, on
// deals of 7 and 13 cards a hand.
TEST(CashAnalysis, NormalFormsMatchTheBottomUpConstruction) {
    // Built from the lowest card up: the form of j is the form of j without
    // its lowest card t, plus the highest card of t's holder under that form.
    std::mt19937_64 rng(2718);
    auto hands = std::make_unique<PreparedHands>();
    std::vector<std::uint16_t> form(PreparedHands::holdings);
    for (int d = 0; d < testing_support::scaled(6); ++d) {
        hands->hands = randomDeal(rng, d % 2 ? 13 : 7);
        hands->prepare();
        for (int s = 0; s < 4; ++s) {
            std::uint16_t held[4];
            for (int p = 0; p < 4; ++p) held[p] = suitOf(hands->hands[p], s);
            const std::uint16_t all = held[0] | held[1] | held[2] | held[3];
            form[0] = 0;
            for (int j = 1; j < PreparedHands::holdings; ++j) {
                // Holdings with a card none of the four players hold are skipped. The form of j ^
                // t is already set, since j ^ t is smaller and also lies within the deal.
                if (j & ~all) continue;
                const auto t = lowestRank(static_cast<std::uint16_t>(j));
                const std::uint16_t o = form[j ^ t];
                int u = 0;
                while (!(held[u] & t)) ++u;
                // below keeps the bits under the lowest card of o, or all 13 bits when o is empty.
                // Example: o = 0x1800 gives below 0x07ff; if t's holder has 0x0441, its highest
                // card there, 0x0400, is added, so form[j] = 0x1c00.
                const std::uint16_t below = o ? static_cast<std::uint16_t>(lowestRank(o) - 1) : 0x1fff;
                form[j] = o | highestRank(static_cast<std::uint16_t>(held[u] & below));
                ASSERT_EQ(hands->relativeRanks(s, static_cast<std::uint16_t>(j)), form[j])
                    << "deal " << d << " suit " << s << " holding " << j;
            }
        }
    }
}
