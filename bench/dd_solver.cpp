// Our double-dummy engine against the public solver on the same seeded
// deals, one thread: full deals in every strain with West on lead, and
// partly played positions valued card by card (each with a freshly prepared
// deal). Our solves run first, then the public solver's, so that the peak
// memory after our part leaves the public solver's searches out.
#include <dds/dll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kestrin/combinatorics.h"
#include "kestrin/dd_solver.h"

using namespace kestrin;

namespace {

using Clock = std::chrono::steady_clock;

// Seat 3 is West both for our solver and for libdds's `first` field, since toDds copies the leader
// unchanged.
constexpr int kWest = 3;
constexpr int kStrains = 5;
// Strain 4 is notrump and 0 to 3 are the suits from clubs up, the order toDds reverses for libdds.
constexpr const char* kStrainNames[kStrains] = {"clubs", "diamonds", "hearts", "spades", "notrump"};
constexpr unsigned kFullDealSeed = 12345;
// Partly played positions have 4 to 31 cards played.
constexpr int kFewestPlayed = 4;
// rng() % 28 gives 0 to 27; adding kFewestPlayed makes 4 to 31 cards played.
constexpr int kPlayedSpread = 28;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr double kKiBPerMiB = 1024.0;

// Peak resident set of the whole process so far, in MiB (Linux reports KiB).
double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss comes in KiB on Linux, so one division by 1024 gives MiB.
    return usage.ru_maxrss / kKiBPerMiB;
}

// Current resident set in MiB: the second field of statm, in pages.
double residentMiB() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    // Pages times KiB per page gives KiB, then MiB: with 4096-byte pages, 25600 pages make 102400
    // KiB, which is 100 MiB. A missing file or a short read gives 0.
    return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) / kKiBPerMiB : 0;
}

// Lowers the peak to the current resident set ("5" to clear_refs), so that
// the peak after our solves leaves out libdds's start-up, which touches
// memory for every core before SetMaxThreads(1) gives it back.
bool resetPeak() {
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return false;
    const bool written = std::fputs("5", f) >= 0;
    // Success needs the open, the write and the close to succeed; fclose flushes the buffered "5",
    // so a failed close can mean nothing was written.
    return std::fclose(f) == 0 && written;
}

// deal keeps all 52 cards for the whole play; remaining drops every played card, including those
// in the unfinished trick, which holds up to three cards from leader on.
struct Position {
    Hands deal;
    int strain;
    int leader;
    CardSet remaining;
    std::vector<Card> trick;
};

Position randomPosition(std::mt19937_64& rng, int played) {
    // remaining is set on the next line because it needs the finished deal.
    Position pos{randomDeal(rng), static_cast<int>(rng() % 5), static_cast<int>(rng() % 4), 0, {}};
    pos.remaining = pos.deal.allCards();
    for (int i = 0; i < played; ++i) {
        // The seat on play is the leader plus the cards already in the trick, wrapped to 0..3 by &
        // 3.
        int p = (pos.leader + static_cast<int>(pos.trick.size())) & 3;
        CardSet mine = pos.remaining & pos.deal[p];
        // 0x1fff covers all 13 ranks of a suit; a player who holds the led suit must follow it.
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
    // libdds counts suits from spades down, so our suit s becomes 3 - s, while notrump stays 4.
    dl.trump = pos.strain == 4 ? 4 : 3 - pos.strain;
    dl.first = pos.leader;
    for (std::size_t i = 0; i < pos.trick.size(); ++i) {
        dl.currentTrickSuit[i] = 3 - pos.trick[i].suit;
        // The rank index is raised by 2 because libdds ranks start at 2.
        dl.currentTrickRank[i] = rankIndex(pos.trick[i].rank) + 2;
    }
    for (int h = 0; h < 4; ++h)
        for (int s = 0; s < 4; ++s)
            dl.remainCards[h][3 - s] = static_cast<unsigned>(suitOf(pos.deal[h] & pos.remaining, s)) << 2;
    return dl;
}

struct Timings {
    std::vector<double> seconds;
    double total() const {
        double t = 0;
        for (double x : seconds) t += x;
        return t;
    }
    double medianMs() const {
        if (seconds.empty()) return 0;
        std::vector<double> v = seconds;
        // nth_element works on a copy so that seconds keeps its order; with an even count it picks
        // the upper middle value, e.g. the third smallest of 4.
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return 1e3 * v[v.size() / 2];
    }
    double meanMs() const { return seconds.empty() ? 0 : 1e3 * total() / seconds.size(); }
};

void printHeader(const char* first) {
    std::printf("%-10s %10s %10s %10s %10s %7s %14s\n", first, "ours med", "ours mean", "dds med", "dds mean",
                "ratio", "our nodes");
}

void printRow(const char* name, const Timings& ours, const Timings& theirs, std::uint64_t nodes) {
    // The ratio uses total times and is 0 when the peer was skipped and theirs is empty.
    const double b = theirs.total();
    std::printf("%-10s %10.3f %10.3f %10.3f %10.3f %7.3f %14llu\n", name, ours.medianMs(), ours.meanMs(),
                theirs.medianMs(), theirs.meanMs(), b > 0 ? ours.total() / b : 0.0,
                static_cast<unsigned long long>(nodes));
}

}  // namespace

int main(int argc, char** argv) {
    // atoi returns 0 for text that is not a number, which runs no deals or positions.
    const int deals = argc > 1 ? std::atoi(argv[1]) : 200;
    const int positions = argc > 2 ? std::atoi(argv[2]) : 1000;
    // A third argument "ours" skips the peer (for profiling our engine alone).
    const bool peer = !(argc > 3 && std::string(argv[3]) == "ours");
    SetMaxThreads(1);
    // The load peak is read before resetPeak; it is printed only when the reset fails.
    const double loadPeakMiB = peakMiB();
    const bool peakReset = resetPeak();
    const double idleMiB = residentMiB();
    auto solver = std::make_unique<DDSolver>();
    int mismatches = 0;

    // Full deals: tricks of West's side, West on lead, every strain.
    std::mt19937_64 rng(kFullDealSeed);
    std::vector<Hands> fullDeals;
    // The positions below continue this same generator, so changing the deal count changes which
    // positions are drawn.
    for (int d = 0; d < deals; ++d) fullDeals.push_back(randomDeal(rng));
    std::array<Timings, kStrains> ours, theirs;
    std::array<std::uint64_t, kStrains> nodes{};
    std::vector<int> answers;
    for (const Hands& deal : fullDeals)
        for (int strain = 0; strain < kStrains; ++strain) {
            // nodes is cumulative, so each solve's share is the difference.
            const std::uint64_t before = solver->nodes;
            const auto start = Clock::now();
            solver->hands.hands = deal;
            solver->hands.prepare();
            solver->trump = strain;
            solver->setPosition(deal.allCards());
            // This answer is later compared with libdds's score[0] for the same deal, with West on
            // lead.
            answers.push_back(solver->maxTricks(kWest, nullptr));
            ours[strain].seconds.push_back(secondsSince(start));
            nodes[strain] += solver->nodes - before;
        }

    // Partly played positions: a fresh deal each, every card valued.
    std::vector<Position> partly;
    for (int i = 0; i < positions; ++i)
        partly.push_back(randomPosition(rng, kFewestPlayed + static_cast<int>(rng() % kPlayedSpread)));
    Timings partOurs, partTheirs;
    std::vector<int> bestValues;
    const std::uint64_t partBefore = solver->nodes;
    for (const Position& pos : partly) {
        const int p = (pos.leader + static_cast<int>(pos.trick.size())) & 3;
        const auto start = Clock::now();
        solver->hands.hands = pos.deal;
        solver->hands.prepare();
        solver->trump = pos.strain;
        solver->setPosition(pos.remaining);
        Trick trick{};
        trick.fromCards(pos.strain, pos.trick.data(), pos.trick.data() + pos.trick.size());
        Move moves[13];
        int count = 0;
        CardSet mine = pos.remaining & pos.deal[p];
        // The same follow-suit rule as randomPosition keeps the candidate moves legal.
        if (!pos.trick.empty() && (mine & suitSet(trick.suitLed, 0x1fff))) mine &= suitSet(trick.suitLed, 0x1fff);
        for (int s = 0; s < 4; ++s)
            for (std::uint16_t m = suitOf(mine, s); m; m &= m - 1) {
                std::uint16_t c = lowestRank(m);
                moves[count++] = Move{c, c, static_cast<std::uint8_t>(s), 0};
            }
        // The best move's value is compared with libdds's score[0]; with solutions 3, libdds lists
        // its cards from the highest score down.
        Move* best = solver->tricksForMoves(p, &trick, moves, moves + count);
        partOurs.seconds.push_back(secondsSince(start));
        bestValues.push_back(best->value);
    }
    const std::uint64_t partNodes = solver->nodes - partBefore;
    // This is read before any libdds search, so the peak covers only our part.
    const double oursMiB = peakMiB();

    // The public solver on the same deals and positions, checked answer by answer.
    if (peer) {
        std::size_t k = 0;
        for (const Hands& deal : fullDeals)
            for (int strain = 0; strain < kStrains; ++strain) {
                const Position pos{deal, strain, kWest, deal.allCards(), {}};
                futureTricks fut{};
                const auto start = Clock::now();
                SolveBoard(toDds(pos), -1, 1, 1, &fut, 0);
                theirs[strain].seconds.push_back(secondsSince(start));
                // k walks answers in the same order they were pushed: deal first, then strain.
                if (fut.score[0] != answers[k++]) ++mismatches;
            }
        for (std::size_t i = 0; i < partly.size(); ++i) {
            futureTricks fut{};
            const auto start = Clock::now();
            // Solutions 3 values every card, which matches tricksForMoves valuing each legal card.
            SolveBoard(toDds(partly[i]), -1, 3, 1, &fut, 0);
            partTheirs.seconds.push_back(secondsSince(start));
            if (fut.score[0] != bestValues[i]) ++mismatches;
        }
    }

    std::printf("full deals: %d deals x %d strains, West on lead, one thread; ms per solve\n", deals, kStrains);
    printHeader("strain");
    Timings allOurs, allTheirs;
    std::uint64_t allNodes = 0;
    for (int strain = 0; strain < kStrains; ++strain) {
        printRow(kStrainNames[strain], ours[strain], theirs[strain], nodes[strain]);
        // Each strain's times are pooled, so the "all" median is taken over every solve rather
        // than over the strain medians.
        allOurs.seconds.insert(allOurs.seconds.end(), ours[strain].seconds.begin(), ours[strain].seconds.end());
        allTheirs.seconds.insert(allTheirs.seconds.end(), theirs[strain].seconds.begin(),
                                 theirs[strain].seconds.end());
        allNodes += nodes[strain];
    }
    printRow("all", allOurs, allTheirs, allNodes);

    std::printf("partly played: %d positions, 4-31 cards played, every card valued, preparation included\n",
                positions);
    printHeader("");
    printRow("positions", partOurs, partTheirs, partNodes);
    std::printf("our nodes, full deals: %llu\n", static_cast<unsigned long long>(allNodes));
    // Only after a successful reset does the idle figure describe the baseline without libdds's
    // start-up.
    if (peakReset)
        std::printf("peak RSS (ru_maxrss, whole process), MiB: %.1f through our solves (all run first;\n"
                    "  %.1f resident before them: program and idle libdds), %.1f with libdds's solves\n",
                    oursMiB, idleMiB, peakMiB());
    else
        std::printf("peak RSS (ru_maxrss, whole process, libdds's start-up %.1f included), MiB: %.1f through our\n"
                    "  solves (all run first), %.1f with libdds's solves\n",
                    loadPeakMiB, oursMiB, peakMiB());
    std::printf("mismatches: %d%s\n", mismatches, peer ? "" : " (peer skipped)");
    // With the peer skipped mismatches stays 0, so the exit code is 0.
    return mismatches ? 1 : 0;
}
