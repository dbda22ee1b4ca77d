/*
 * Implements the estimators' shared behaviour: text and best-card queries over a Results table,
 * the two ways to bound a calculation (a CPU deadline or a sample count), the seed and frame each
 * sampling loop starts from, and the root move list. A calculation runs calculateInThread once,
 * then updateBest points best at the winning entry; bestCards and isBest read only that pointer,
 * so after reset they report no card until the next calculation has finished.
 */
#include "analysis/single_dummy_solver.h"

#include <boost/lexical_cast.hpp>
#include <ctime>

#include "kestrin/cpu_clock.h"
#include "kestrin/dd_solver.h"

std::string SingleDummySolver::name() const { return "Unknown"; }

std::string SingleDummySolver::fullName() const { return name(); }

std::string SingleDummySolver::samplesText() const { return ""; }

std::string SingleDummySolver::cardText(std::uint32_t card) const { return cardValueText(card); }

bool SingleDummySolver::isBest(std::uint32_t card) const {
    // The packed card is unpacked into a one-card set and tested against the set bestCards
    // returns.
    return (bestCards() & kestrin::cardSetOf(kestrin::unpackCard(card))) != 0;
}

// The deadline is the process user CPU time now plus the budget: 1500 ms read at 2.0 s gives a
// deadline of 3.5 s.
void SingleDummySolver::calculateFor(unsigned milliseconds) {
    // A failed reading (-1) gives a deadline the timer refuses at once.
    ThreadSaftyTimer timer(static_cast<double>(processUserSeconds() + milliseconds / 1000.0L));
    calculate(timer);
}

void SingleDummySolver::calculateSamples(unsigned n) {
    IterationCounter counter(n);
    calculate(counter);
}

std::string SingleDummySolverWithResults::samplesText() const {
    return "Sample size: " + boost::lexical_cast<std::string>(samples);
}

std::string SingleDummySolverWithResults::cardValueText(std::uint32_t card) const {
    return formatResultValue(results[resultIndex(card)], false, 2);
}

bool SingleDummySolverWithResults::tiesBest(const ResultEntry& entry) const {
    // Means are compared by cross-multiplying, with no division: sum 3 over weight 4 against a
    // best of sum 6 over weight 8 gives 3·8 = 24 and 4·6 = 24, a tie. Callers check that best is
    // not null first.
    return hasMean(entry) && entry.sum * best->weight == entry.weight * best->sum;
}

kestrin::CardSet SingleDummySolverWithResults::bestCards() const {
    kestrin::CardSet cards = 0;
    if (best == nullptr) return cards;
    for (int i = 0; i < kCardEntries; ++i)
        if (tiesBest(results[i])) cards |= kestrin::suitSet(i & 3, kestrin::rankBitOf(i >> 2));
    return cards;
}

bool SingleDummySolverWithResults::isBest(std::uint32_t card) const {
    return best != nullptr && tiesBest(results[resultIndex(card)]);
}

void SingleDummySolverWithResults::reset() {
    results.clear();
    best = nullptr;
    samples = 0;
}

void SingleDummySolverWithResults::updateBest() {
    best = nullptr;
    for (const ResultEntry& entry : results.entries) {
        // A card shown without a value is never the best one.
        if (!(entry.weight > 0) || !hasMean(entry)) continue;
        // The weights are positive here, so the cross product orders the means; the strict > keeps
        // the earlier entry when two are equal.
        if (best == nullptr || entry.sum * best->weight > entry.weight * best->sum) best = &entry;
    }
}

std::string SingleDummySolverWithResultsMT::name() const { return "Unknown multi-thread"; }

void SingleDummySolverWithResultsMT::calculate(TimerBase& timer) {
    // Seats 1 and 3 are the defenders, so an odd seat ends the call with results, samples and best
    // as they were.
    if (problem->seatOnPlay() & 1) return;  // a defender is on play
    calculateInThread(results, samples, timer, calculationSeed());
    updateBest();
}

unsigned calculationSeed() {
    std::random_device device;
    const unsigned d = device();
    const unsigned t = static_cast<unsigned>(std::time(nullptr));
    return d + t;
}

CalculationFrame::CalculationFrame(const SingleDummyProblem& problem, CardsDealer::Factory& factory,
                                   unsigned seed)
    : rng(static_cast<std::uint64_t>(seed)), trick{}, hand(problem.seatOnPlay()) {
    trick.fromHistory(problem.played, problem.trump);
    // The factory gets the frame's rng, which is already built because it is the first member.
    dealer.reset(factory.create(problem, rng));
}

void buildRootMoves(const kestrin::DDSolver& solver, const kestrin::Trick& trick, int hand,
                    RootMoveList& moves) {
    moves.clear();
    // Cards already in the trick mean the hand must follow the suit led if it can.
    const bool trickGoesOn = solver.cardsInTrick() != 0;
    const kestrin::CardSet held = solver.hands.hands[hand];
    const kestrin::CardSet remaining = solver.remaining;
    // Following suit is tested on the cards the hand still holds: a prepared
    // hand may also hold cards it has already played.
    const std::uint16_t follow =
        trickGoesOn ? kestrin::suitOf(held & remaining, trick.suitLed) : std::uint16_t{0};
    if (follow) {
        std::uint16_t playable = follow;
        const auto others =
            static_cast<std::uint16_t>((kestrin::suitOf(remaining, trick.suitLed) & ~follow) | trick.best);
        kestrin::appendSuitMoves(trick.suitLed, &moves.end, &playable, others);
        return;
    }
    kestrin::CardSet others = remaining & ~held;
    // The XOR flips the trick's best card in the winning suit within others.
    if (trickGoesOn) others ^= kestrin::suitSet(trick.winningSuit, trick.best);
    kestrin::CardSet playable = held;
    // The move builder is a template on the trump suit; the default case covers no-trump and any
    // other value.
    switch (solver.trump) {
    case kestrin::Clubs: solver.buildSuitMoves<kestrin::Clubs>(moves, playable, others); break;
    case kestrin::Diamonds: solver.buildSuitMoves<kestrin::Diamonds>(moves, playable, others); break;
    case kestrin::Hearts: solver.buildSuitMoves<kestrin::Hearts>(moves, playable, others); break;
    case kestrin::Spades: solver.buildSuitMoves<kestrin::Spades>(moves, playable, others); break;
    default: solver.buildSuitMoves<kestrin::NoTrump>(moves, playable, others); break;
    }
}
