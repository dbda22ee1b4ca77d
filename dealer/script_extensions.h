#pragma once
// The double-dummy questions of the scripts (`tricks`, `C.tricks`,
// `cantake`) and the per-deal state behind them. The worker registers them
// right after `count` and calls endDeal after every deal, accepted or not,
// so nothing of one deal reaches the next.
#include "dealer/double_dummy_functions.h"

class Worker;

class ScriptExtensions {
public:
    explicit ScriptExtensions(Worker& worker) : worker(worker), doubleDummy(worker) {}
    ScriptExtensions(const ScriptExtensions&) = delete;
    ScriptExtensions& operator=(const ScriptExtensions&) = delete;
    ~ScriptExtensions() { endDeal(); }

    // Called once per Lua state that runs scripts, after `count`.
    void registerFunctions();
    // Frees whatever the scripts' questions built for the current deal.
    void endDeal();

private:
    Worker& worker;
    DoubleDummyFunctions doubleDummy;
};
