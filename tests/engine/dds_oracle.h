#pragma once
// The public solver as an oracle: positions in our card model in, its
// per-card trick counts out. Test code only.
#include <dds/dll.h>

#include <map>
#include <random>
#include <vector>

#include "kestrin/card.h"
#include "kestrin/combinatorics.h"
#include "kestrin/dd_solver.h"
#include "kestrin/trick.h"

namespace oracle {

using namespace kestrin;

// A position: the deal as dealt, the cards played and who led the first trick.
struct Position {
    Hands deal{};
    int strain = 0;
    int leader = 0;           // of the trick in progress
    CardSet remaining = 0;    // cards not played (the trick in progress excluded)
    std::vector<Card> trick;  // cards of the trick in progress in play order
    int toPlay() const { return (leader + static_cast<int>(trick.size())) & 3; }
};

inline void useOneThread() {
    static bool done = [] {
        SetMaxThreads(1);
        return true;
    }();
    (void)done;
}

inline int ddsSuit(int suit) { return 3 - suit; }
inline int ddsStrain(int strain) { return strain == 4 ? 4 : 3 - strain; }
inline int ddsRank(std::uint16_t bit) { return rankIndex(bit) + 2; }

// Tricks of the side to play for every playable card, keyed by packed card.
inline std::map<PackedCard, int> cardScores(const Position& pos) {
    useOneThread();
    deal dl{};
    dl.trump = ddsStrain(pos.strain);
    dl.first = pos.leader;
    for (std::size_t i = 0; i < 3; ++i) {
        dl.currentTrickSuit[i] = i < pos.trick.size() ? ddsSuit(pos.trick[i].suit) : 0;
        dl.currentTrickRank[i] = i < pos.trick.size() ? ddsRank(pos.trick[i].rank) : 0;
    }
    for (int h = 0; h < 4; ++h)
        for (int s = 0; s < 4; ++s)
            dl.remainCards[h][ddsSuit(s)] = static_cast<unsigned>(suitOf(pos.deal[h] & pos.remaining, s)) << 2;
    futureTricks fut{};
    int rc = SolveBoard(dl, -1, 3, 1, &fut, 0);
    std::map<PackedCard, int> out;
    if (rc != 1) return out;
    for (int i = 0; i < fut.cards; ++i) {
        int suit = 3 - fut.suit[i];
        out[packCard(suit, static_cast<std::uint16_t>(1u << (fut.rank[i] - 2)))] = fut.score[i];
        for (unsigned eq = static_cast<unsigned>(fut.equals[i]) >> 2; eq; eq &= eq - 1)
            out[packCard(suit, static_cast<std::uint16_t>(eq & (0u - eq)))] = fut.score[i];
    }
    return out;
}

// Plays n random legal cards from the start with `leader` on lead.
inline Position randomPosition(std::mt19937_64& rng, const Hands& deal, int strain, int leader, int n) {
    Position pos;
    pos.deal = deal;
    pos.strain = strain;
    pos.leader = leader;
    pos.remaining = deal.allCards();
    for (int i = 0; i < n; ++i) {
        int p = pos.toPlay();
        CardSet mine = pos.remaining & deal[p];
        if (!pos.trick.empty()) {
            CardSet follow = mine & suitSet(pos.trick[0].suit, 0x1fff);
            if (follow) mine = follow;
        }
        std::vector<Card> choices;
        for (int s = 0; s < 4; ++s)
            for (std::uint16_t m = suitOf(mine, s); m; m &= m - 1) choices.push_back(makeCard(s, lowestRank(m)));
        Card c = choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(rng)];
        pos.remaining &= ~cardSetOf(c);
        pos.trick.push_back(c);
        if (pos.trick.size() == 4) {
            Trick t{};
            t.fromCards(strain, pos.trick.data(), pos.trick.data() + 4);
            CardSet win = suitSet(t.winningSuit, t.best);
            for (int q = 0; q < 4; ++q)
                if (deal[q] & win) pos.leader = q;
            pos.trick.clear();
        }
    }
    return pos;
}

// Loads a position into a solver; returns the trick in progress.
inline Trick load(DDSolver& solver, const Position& pos) {
    solver.hands.hands = pos.deal;
    solver.hands.prepare();
    solver.trump = pos.strain;
    CardSet inTrick = 0;
    for (const Card& c : pos.trick) inTrick |= cardSetOf(c);
    solver.setPosition(pos.remaining);
    Trick t{};
    t.fromCards(pos.strain, pos.trick.data(), pos.trick.data() + pos.trick.size());
    (void)inTrick;
    return t;
}

}  // namespace oracle
