#pragma once
// A script's run ended by a limit of its Lua state (CPU time, memory) rather
// than by an error of the script's own. Callers that take a failing call as
// a refusal pass these on: the limit is spent, so the calls after it would
// meet it as well.
#include <stdexcept>

class ScriptStopped : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
