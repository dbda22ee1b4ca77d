#pragma once
// Trying a compiled constraint on random completions of a problem, before
// the dialog accepts it.
#include <random>

#include "scripting/lua_api.h"

class SingleDummyProblem;

// Completions tried before a constraint is accepted.
constexpr int constraintTestDeals = 100000;

// The largest value the state's filter gives over `deals` random completions
// of the problem's unknown cards; 0 when none is positive. Lua errors throw
// std::runtime_error.
double bestFilterValue(lua_State* L, const SingleDummyProblem& problem, std::mt19937_64& rng,
                       int deals);
