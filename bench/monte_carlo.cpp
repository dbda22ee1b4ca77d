// Monte Carlo samples per CPU second at three points of the start-up problem
// (after the opening lead, after five tricks, with three tricks left; trick 4
// as an extra row), with the plain dealer and with the "very accurate"
// history dealer, against a baseline that does the same double-dummy work
// with the public solver (one thread each). The baseline is timed on the
// public solver's solving alone. Rates count user plus system CPU time; the
// system share of our runs is shown beside them.
#include <dds/dll.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "analysis/monte_carlo_solver.h"
#include "cpu_times.h"
#include "kestrin/cpu_clock.h"
#include "kestrin/dd_solver.h"
#include "kestrin/hand_notation.h"

using namespace kestrin;

namespace {

// CPU seconds per measurement: 4 points x 6 measurements stay near 1.5 minutes.
constexpr double kBudgetSeconds = 3.0;
constexpr unsigned kSeed = 20261215;
// quickCards of the "very accurate" history weight: every defender card is valued.
constexpr std::int8_t kVeryAccurate = 0;
// Baseline samples are dealt in batches and the batch's solves timed together,
// since the CPU clock counts whole milliseconds: a batch doubles until it
// takes this long.
constexpr double kMinBatchSeconds = 0.05;
constexpr unsigned kMaxBatch = 1024;
// The first samples of every baseline are also solved by our engine and the
// answers compared card by card.
constexpr unsigned kCheckedSamples = 3;
// Seeds tried in steps of this until the random play stops exactly at the point.
constexpr unsigned kSeedStep = 1000;
constexpr int kSeedTries = 100;

struct Point {
    const char* name;
    int cards;
};
constexpr Point kPoints[] = {
    {"after the opening lead", 1}, {"trick 4", 13}, {"after five tricks", 20}, {"three tricks left", 40}};
constexpr int kPointCount = sizeof(kPoints) / sizeof(kPoints[0]);

int mismatches = 0;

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

// The problem at a point: the first seeded random play that ends there with
// declarer's side on play (the last one tried when none does).
SingleDummyProblem problemAt(const Point& point) {
    SingleDummyProblem p = startUpProblem();
    for (int t = 0; t < kSeedTries; ++t) {
        p = startUpProblem();
        std::mt19937_64 rng(point.cards + t * kSeedStep);
        playTo(p, point.cards, rng);
        if (static_cast<int>(p.played.size()) == point.cards) break;
    }
    return p;
}

struct Rate {
    double perSecond;      // samples per second of user plus system CPU
    double systemPercent;  // system CPU as a percentage of user CPU
};

bool systemShareMet = true;

// The budget is user CPU time, as in the program.
Rate ourRate(const SingleDummyProblem& p, std::shared_ptr<CardsDealer::Factory> factory, bool winLose) {
    MonteCarloSolver solver(&p, std::move(factory), 1);
    if (winLose) solver.evaluate = MonteCarloSolver::winLoseValue;
    const CpuTimes start = processCpuTimes();
    ThreadSaftyTimer timer(static_cast<double>(processUserSeconds() + kBudgetSeconds));
    solver.calculateInThread(solver.results, solver.samples, timer, kSeed);
    const CpuTimes spent = processCpuTimes() - start;
    if (spent.systemPercent() > kMaxSystemPercent) systemShareMet = false;
    return {solver.samples / spent.total(), spent.systemPercent()};
}

int ddsSuit(int suit) { return 3 - suit; }
int ddsStrain(int strain) { return strain == 4 ? 4 : 3 - strain; }
int ddsRank(std::uint16_t bit) { return rankIndex(bit) + 2; }
std::uint16_t rankBit(int ddsRank) { return static_cast<std::uint16_t>(1u << (ddsRank - 2)); }

// The position right before card `at` of the history, in the deal `start`
// (the hands before any card was played).
struct Board {
    const SingleDummyProblem* problem;
    Hands start;
    int at;

    int trickStart() const { return at - (at & 3); }
    int seat() const { return problem->seatOfCard(at); }
    CardSet remaining() const {
        CardSet r = start.allCards();
        for (int i = 0; i < at; ++i) r &= ~cardSetOf(problem->played[i]);
        return r;
    }

    deal toDds() const {
        deal dl{};
        dl.trump = ddsStrain(problem->trump);
        dl.first = problem->seatOfCard(trickStart());
        for (int i = trickStart(); i < at; ++i) {
            dl.currentTrickSuit[i - trickStart()] = ddsSuit(problem->played[i].suit);
            dl.currentTrickRank[i - trickStart()] = ddsRank(problem->played[i].rank);
        }
        const CardSet r = remaining();
        for (int h = 0; h < 4; ++h)
            for (int s = 0; s < 4; ++s)
                dl.remainCards[h][ddsSuit(s)] = static_cast<unsigned>(suitOf(start[h] & r, s)) << 2;
        return dl;
    }

    // Our engine's value of every card against the public solver's.
    void check(DDSolver& solver, const futureTricks& fut) const {
        const Card* played = problem->played.data();
        CardSet trickCards = 0;
        for (int i = trickStart(); i < at; ++i) trickCards |= cardSetOf(played[i]);
        const CardSet left = remaining();
        solver.hands.hands = start;
        for (int h = 0; h < 4; ++h) solver.hands.hands[h] &= left | trickCards;
        solver.hands.prepare();
        solver.trump = problem->trump;
        solver.setPosition(left);
        Trick trick{};
        trick.fromCards(problem->trump, played + trickStart(), played + at);
        RootMoveList groups;
        buildRootMoves(solver, trick, seat(), groups);
        solver.tricksForMoves(seat(), &trick, groups.moves, groups.end);
        for (int k = 0; k < fut.cards; ++k) {
            const int suit = 3 - fut.suit[k];
            const std::uint16_t rank = rankBit(fut.rank[k]);
            const Move* g = groups.moves;
            while (g != groups.end && !(g->suit == suit && (g->group & rank))) ++g;
            if (g == groups.end || g->value != fut.score[k]) ++mismatches;
        }
    }
};

// The baseline: the deals of our dealer (both dealers deal the hidden hands
// alike from the same seed), each solved by the public solver for every card
// (SolveBoard solutions 3) at the current position and, for the history
// dealer, also at every defender card from quickCards on, as the history
// weight values every legal group there. Win-lose gets the same baseline:
// the public solver has no cheaper question that values every card.
double ddsRate(const SingleDummyProblem& p, bool history, unsigned& solvesPerSample) {
    std::mt19937_64 rng(kSeed);
    auto solver = std::make_unique<DDSolver>();
    const int n = static_cast<int>(p.played.size());
    std::vector<int> points;
    if (history)
        for (int i = kVeryAccurate; i < n; ++i)
            if (p.seatOfCard(i) & 1) points.push_back(i);
    points.push_back(n);
    solvesPerSample = static_cast<unsigned>(points.size());

    double spent = 0;
    unsigned samples = 0;
    unsigned batch = 1;
    std::vector<Board> boards;
    std::vector<deal> dds;
    while (spent < kBudgetSeconds) {
        boards.clear();
        dds.clear();
        for (unsigned b = 0; b < batch; ++b) {
            Hands start{};
            p.dealHands(start, rng);
            p.returnPlayedCards(start, 0, n);
            for (int at : points) {
                boards.push_back(Board{&p, start, at});
                dds.push_back(boards.back().toDds());
            }
        }
        std::vector<futureTricks> fut(dds.size());
        const CpuTimes begin = processCpuTimes();
        for (std::size_t i = 0; i < dds.size(); ++i) {
            const int rc = SolveBoard(dds[i], -1, 3, 1, &fut[i], 0);
            if (rc != 1) {
                std::fprintf(stderr, "public solver failed: %d\n", rc);
                std::exit(1);
            }
        }
        const double took = (processCpuTimes() - begin).total();
        spent += took;
        for (std::size_t i = 0; i < boards.size() && samples * points.size() + i < kCheckedSamples * points.size();
             ++i)
            boards[i].check(*solver, fut[i]);
        samples += batch;
        if (took < kMinBatchSeconds && batch < kMaxBatch) batch *= 2;
    }
    return samples / spent;
}

void printTable(const char* title, bool history) {
    std::printf("%s\n%-23s %5s %7s %6s %10s %5s %10s %5s %10s %7s %7s\n", title, "point", "cards", "unknown",
                "solves", "ours/s", "sys%", "w-l/s", "sys%", "libdds/s", "ratio", "w-l");
    std::fflush(stdout);
    for (const Point& point : kPoints) {
        const SingleDummyProblem p = problemAt(point);
        auto factory = [history]() -> std::shared_ptr<CardsDealer::Factory> {
            if (history) return std::make_shared<CardsDealer::WeightFactory<WFromHistoryDealer>>(kVeryAccurate);
            return std::make_shared<CardsDealer::SimpleFactory<SimpleW1Dealer>>();
        };
        const Rate ours = ourRate(p, factory(), false);
        const Rate winLose = ourRate(p, factory(), true);
        unsigned solves = 0;
        const double theirs = ddsRate(p, history, solves);
        std::printf("%-23s %5zu %7d %6u %10.0f %5.1f %10.0f %5.1f %10.0f %7.2f %7.2f\n", point.name,
                    p.played.size(), cardCount(p.currentUnknown()), solves, ours.perSecond, ours.systemPercent,
                    winLose.perSecond, winLose.systemPercent, theirs, ours.perSecond / theirs,
                    winLose.perSecond / theirs);
        std::fflush(stdout);
    }
}

}  // namespace

// With an argument n, only our plain estimator at point n runs (for profiling).
int main(int argc, char** argv) {
    if (argc > 1) {
        const int index = std::atoi(argv[1]);
        if (index < 0 || index >= kPointCount) {
            std::fprintf(stderr, "usage: %s [point 0-%d]\n", argv[0], kPointCount - 1);
            return 2;
        }
        const Point& point = kPoints[index];
        const SingleDummyProblem p = problemAt(point);
        const Rate rate = ourRate(p, std::make_shared<CardsDealer::SimpleFactory<SimpleW1Dealer>>(), false);
        std::printf("%s: %.0f samples/s, system %.1f%% of user\n", point.name, rate.perSecond,
                    rate.systemPercent);
        return 0;
    }
    SetMaxThreads(1);
    std::printf("samples per CPU second (user + system), one thread, %.0f s of user CPU each; ratio = ours /\n"
                "libdds, goal >= 2; sys%% = system CPU of our run in %% of its user CPU, goal <= %.0f\n",
                kBudgetSeconds, kMaxSystemPercent);
    printTable("plain dealer (SimpleW1Dealer); libdds solves the current position", false);
    printTable("history dealer, very accurate (WFromHistoryDealer, quickCards 0); libdds solves at every\n"
               "defender card played and at the current position",
               true);
    std::printf("mismatches: %d (libdds against our engine, first %u samples of every baseline)\n", mismatches,
                kCheckedSamples);
    std::printf("system CPU %s %.0f%% of user CPU at every point\n", systemShareMet ? "within" : "above",
                kMaxSystemPercent);
    return mismatches || !systemShareMet ? 1 : 0;
}
