#pragma once
// Small endings on two deals and a brute-force game tree of the two-deal
// value, to check the two-deal search against its definition.
//
// Definition (values are North-South tricks from the trick in progress on):
// North-South play the same card in both deals and take the best of their
// cards; East-West may play only a card legal in both deals, and may instead
// leave the joint line for either deal alone, so their node is the minimum of
// both single-deal values and of every common card's joint value.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "kestrin/card.h"
#include "kestrin/dd_solver.h"
#include "kestrin/move.h"
#include "kestrin/trick.h"

namespace two_deal_test {

using kestrin::CardSet;

// A position of one deal: the players' remaining cards and the trick so far.
struct Play {
    CardSet hand[4];
    int toMove;
    int count;     // cards in the trick
    int winner;    // player winning the trick so far
    int suitLed;
    int winSuit;
    std::uint16_t best;

    CardSet remaining() const { return hand[0] | hand[1] | hand[2] | hand[3]; }
    int cardsLeft() const { return kestrin::cardCount(remaining()); }

    CardSet legal() const {
        const CardSet own = hand[toMove];
        if (count == 0) return own;
        const CardSet follow = own & kestrin::suitSet(suitLed, kestrin::fullSuit);
        return follow ? follow : own;
    }
    // Plays a card; returns 1 when it completes a trick won by North-South.
    int apply(int suit, std::uint16_t rank, int trump) {
        hand[toMove] &= ~kestrin::suitSet(suit, rank);
        if (count == 0) {
            suitLed = winSuit = suit;
            best = rank;
            winner = toMove;
        } else if (suit == winSuit) {
            if (rank > best) {
                best = rank;
                winner = toMove;
            }
        } else if (suit == trump) {
            winSuit = suit;
            best = rank;
            winner = toMove;
        }
        if (++count == 4) {
            count = 0;
            toMove = winner;
            return (winner & 1) == 0 ? 1 : 0;
        }
        toMove = (toMove + 1) & 3;
        return 0;
    }
    std::tuple<CardSet, int, int, int, int, int> key() const {
        return {remaining(), toMove, count, winner, winSuit * 4 + suitLed, best};
    }
};

// Plain minimax of one deal: North-South tricks from the trick in progress on.
class SingleTree {
public:
    explicit SingleTree(int trump) : trump(trump) {}
    int value(const Play& p) {
        if (p.remaining() == 0) return 0;
        auto found = memo.find(p.key());
        if (found != memo.end()) return found->second;
        const bool ns = (p.toMove & 1) == 0;
        int best = ns ? -1 : 99;
        for (CardSet rest = p.legal(); rest; rest &= rest - 1) {
            const int bit = __builtin_ctzll(rest);
            Play next = p;
            const int won = next.apply(bit / 16, static_cast<std::uint16_t>(1u << (bit % 16)), trump);
            const int v = won + value(next);
            best = ns ? std::max(best, v) : std::min(best, v);
        }
        memo[p.key()] = best;
        return best;
    }

private:
    int trump;
    std::map<std::tuple<CardSet, int, int, int, int, int>, int> memo;
};

class JointTree {
public:
    explicit JointTree(int trump) : trump(trump), one(trump), two(trump) {}
    int value(const Play& a, const Play& b) {
        if (a.remaining() == 0) return 0;
        auto found = memo.find(a.key());
        if (found != memo.end()) return found->second;
        int result;
        if ((a.toMove & 1) == 0) {
            result = -1;
            for (CardSet rest = a.legal(); rest; rest &= rest - 1) result = std::max(result, child(a, b, rest));
        } else {
            result = std::min(one.value(a), two.value(b));
            for (CardSet rest = a.legal() & b.legal(); rest; rest &= rest - 1)
                result = std::min(result, child(a, b, rest));
        }
        memo[a.key()] = result;
        return result;
    }
    // Joint value after the lowest card of `cards`, that trick's win included.
    int child(const Play& a, const Play& b, CardSet cards) {
        const int bit = __builtin_ctzll(cards);
        const int suit = bit / 16;
        const auto rank = static_cast<std::uint16_t>(1u << (bit % 16));
        Play na = a, nb = b;
        const int won = na.apply(suit, rank, trump);
        nb.apply(suit, rank, trump);
        return won + value(na, nb);
    }
    SingleTree& first() { return one; }
    SingleTree& second() { return two; }

private:
    int trump;
    SingleTree one, two;
    std::map<std::tuple<CardSet, int, int, int, int, int>, int> memo;
};

// Two deals of one ending: same North-South hands, East-West re-split, and
// the same cards played to the trick in progress.
struct Ending {
    int trump;
    kestrin::Hands dealt[2];   // hands at the start of the trick
    std::vector<kestrin::Card> trickCards;
    int leader;
    Play play[2];

    int toMove() const { return play[0].toMove; }
    kestrin::Trick trick() const {
        kestrin::Trick t{};
        for (std::size_t i = 0; i < trickCards.size(); ++i) {
            if (i == 0)
                t.open(trickCards[i].suit, trickCards[i].rank);
            else
                t.play(trump, trickCards[i].suit, trickCards[i].rank);
        }
        return t;
    }
};

inline Play startOf(const kestrin::Hands& h, int leader) {
    Play p{};
    for (int i = 0; i < 4; ++i) p.hand[i] = h[i];
    p.toMove = leader;
    return p;
}

// Random ending of `tricks` cards per hand; East and West exchange some cards
// in the second deal. Up to three cards of the first trick may be played.
inline Ending randomEnding(std::mt19937_64& rng, int tricks, int trump, int cardsPlayed) {
    Ending e{};
    e.trump = trump;
    std::vector<int> pack(52);
    for (int i = 0; i < 52; ++i) pack[i] = (i / 13) * 16 + i % 13;
    std::shuffle(pack.begin(), pack.end(), rng);
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < tricks; ++i) e.dealt[0][p] |= CardSet{1} << pack[p * tricks + i];
    e.leader = static_cast<int>(rng() % 4);
    e.play[0] = startOf(e.dealt[0], e.leader);
    CardSet playedEW = 0;
    for (int i = 0; i < cardsPlayed; ++i) {
        const CardSet legal = e.play[0].legal();
        std::vector<int> bits;
        for (CardSet r = legal; r; r &= r - 1) bits.push_back(__builtin_ctzll(r));
        const int bit = bits[rng() % bits.size()];
        const kestrin::Card card = kestrin::makeCard(bit / 16, static_cast<std::uint16_t>(1u << (bit % 16)));
        if (e.play[0].toMove & 1) playedEW |= CardSet{1} << bit;
        e.trickCards.push_back(card);
        e.play[0].apply(card.suit, card.rank, trump);
    }
    // Second deal: shuffle East-West cards that have not been played.
    std::vector<int> free;
    for (int p : {1, 3})
        for (CardSet r = e.dealt[0][p] & ~playedEW; r; r &= r - 1) free.push_back(__builtin_ctzll(r));
    std::vector<int> eastFree;
    for (CardSet r = e.dealt[0][1] & ~playedEW; r; r &= r - 1) eastFree.push_back(__builtin_ctzll(r));
    std::shuffle(free.begin(), free.end(), rng);
    e.dealt[1] = e.dealt[0];
    e.dealt[1][1] = e.dealt[0][1] & playedEW;
    e.dealt[1][3] = e.dealt[0][3] & playedEW;
    for (std::size_t i = 0; i < free.size(); ++i)
        e.dealt[1][i < eastFree.size() ? 1 : 3] |= CardSet{1} << free[i];
    e.play[1] = startOf(e.dealt[1], e.leader);
    for (const kestrin::Card& c : e.trickCards) e.play[1].apply(c.suit, c.rank, trump);
    return e;
}

// Fills a solver with one deal of the ending at its current position.
inline void load(kestrin::DDSolver& solver, const Ending& e, int which) {
    solver.hands.hands = e.dealt[which];
    solver.hands.prepare();
    solver.trump = e.trump;
    solver.setPosition(e.play[which].remaining());
}

// Two solvers, each loaded with one deal of the ending.
struct Pair {
    std::unique_ptr<kestrin::DDSolver> one = std::make_unique<kestrin::DDSolver>();
    std::unique_ptr<kestrin::DDSolver> two = std::make_unique<kestrin::DDSolver>();
    explicit Pair(const Ending& e) {
        load(*one, e, 0);
        load(*two, e, 1);
    }
};

// One move per legal card of the player on move (the same in both deals for
// North and South).
inline int singleCardMoves(const Play& p, kestrin::Move* moves) {
    int n = 0;
    for (CardSet rest = p.legal(); rest; rest &= rest - 1) {
        const int bit = __builtin_ctzll(rest);
        moves[n].card = static_cast<std::uint16_t>(1u << (bit % 16));
        moves[n].group = moves[n].card;
        moves[n].suit = static_cast<std::uint8_t>(bit / 16);
        moves[n].value = -1;
        ++n;
    }
    return n;
}

}  // namespace two_deal_test
