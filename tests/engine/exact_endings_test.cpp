// Every solver operation against an exact minimax on small endings.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <tuple>

#include "kestrin/dd_solver.h"
#include "later_tricks_by_strain.h"
#include "test_scale.h"

using namespace kestrin;

namespace {

// Plain minimax with a memo at trick starts: tricks of the side to move.
class Exact {
public:
    // The memo is keyed only by the unplayed cards and the leader, so one Exact object is valid
    // for just the deal and strain it was built with.
    Exact(const Hands& deal, int strain) : deal_(deal), strain_(strain) {}

    // Returns the tricks the side of toMove takes from here on, the trick in progress included.
    // trick holds that trick's cards in play order, and remaining already excludes them.
    int solve(CardSet remaining, int toMove, const std::vector<Card>& trick) {
        if (trick.empty()) return fromLead(remaining, toMove);
        return inTrick(remaining, toMove, trick);
    }
    // Tricks of the mover's side after playing card c.
    int after(CardSet remaining, int toMove, std::vector<Card> trick, Card c) {
        remaining &= ~cardSetOf(c);
        trick.push_back(c);
        // Mid-trick the next player is an opponent. The mover's side therefore gets the tricks
        // still open minus the opponents' best. E.g. 14 unplayed cards with two in the trick give
        // (14+2+3)/4 = 4 open tricks.
        if (trick.size() < 4) return tricksLeft(remaining, trick.size()) - inTrick(remaining, (toMove + 1) & 3, trick);
        Trick t{};
        t.fromCards(strain_, trick.data(), trick.data() + 4);
        int w = 0;
        // The winner is found by looking up which hand was dealt the trick's winning card.
        for (int q = 0; q < 4; ++q)
            if (deal_[q] & suitSet(t.winningSuit, t.best)) w = q;
        int rest = fromLead(remaining, w);
        // If the winner sits on the mover's side (seats differ by an even number), that side takes
        // this trick plus the winner's later tricks. Otherwise it takes what the opponents leave
        // of the full tricks after this one. E.g. 12 unplayed cards leave 3 tricks, so 3 - rest.
        return ((w ^ toMove) & 1) == 0 ? 1 + rest : cardCount(remaining) / 4 - rest;
    }
    std::vector<Card> legal(CardSet remaining, int p, const std::vector<Card>& trick) const {
        CardSet mine = remaining & deal_[p];
        // Following suit is forced only when the hand still holds a card of the suit led;
        // otherwise every card it holds is legal.
        if (!trick.empty() && (mine & suitSet(trick[0].suit, 0x1fff))) mine &= suitSet(trick[0].suit, 0x1fff);
        std::vector<Card> out;
        for (int s = 0; s < 4; ++s)
            for (std::uint16_t m = suitOf(mine, s); m; m &= m - 1) out.push_back(makeCard(s, lowestRank(m)));
        return out;
    }

private:
    // Rounding up counts the trick in progress as a whole trick.
    static int tricksLeft(CardSet remaining, std::size_t inTrick) {
        return (cardCount(remaining) + static_cast<int>(inTrick) + 3) / 4;
    }
    // An empty position ends the recursion with no tricks. Memoising only at trick starts keeps
    // the key down to the unplayed cards and the leader.
    int fromLead(CardSet remaining, int leader) {
        if (!remaining) return 0;
        auto key = std::make_pair(remaining, leader);
        auto it = memo_.find(key);
        if (it != memo_.end()) return it->second;
        int best = inTrick(remaining, leader, {});
        memo_[key] = best;
        return best;
    }
    int inTrick(CardSet remaining, int p, const std::vector<Card>& trick) {
        // Starts below any real count, so the first legal card's value always replaces it.
        int best = -1;
        for (Card c : legal(remaining, p, trick)) best = std::max(best, after(remaining, p, trick, c));
        return best;
    }
    Hands deal_;
    int strain_;
    std::map<std::pair<CardSet, int>, int> memo_;
};

struct Ending {
    Hands deal{};
    int strain;
    int leader;
    CardSet remaining;
    std::vector<Card> trick;
};

// Deals perHand cards to each seat from a shuffled pack, card i going to bit 16*(i/13) + i%13. It
// then plays `played` random legal cards, resolving each full trick. The returned leader is the
// leader of the trick in progress.
Ending randomEnding(std::mt19937_64& rng, int perHand, int played) {
    std::vector<int> cards(52);
    for (int i = 0; i < 52; ++i) cards[i] = i;
    std::shuffle(cards.begin(), cards.end(), rng);
    Ending e;
    for (int i = 0; i < 4 * perHand; ++i)
        e.deal[i % 4] |= CardSet{1} << (16 * (cards[i] / 13) + cards[i] % 13);
    e.strain = static_cast<int>(rng() % 5);
    e.leader = static_cast<int>(rng() % 4);
    e.remaining = e.deal.allCards();
    Exact exact(e.deal, e.strain);
    for (int i = 0; i < played; ++i) {
        int p = (e.leader + static_cast<int>(e.trick.size())) & 3;
        auto choices = exact.legal(e.remaining, p, e.trick);
        Card c = choices[rng() % choices.size()];
        e.remaining &= ~cardSetOf(c);
        e.trick.push_back(c);
        if (e.trick.size() == 4) {
            Trick t{};
            t.fromCards(e.strain, e.trick.data(), e.trick.data() + 4);
            // After four cards, the hand dealt the winning card leads the next trick.
            for (int q = 0; q < 4; ++q)
                if (e.deal[q] & suitSet(t.winningSuit, t.best)) e.leader = q;
            e.trick.clear();
        }
    }
    return e;
}

// Integer division drops a trick in progress. Callers use it only at a trick start, where it
// equals the tricks left.
int perHandLeft(const Ending& e) { return cardCount(e.remaining) / 4; }

TEST(ExactEndings, EveryOperation) {
    std::mt19937_64 rng(4242);
    auto solver = std::make_unique<DDSolver>();
    const int count = testing_support::scaled(600);
    for (int i = 0; i < count; ++i) {
        // perHand is 1 to 5 and fewer than half the dealt cards are played, so at least
        // 2*perHand+1 cards remain. With one card each, nothing is played.
        const int perHand = 1 + static_cast<int>(rng() % 5);
        const Ending e = randomEnding(rng, perHand, static_cast<int>(rng() % (2 * perHand)));
        Exact exact(e.deal, e.strain);
        const int p = (e.leader + static_cast<int>(e.trick.size())) & 3;
        const int best = exact.solve(e.remaining, p, e.trick);
        const std::string name = "ending " + std::to_string(i);

        solver->hands.hands = e.deal;
        solver->hands.prepare();
        solver->trump = e.strain;
        solver->setPosition(e.remaining);
        Trick trick{};
        trick.fromCards(e.strain, e.trick.data(), e.trick.data() + e.trick.size());
        // Snapshot taken so the checks at the end can confirm that no operation leaves its changes
        // behind.
        const CardSet before = solver->remaining;
        const std::uint64_t keyBefore = solver->suitLengthKey;

        EXPECT_EQ(solver->maxTricks(p, &trick), best) << name;
        // Targets run one past both ends: -1 and 0 must always be reachable, and tricksLeft+1
        // never.
        for (int t = -1; t <= solver->tricksLeft() + 1; ++t)
            EXPECT_EQ(solver->canTake(static_cast<std::int8_t>(t), p, &trick), t <= best) << name << " target " << t;

        // One move per legal card, so every card's value is checked.
        std::vector<Move> moves;
        // Each legal card is its own group. Each value starts at -99, so a value the solver fails
        // to write cannot match the exact one.
        for (Card c : exact.legal(e.remaining, p, e.trick)) moves.push_back(Move{c.rank, c.rank, c.suit, -99});
        std::vector<int> values;
        for (const Move& m : moves) values.push_back(exact.after(e.remaining, p, e.trick, makeCard(m.suit, m.card)));

        Move* top = solver->tricksForMoves(p, &trick, moves.data(), moves.data() + moves.size());
        for (std::size_t k = 0; k < moves.size(); ++k) EXPECT_EQ(moves[k].value, values[k]) << name;
        EXPECT_EQ(top->value, best) << name;

        // With the last argument false, every move's value must land on the same side of the
        // target as the exact value, not just until one reaches it.
        for (int t = 0; t <= solver->tricksLeft() + 1; ++t) {
            Move* chosen = solver->movesAgainstTarget(static_cast<std::int8_t>(t), p, &trick, moves.data(),
                                                      moves.data() + moves.size(), false);
            for (std::size_t k = 0; k < moves.size(); ++k)
                EXPECT_EQ(moves[k].value >= t, values[k] >= t) << name << " target " << t;
            EXPECT_EQ(chosen->value >= t, best >= t) << name;
            // The same comparison, turned into 1 or 0 per move.
            solver->winLoseForMoves(static_cast<std::int8_t>(t), p, &trick, moves.data(), moves.data() + moves.size());
            for (std::size_t k = 0; k < moves.size(); ++k)
                EXPECT_EQ(moves[k].value, values[k] >= t ? 1 : 0) << name << " target " << t;
        }

        // Several cards can tie for the best count, and every one of them must be in the set the
        // solver returns.
        CardSet bestCards = 0;
        for (std::size_t k = 0; k < moves.size(); ++k)
            if (values[k] == best) bestCards |= suitSet(moves[k].suit, moves[k].card);
        EXPECT_EQ(solver->movesWithTricks(p, &trick), bestCards) << name;

        std::uint32_t table[5];
        // The full table comes only at a trick start. Mid-trick the call returns false, and only
        // the played strain's entry is checked, holding the count for the side to play.
        const bool atStart = solver->tricksTable(table, p, e.trick.data());
        EXPECT_EQ(atStart, e.trick.empty()) << name;
        if (atStart) {
            for (int s = 0; s < 5; ++s) {
                Exact strainExact(e.deal, s);
                // Byte d holds declarer d's tricks. Seat (d+1)&3 leads, and declarer's side gets
                // what the leader's side leaves. E.g. 3 tricks left with the leader's side taking
                // 1 gives 2.
                for (int d = 0; d < 4; ++d)
                    EXPECT_EQ(static_cast<int>(table[s] >> (8 * d) & 0xff),
                              perHandLeft(e) - strainExact.solve(e.remaining, (d + 1) & 3, {}))
                        << name << " strain " << s << " declarer " << d;
            }
        } else {
            Exact same(e.deal, e.strain);
            EXPECT_EQ(static_cast<int>(table[e.strain]), same.solve(e.remaining, p, e.trick)) << name;
        }
        // After all the operations above, the solver's cards, length key and trump must be back as
        // loaded.
        EXPECT_EQ(solver->remaining, before) << name;
        EXPECT_EQ(solver->suitLengthKey, keyBefore) << name;
        EXPECT_EQ(solver->trump, e.strain) << name;
    }
}



// Every bound read from the top cards holds against the exact value, at
// every target and trick start of random endings.
TEST(ExactEndings, LaterTricksAreSureBounds) {
    std::mt19937_64 rng(777);
    auto prepared = std::make_unique<PreparedHands>();
    const int count = testing_support::scaled(800);
    int settled = 0;
    for (int i = 0; i < count; ++i) {
        // perHand is 2 to 5, and only whole tricks are played, at most perHand-2 of them. Each
        // ending therefore starts at a trick start with at least two tricks left.
        const int perHand = 2 + static_cast<int>(rng() % 4);
        const Ending e = randomEnding(rng, perHand, 4 * static_cast<int>(rng() % (perHand - 1)));
        prepared->hands = e.deal;
        prepared->prepare();
        Exact exact(e.deal, e.strain);
        const int best = exact.solve(e.remaining, e.leader, {});
        const int left = perHandLeft(e);
        const std::uint64_t key = suitLengthKey(e.remaining, e.deal);
        for (int target = 1; target <= left; ++target) {
            CardSet pattern = 0;
            // A negative value means the top cards settle nothing for this target. A value of at
            // least the target claims the target is reachable; a smaller value is an upper bound
            // on the leader's side.
            const int v = laterTricksByStrain(e.strain, &pattern, e.leader, *prepared, e.remaining, key, target, left);
            if (v < 0) continue;
            ++settled;
            const std::string name = "ending " + std::to_string(i) + " target " + std::to_string(target);
            if (v >= target)
                EXPECT_GE(best, target) << name;
            else
                EXPECT_LE(best, v) << name;
        }
    }
    // More settled targets than a quarter of the number of endings are required, so the test
    // cannot pass by settling almost nothing.
    EXPECT_GT(settled, count / 4);
}

}  // namespace
