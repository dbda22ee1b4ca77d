// The two-deal search on seeded pairs of deals: North-South hold the same
// cards, East-West's cards are split anew in the second deal. Every card of
// the leader is valued, one thread. Prints the time, the search nodes of the
// two single-deal solvers (a signature that changes only when the search
// does) and a checksum of the answers.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "kestrin/dd_solver.h"
#include "kestrin/two_deal_solver.h"

using namespace kestrin;

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kSeed = 2024;
// Ten cards a hand keeps a pair's joint search to milliseconds.
constexpr int kCardsPerHand = 10;
constexpr int kStrains = 5;

struct DealPair {
    Hands deal[2];
    int strain;
    int leader;
};

DealPair randomPair(std::mt19937_64& rng, int index) {
    std::array<int, 52> cards;
    for (int i = 0; i < 52; ++i) cards[i] = i;
    std::shuffle(cards.begin(), cards.end(), rng);
    DealPair p{};
    const auto put = [](Hands& h, int player, int card) { h[player] |= suitSet(card / 13, 1u << (card % 13)); };
    for (int player = 0; player < playerCount; ++player)
        for (int i = 0; i < kCardsPerHand; ++i) put(p.deal[0], player, cards[player * kCardsPerHand + i]);
    // East-West's cards dealt again between them.
    std::vector<int> eastWest(cards.begin() + kCardsPerHand, cards.begin() + 2 * kCardsPerHand);
    eastWest.insert(eastWest.end(), cards.begin() + 3 * kCardsPerHand, cards.begin() + 4 * kCardsPerHand);
    std::shuffle(eastWest.begin(), eastWest.end(), rng);
    p.deal[1][North] = p.deal[0][North];
    p.deal[1][South] = p.deal[0][South];
    for (int i = 0; i < kCardsPerHand; ++i) {
        put(p.deal[1], East, eastWest[i]);
        put(p.deal[1], West, eastWest[kCardsPerHand + i]);
    }
    p.strain = index % kStrains;
    p.leader = (index / kStrains) % 2 == 0 ? North : South;
    return p;
}

void load(DDSolver& solver, const Hands& deal, int strain) {
    solver.hands.hands = deal;
    solver.hands.prepare();
    solver.trump = strain;
    solver.setPosition(deal.allCards());
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 400;
    std::mt19937_64 rng(kSeed);
    auto first = std::make_unique<DDSolver>();
    auto second = std::make_unique<DDSolver>();
    double seconds = 0;
    std::uint64_t checksum = 0;
    for (int i = 0; i < pairs; ++i) {
        const DealPair p = randomPair(rng, i);
        const auto start = Clock::now();
        load(*first, p.deal[0], p.strain);
        load(*second, p.deal[1], p.strain);
        Move moves[maxMoves];
        int count = 0;
        const CardSet mine = p.deal[0][p.leader];
        for (int s = 0; s < suitCount; ++s)
            for (std::uint16_t m = suitOf(mine, s); m && count < maxMoves; m &= m - 1) {
                const std::uint16_t c = lowestRank(m);
                moves[count++] = Move{c, c, static_cast<std::uint8_t>(s), 0};
            }
        TwoDealSolver solver(first.get(), second.get());
        const Trick none{};
        solver.tricksForMoves(p.leader, &none, moves, moves + count);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        for (int m = 0; m < count; ++m) checksum = checksum * 31 + static_cast<std::uint64_t>(moves[m].value);
    }
    std::printf("two-deal search: %d pairs, %d cards a hand, every lead valued, one thread\n", pairs, kCardsPerHand);
    std::printf("time %.3f s, %.3f ms per pair\n", seconds, seconds * 1000.0 / pairs);
    std::printf("single-deal nodes: %llu + %llu\n", static_cast<unsigned long long>(first->nodes),
                static_cast<unsigned long long>(second->nodes));
    std::printf("answer checksum: %016llx\n", static_cast<unsigned long long>(checksum));
    return 0;
}
