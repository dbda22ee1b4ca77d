// Monte Carlo samples per CPU second at a few points of the start-up problem,
// against the public solver valuing every card of the same dealt positions
// (one thread each; the public solver is timed on its solving alone).
#include <dds/dll.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "analysis/monte_carlo_solver.h"
#include "kestrin/cpu_clock.h"
#include "kestrin/dd_solver.h"
#include "kestrin/hand_notation.h"

using namespace kestrin;

namespace {

constexpr double kBudgetSeconds = 2.0;
constexpr unsigned kSeed = 20261215;

CardSet hand(const char* text) {
    CardSet out = 0;
    parseCardSet(out, text, 0, true, false);
    return out;
}

SingleDummyProblem startUpProblem() {
    return SingleDummyProblem(hand("AKQJT.Q43.KJT.32"), hand("98765.AK2.A98.AQ"), 0);
}

// Plays `cards` random legal cards, then on until declarer's side is on play.
void playTo(SingleDummyProblem& p, int cards, std::mt19937_64& rng) {
    for (int i = 0; i < cards || (p.seatOnPlay() & 1); ++i) {
        const int seat = p.seatOnPlay();
        std::vector<PackedCard> legal;
        CardSet possible = p.possibleCards(seat);
        // Defenders follow suit whenever they may, so that the unknown cards
        // do not collapse through show-outs.
        if (p.cardsInTrick() != 0) {
            const CardSet led = suitSet(p.played[p.played.size() - p.cardsInTrick()].suit, fullSuit);
            if (possible & led) possible &= led;
        }
        for (int s = 0; s < 4; ++s) {
            if (!p.canPlaySuit(s)) continue;
            for (unsigned m = suitOf(possible, s); m; m &= m - 1) legal.push_back(packCard(s, lowestRank(m)));
        }
        p.playCard(legal[rng() % legal.size()]);
    }
}

double ourRate(const SingleDummyProblem& p, std::shared_ptr<CardsDealer::Factory> factory, bool winLose) {
    MonteCarloSolver solver(&p, std::move(factory), 1);
    if (winLose) solver.evaluate = MonteCarloSolver::winLoseValue;
    const long double start = processUserSeconds();
    ThreadSaftyTimer timer(static_cast<double>(start + kBudgetSeconds));
    solver.calculateInThread(solver.results, solver.samples, timer, kSeed);
    const double spent = static_cast<double>(processUserSeconds() - start);
    return solver.samples / spent;
}

int ddsSuit(int suit) { return 3 - suit; }
int ddsStrain(int strain) { return strain == 4 ? 4 : 3 - strain; }
int ddsRank(std::uint16_t bit) { return rankIndex(bit) + 2; }

// The same deals, dealt the same way, each valued card by card by the public solver.
double ddsRate(const SingleDummyProblem& p) {
    SetMaxThreads(1);
    std::mt19937_64 rng(kSeed);
    SimpleW1Dealer dealer(p, rng);
    auto solver = std::make_unique<DDSolver>();
    const std::size_t n = p.played.size();
    const std::size_t inTrick = n & 3;
    double spent = 0;
    unsigned samples = 0;
    while (spent < kBudgetSeconds) {
        dealer.deal(*solver);
        deal dl{};
        dl.trump = ddsStrain(p.trump);
        dl.first = p.currentLeader();
        for (std::size_t i = 0; i < 3; ++i) {
            const bool in = i < inTrick;
            dl.currentTrickSuit[i] = in ? ddsSuit(p.played[n - inTrick + i].suit) : 0;
            dl.currentTrickRank[i] = in ? ddsRank(p.played[n - inTrick + i].rank) : 0;
        }
        for (int h = 0; h < 4; ++h)
            for (int s = 0; s < 4; ++s)
                dl.remainCards[h][ddsSuit(s)] =
                    static_cast<unsigned>(suitOf(solver->hands.hands[h] & solver->remaining, s)) << 2;
        futureTricks fut{};
        const long double start = processUserSeconds();
        const int rc = SolveBoard(dl, -1, 3, 1, &fut, 0);
        spent += static_cast<double>(processUserSeconds() - start);
        if (rc != 1) {
            std::fprintf(stderr, "public solver failed: %d\n", rc);
            std::exit(1);
        }
        ++samples;
    }
    return samples / spent;
}

}  // namespace

// With an argument n, only our plain estimator at point n runs (for profiling).
int main(int argc, char** argv) {
    struct Point {
        const char* name;
        int cards;
    } points[] = {{"after the opening lead", 1}, {"trick 4", 13}, {"trick 7", 25}, {"trick 10", 37}};
    if (argc > 1) {
        const Point& point = points[std::atoi(argv[1])];
        SingleDummyProblem p = startUpProblem();
        std::mt19937_64 rng(point.cards);
        playTo(p, point.cards, rng);
        std::printf("%s: %.0f samples/s\n", point.name,
                    ourRate(p, std::make_shared<CardsDealer::SimpleFactory<SimpleW1Dealer>>(), false));
        return 0;
    }
    std::printf("%-24s %6s %7s %12s %12s %7s %12s %12s\n", "point", "cards", "unknown", "ours/s", "public/s", "ratio",
                "win-lose/s", "history0/s");
    for (const Point& point : points) {
        SingleDummyProblem p = startUpProblem();
        std::mt19937_64 rng(point.cards);
        playTo(p, point.cards, rng);
        const double ours = ourRate(p, std::make_shared<CardsDealer::SimpleFactory<SimpleW1Dealer>>(), false);
        const double theirs = ddsRate(p);
        const double winLose = ourRate(p, std::make_shared<CardsDealer::SimpleFactory<SimpleW1Dealer>>(), true);
        const double history =
            ourRate(p, std::make_shared<CardsDealer::WeightFactory<WFromHistoryDealer>>(0), false);
        std::printf("%-24s %6zu %7d %12.0f %12.0f %7.2f %12.0f %12.0f\n", point.name, p.played.size(),
                    cardCount(p.currentUnknown()), ours, theirs,
                    ours / theirs, winLose, history);
    }
    return 0;
}
