#include "dealer/worker.h"

#include <libintl.h>

#include <boost/format.hpp>
#include <random>
#include <stdexcept>

#include "dealer/script_output.h"
#include "dealer/stop_signals.h"
#include "scripting/card_set_library.h"
#include "scripting/standard_libraries.h"
#include "scripting/filter.h"
#include "scripting/lua_memory.h"

namespace {

constexpr const char* kSeatNames[4] = {"N", "E", "S", "W"};

// Looks the script's functions up inside the protected call, so that even a
// globals table with a raising metatable only fails the call.
int runFilter(lua_State* L) {
    lua_getglobal(L, "filter");
    if (!lua_isfunction(L, -1)) {
        lua_pushboolean(L, 1);  // no filter: every deal is accepted
        return 1;
    }
    lua_call(L, 0, 1);
    return 1;
}

int runStats(lua_State* L) {
    lua_getglobal(L, "stats");
    if (lua_isfunction(L, -1)) lua_call(L, 0, 0);
    return 0;
}

// Empties the Lua stack on every way out of a per-deal call, so it never
// grows over a run of millions of deals.
class ClearStackOnExit {
public:
    explicit ClearStackOnExit(lua_State* L) : L(L) {}
    ~ClearStackOnExit() { lua_settop(L, 0); }
    ClearStackOnExit(const ClearStackOnExit&) = delete;
    ClearStackOnExit& operator=(const ClearStackOnExit&) = delete;

private:
    lua_State* L;
};

}  // namespace

Worker::Worker(ScriptSources& scripts, const FixedCardsDealer& fixedDealer,
               std::atomic<int>& remaining, DealPrintQueue& queue, std::uint64_t seed)
    : lua(newBudgetedLuaState()), dealer(&fixedDealer, seed), remaining(&remaining), queue(&queue) {
    if (!lua) throw std::bad_alloc();
    try {
        init(scripts);
    } catch (...) {
        lua_close(lua);
        throw;
    }
}

Worker::~Worker() {
    doubleDummy.endDeal();
    lua_close(lua);
}

int Worker::luaOpenLibraries(lua_State* L) {
    Worker& worker = *static_cast<Worker*>(lua_touserdata(L, 1));
    openStandardLibraries(L);
    registerCardSetLibrary(L);
    worker.registerDealerFunctions();
    registerScriptOutput(L, *worker.queue);
    return 0;
}

namespace {

struct ScriptToRun {
    ScriptSources* scripts;
    std::size_t index;
};

}  // namespace

int Worker::luaRunScriptFile(lua_State* L) {
    const ScriptToRun& script = *static_cast<const ScriptToRun*>(lua_touserdata(L, 1));
    lua_settop(L, 0);  // the script's caller keeps no address of ours on its stack
    // The first worker reads the file here, as its script's turn comes: an
    // earlier script may have written it.
    if (script.scripts->load(L, script.index) != LUA_OK) return lua_error(L);
    lua_call(L, 0, 0);
    return 0;
}

int Worker::luaBindHands(lua_State* L) {
    Worker& worker = *static_cast<Worker*>(lua_touserdata(L, 1));
    lua_settop(L, 0);  // setting a global may call a script's metamethod
    for (int seat = 0; seat < 4; ++seat) {
        worker.hands[seat] = pushCardSet(L);
        // Anchored in the registry as well: a script that rebinds the global
        // cannot let the collector free the block this worker writes into.
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &worker.hands[seat]);
        lua_setglobal(L, kSeatNames[seat]);
    }
    return 0;
}

// Every set-up step runs in protected mode: a script may have made globals,
// metatables or memory raise where a plain API call would abort the program.
void Worker::init(ScriptSources& scripts) {
    if (!scripts.empty()) {
        lua_pushcfunction(lua, luaOpenLibraries);
        lua_pushlightuserdata(lua, this);
        if (lua_pcall(lua, 1, 0, 0) != LUA_OK) throwLuaRuntimeError(lua);
        for (std::size_t i = 0; i < scripts.size(); ++i) {
            ScriptToRun script{&scripts, i};
            lua_pushcfunction(lua, luaRunScriptFile);
            lua_pushlightuserdata(lua, &script);
            if (lua_pcall(lua, 1, 0, 0) == LUA_OK) continue;
            const std::string text =
                (boost::format(gettext("Error while executing script from file \"%1%\":\n%2%")) %
                 scripts.fileName(i) % errorValueText(lua))
                    .str();
            lua_settop(lua, 0);
            throw std::runtime_error(text);
        }
    }
    lua_pushcfunction(lua, luaBindHands);
    lua_pushlightuserdata(lua, this);
    if (lua_pcall(lua, 1, 0, 0) != LUA_OK) throwLuaRuntimeError(lua);
}

void Worker::operator()() {
    const FixedCardsDealer& fixed = *dealer.dealer;
    try {
        while (remaining->load(std::memory_order_relaxed) > 0 && !stopRequested()) {
            fixed.deal(*hands[0], *hands[1], *hands[2], *hands[3], dealer.engine);
            ++dealtCount;
            const bool accepted = callFilter();
            // A write of the scripts' that failed ends the run as a deal's
            // does, also when filter made it and accepts no deal.
            if (const int failure = standardOutputFailure()) throw outputError(failure);
            if (accepted) {
                const int old = remaining->fetch_sub(1);
                if (old > 0) {
                    callStats();
                    queue->push(currentDeal());
                    queue->flush();
                }
                // old <= 0: another worker took the last wanted deal first.
            }
            doubleDummy.endDeal();
        }
    } catch (...) {
        // Whatever failed here (a script, the queue, memory), the run is
        // over: no other worker may keep dealing, or waiting, for it.
        remaining->store(0);
        queue->stop();
        doubleDummy.endDeal();
        throw;
    }
}

bool Worker::callFilter() {
    ClearStackOnExit clear(lua);
    lua_pushcfunction(lua, runFilter);
    if (lua_pcall(lua, 0, 1, 0) != LUA_OK) stopAllAndThrow();
    switch (lua_type(lua, -1)) {
    case LUA_TBOOLEAN:
        return lua_toboolean(lua, -1) != 0;
    case LUA_TNUMBER:
    case LUA_TSTRING: {
        int isNumber = 0;
        const double weight = lua_tonumberx(lua, -1, &isNumber);
        if (!isNumber) return false;
        // A weight p in (0, 1) accepts the deal with probability p.
        return weight > std::generate_canonical<double, 64>(dealer.engine);
    }
    default:
        return false;
    }
}

void Worker::callStats() {
    lua_pushcfunction(lua, runStats);
    if (lua_pcall(lua, 0, 0, 0) != LUA_OK) stopAllAndThrow();
}

void Worker::stopAllAndThrow() {
    remaining->exchange(0);
    throwLuaRuntimeError(lua);
}
