/*
 * Hands both jobs to the double-dummy functions: registering them in the worker's Lua state, and
 * clearing their per-deal state.
 */
#include "dealer/script_extensions.h"

#include "dealer/worker.h"

void ScriptExtensions::registerFunctions() { doubleDummy.registerFunctions(worker.luaState()); }

void ScriptExtensions::endDeal() { doubleDummy.endDeal(); }
