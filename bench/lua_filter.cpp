// One constraint call per deal: the cost that a Lua-constrained dealer adds
// to every try, for constraints from trivial to typical; the "limited" rows
// run under the limits as the dealers do: the state's own memory budget, and
// the time limit restarted for every deal.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "kestrin/combinatorics.h"
#include "scripting/filter.h"
#include "scripting/lua_memory.h"
#include "scripting/script_time_limit.h"

namespace {

constexpr int dealCount = 4096;  // a power of two: the deal index is masked

std::vector<kestrin::Hands> randomDeals() {
    std::mt19937_64 random(2026);
    std::vector<kestrin::Hands> deals(dealCount);
    for (kestrin::Hands& deal : deals) deal = kestrin::randomDeal(random);
    return deals;
}

void runFilter(benchmark::State& state, const char* body, bool limited) {
    static const std::vector<kestrin::Hands> deals = randomDeals();
    lua_State* L = limited ? newLimitedLuaState(constraintMemoryBytes) : luaL_newstate();
    if (limited) setTimeLimit(L, constraintRunSeconds);
    loadFilterScript(L, body);
    size_t index = 0;
    double accepted = 0;
    for (auto _ : state) {
        if (limited) restartTimeLimit(L);
        accepted += callFilterOnHands(L, deals[index++ & (dealCount - 1)]);
    }
    state.counters["accepted"] = accepted / static_cast<double>(state.iterations());
    closeLuaState(L);
}

void filterPerDeal(benchmark::State& state, const char* body) { runFilter(state, body, false); }
void limitedFilterPerDeal(benchmark::State& state, const char* body) { runFilter(state, body, true); }

BENCHMARK_CAPTURE(filterPerDeal, constant, "return true");
BENCHMARK_CAPTURE(limitedFilterPerDeal, constant, "return true");
BENCHMARK_CAPTURE(filterPerDeal, opening, "return N:hcp() >= 12 and C.balanced(N)");
BENCHMARK_CAPTURE(filterPerDeal, notrump, "return C.nt(N, 15, 17) and C.hcp(S) >= 8");
BENCHMARK_CAPTURE(limitedFilterPerDeal, notrump, "return C.nt(N, 15, 17) and C.hcp(S) >= 8");
BENCHMARK_CAPTURE(filterPerDeal, weighted,
                  "local s, h = S:shape() if s >= 5 or h >= 5 then return C.hcp(N, S) >= 0 and "
                  "0.5 end return C.points(N + S, 4, 3, 2, 1) >= 25");
BENCHMARK_CAPTURE(limitedFilterPerDeal, weighted,
                  "local s, h = S:shape() if s >= 5 or h >= 5 then return C.hcp(N, S) >= 0 and "
                  "0.5 end return C.points(N + S, 4, 3, 2, 1) >= 25");
BENCHMARK_CAPTURE(filterPerDeal, patternFunction,
                  "return C.pattern(W, function(a, b) return a >= 6 or a + b >= 10 end)");
BENCHMARK_CAPTURE(limitedFilterPerDeal, patternFunction,
                  "return C.pattern(W, function(a, b) return a >= 6 or a + b >= 10 end)");
// Plain Lua of a few thousand instructions, which the count hook looks at.
BENCHMARK_CAPTURE(filterPerDeal, loop, "local n = 0 for i = 1, 1000 do n = n + i % 7 end return n > 0");
BENCHMARK_CAPTURE(limitedFilterPerDeal, loop, "local n = 0 for i = 1, 1000 do n = n + i % 7 end return n > 0");

}  // namespace

BENCHMARK_MAIN();
