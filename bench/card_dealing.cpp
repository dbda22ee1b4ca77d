// Speed of the deal loop's building blocks: random deals and subsets, the
// hand reader and the deal writers.
#include "kestrin/combinatorics.h"
#include "kestrin/deal_writers.h"
#include "kestrin/hand_notation.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {
using namespace kestrin;

// The seed is fixed at 42, so every run times the same sequence of deals.
void randomDealFull(benchmark::State& state) {
    std::mt19937_64 engine(42);
    Hands deal{};
    for (auto _ : state) {
        randomDeal(&deal, engine, 13);
        // DoNotOptimize keeps the compiler from discarding the deal the loop never reads.
        benchmark::DoNotOptimize(deal);
    }
}
BENCHMARK(randomDealFull);

// The same loop as randomDealFull, with 5 in place of 13 as the last argument.
void randomDealFive(benchmark::State& state) {
    std::mt19937_64 engine(42);
    Hands deal{};
    for (auto _ : state) {
        randomDeal(&deal, engine, 5);
        benchmark::DoNotOptimize(deal);
    }
}
BENCHMARK(randomDealFive);

// The single-dummy dealer's step: 13 of the 26 unknown cards.
void randomSubsetThirteenOfTwentySix(benchmark::State& state) {
    std::mt19937_64 engine(42);
    // All spades and all hearts give the 26 cards that the call below declares.
    const CardSet unknown = suitSet(Spades, fullSuit) | suitSet(Hearts, fullSuit);
    for (auto _ : state) {
        CardSet out = 0;
        randomSubset(&out, unknown, engine, 13, 26);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(randomSubsetThirteenOfTwentySix);

void parseDottedHand(benchmark::State& state) {
    const std::string text = "AKQJT.Q43.KJT.32";
    for (auto _ : state) {
        CardSet out = 0;
        parseCardSet(out, text, 0, true, false);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(parseDottedHand);

// The deal is built once, outside the timed loops, so the writer benchmarks time only the writing.
Hands sampleDeal() {
    std::mt19937_64 engine(7);
    Hands deal{};
    randomDeal(&deal, engine, 13);
    return deal;
}

void writePBNDeal(benchmark::State& state) {
    const Hands deal = sampleDeal();
    // Both the hand text and the whole pack are given; only the writer's result is kept alive.
    for (auto _ : state) benchmark::DoNotOptimize(deal.pbnDealText(North, fullPack));
}
BENCHMARK(writePBNDeal);

void writeDiagram(benchmark::State& state) {
    const Hands deal = sampleDeal();
    for (auto _ : state) benchmark::DoNotOptimize(diagramText(deal));
}
BENCHMARK(writeDiagram);

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
