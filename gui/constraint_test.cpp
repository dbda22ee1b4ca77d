/*
 * Deals the problem's unknown cards into one reused hands buffer per trial and keeps the running
 * maximum of the filter's results, starting at 0.
 */
#include "gui/constraint_test.h"

#include <algorithm>

#include "analysis/single_dummy_problem.h"
#include "scripting/filter.h"

double bestFilterValue(lua_State* L, const SingleDummyProblem& problem, std::mt19937_64& rng,
                       int deals) {
    double best = 0.0;
    kestrin::Hands hands{};
    for (int i = 0; i < deals; ++i) {
        problem.dealHands(hands, rng);
        best = std::max(best, callFilterOnHands(L, hands));
    }
    return best;
}
