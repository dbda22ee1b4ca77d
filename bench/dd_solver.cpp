// Our double-dummy engine against the public solver on the same seeded
// deals, one thread: full deals in every strain, and partly played
// positions valued card by card (each with a freshly prepared deal).
#include <dds/dll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kestrin/dd_solver.h"

using namespace kestrin;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

Hands randomDeal(std::mt19937_64& rng) {
    std::vector<int> cards(52);
    for (int i = 0; i < 52; ++i) cards[i] = i;
    std::shuffle(cards.begin(), cards.end(), rng);
    Hands h{};
    for (int i = 0; i < 52; ++i) h[i / 13] |= CardSet{1} << (16 * (cards[i] / 13) + cards[i] % 13);
    return h;
}

struct Position {
    Hands deal;
    int strain;
    int leader;
    CardSet remaining;
    std::vector<Card> trick;
};

Position randomPosition(std::mt19937_64& rng, int played) {
    Position pos{randomDeal(rng), static_cast<int>(rng() % 5), static_cast<int>(rng() % 4), 0, {}};
    pos.remaining = pos.deal.allCards();
    for (int i = 0; i < played; ++i) {
        int p = (pos.leader + static_cast<int>(pos.trick.size())) & 3;
        CardSet mine = pos.remaining & pos.deal[p];
        if (!pos.trick.empty() && (mine & suitSet(pos.trick[0].suit, 0x1fff))) mine &= suitSet(pos.trick[0].suit, 0x1fff);
        std::vector<Card> choices;
        for (int s = 0; s < 4; ++s)
            for (std::uint16_t m = suitOf(mine, s); m; m &= m - 1) choices.push_back(makeCard(s, lowestRank(m)));
        Card c = choices[rng() % choices.size()];
        pos.remaining &= ~cardSetOf(c);
        pos.trick.push_back(c);
        if (pos.trick.size() == 4) {
            Trick t{};
            t.fromCards(pos.strain, pos.trick.data(), pos.trick.data() + 4);
            for (int q = 0; q < 4; ++q)
                if (pos.deal[q] & suitSet(t.winningSuit, t.best)) pos.leader = q;
            pos.trick.clear();
        }
    }
    return pos;
}

deal toDds(const Position& pos) {
    deal dl{};
    dl.trump = pos.strain == 4 ? 4 : 3 - pos.strain;
    dl.first = pos.leader;
    for (std::size_t i = 0; i < pos.trick.size(); ++i) {
        dl.currentTrickSuit[i] = 3 - pos.trick[i].suit;
        dl.currentTrickRank[i] = rankIndex(pos.trick[i].rank) + 2;
    }
    for (int h = 0; h < 4; ++h)
        for (int s = 0; s < 4; ++s)
            dl.remainCards[h][3 - s] = static_cast<unsigned>(suitOf(pos.deal[h] & pos.remaining, s)) << 2;
    return dl;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void report(const char* what, const std::vector<double>& ours, const std::vector<double>& theirs) {
    double a = 0, b = 0;
    for (double x : ours) a += x;
    for (double x : theirs) b += x;
    std::printf("%-34s ours: total %8.3f s median %8.3f ms | libdds: total %8.3f s median %8.3f ms | ratio %.2f\n",
                what, a, 1e3 * median(ours), b, 1e3 * median(theirs), b > 0 ? a / b : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    const int deals = argc > 1 ? std::atoi(argv[1]) : 200;
    const int positions = argc > 2 ? std::atoi(argv[2]) : 1000;
    // A third argument "ours" skips the peer (for profiling our engine alone).
    const bool peer = !(argc > 3 && std::string(argv[3]) == "ours");
    SetMaxThreads(1);
    auto solver = std::make_unique<DDSolver>();
    int mismatches = 0;

    // Full deals: tricks of the side on lead, every strain, leader rotating.
    std::vector<double> ours, theirs;
    std::mt19937_64 rng(12345);
    for (int d = 0; d < deals; ++d) {
        Hands deal = randomDeal(rng);
        for (int strain = 0; strain < 5; ++strain) {
            Position pos{deal, strain, (d + strain) & 3, deal.allCards(), {}};
            auto start = Clock::now();
            solver->hands.hands = deal;
            solver->hands.prepare();
            solver->trump = strain;
            solver->setPosition(pos.remaining);
            int mine = solver->maxTricks(pos.leader, nullptr);
            ours.push_back(secondsSince(start));

            if (!peer) continue;
            futureTricks fut{};
            start = Clock::now();
            SolveBoard(toDds(pos), -1, 1, 1, &fut, 0);
            theirs.push_back(secondsSince(start));
            if (fut.score[0] != mine) ++mismatches;
        }
    }
    report("full deals, max tricks", ours, theirs);

    // Partly played positions: a fresh deal each, every card valued.
    ours.clear();
    theirs.clear();
    for (int i = 0; i < positions; ++i) {
        Position pos = randomPosition(rng, 4 + static_cast<int>(rng() % 28));
        const int p = (pos.leader + static_cast<int>(pos.trick.size())) & 3;
        auto start = Clock::now();
        solver->hands.hands = pos.deal;
        solver->hands.prepare();
        solver->trump = pos.strain;
        solver->setPosition(pos.remaining);
        Trick trick{};
        trick.fromCards(pos.strain, pos.trick.data(), pos.trick.data() + pos.trick.size());
        std::vector<Move> moves;
        CardSet mine = pos.remaining & pos.deal[p];
        if (!pos.trick.empty() && (mine & suitSet(trick.suitLed, 0x1fff))) mine &= suitSet(trick.suitLed, 0x1fff);
        for (int s = 0; s < 4; ++s)
            for (std::uint16_t m = suitOf(mine, s); m; m &= m - 1) {
                std::uint16_t c = lowestRank(m);
                moves.push_back(Move{c, c, static_cast<std::uint8_t>(s), 0});
            }
        Move* best = solver->tricksForMoves(p, &trick, moves.data(), moves.data() + moves.size());
        ours.push_back(secondsSince(start));

        if (!peer) continue;
        futureTricks fut{};
        start = Clock::now();
        SolveBoard(toDds(pos), -1, 3, 1, &fut, 0);
        theirs.push_back(secondsSince(start));
        if (fut.score[0] != best->value) ++mismatches;
    }
    report("partly played, every card", ours, theirs);
    std::printf("mismatches: %d\n", mismatches);
    return mismatches ? 1 : 0;
}
