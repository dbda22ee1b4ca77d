#pragma once
// One dealing thread's world: its Lua state with the user's scripts, its
// random engine, the solvers behind its double-dummy questions and its
// statistics.
#include <atomic>
#include <cstdint>
#include <lua.hpp>
#include <map>
#include <string>

#include "dealer/deal_print_queue.h"
#include "dealer/double_dummy_functions.h"
#include "dealer/fixed_cards_dealer.h"
#include "dealer/script_sources.h"
#include "dealer/statistic.h"
#include "kestrin/card.h"

class Worker {
public:
    // Creates the Lua state and runs the scripts in it, reading each file
    // that no worker has read yet; throws std::runtime_error when a script
    // cannot be loaded or fails.
    Worker(ScriptSources& scripts, const FixedCardsDealer& dealer, std::atomic<int>& remaining,
           DealPrintQueue& queue, std::uint64_t seed);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Deals until no deal is wanted any more; throws on a script error.
    void operator()();

    bool callFilter();
    void callStats();
    // Stops every worker and throws the Lua error on top of the stack.
    [[noreturn]] void stopAllAndThrow();

    lua_State* luaState() const { return lua; }
    // The block of the card set bound to N, E, S or W (seat 0-3); null
    // before the hand objects exist.
    kestrin::CardSet* handBlock(int seat) const { return hands[seat]; }
    // The deal in the hand objects (empty hands before they exist: scripts
    // run, and may ask questions, before them).
    kestrin::Hands currentDeal() const {
        kestrin::Hands deal{};
        for (int seat = 0; seat < kestrin::playerCount; ++seat)
            if (hands[seat]) deal[seat] = *hands[seat];
        return deal;
    }

    std::map<std::string, Statistic>& statistics() { return stats; }
    const std::map<std::string, Statistic>& statistics() const { return stats; }
    std::uint64_t dealt() const { return dealtCount; }
    void addDealt(std::uint64_t count) { dealtCount += count; }

    // The generator's script functions (script_functions.cpp). Each is a
    // closure whose one upvalue is the worker, as a light userdata.
    //
    // Global `name` = closure of f.
    void registerFunction(lua_CFunction f, const char* name);
    // Field `name` of the global table C = closure of f; the stack is left
    // as it was.
    void registerLibraryFunction(lua_CFunction f, const char* name);
    // The worker of a closure made by the two functions above.
    static Worker& fromUpvalue(lua_State* L);

    // count(name, values...)
    static int luaCount(lua_State* L);
    // tricks(player, strain [, commands]), also C.tricks
    static int luaTricks(lua_State* L);
    // cantake(n, player, strain [, commands])
    static int luaCantake(lua_State* L);

private:
    void init(ScriptSources& scripts);
    // The protected steps of init; argument 1 is the worker (the script to
    // run for luaRunScriptFile).
    static int luaOpenLibraries(lua_State* L);
    static int luaRunScriptFile(lua_State* L);
    static int luaBindHands(lua_State* L);
    // count, tricks, C.tricks and cantake; C must exist already.
    void registerDealerFunctions();
    // Seat 0-3 of argument arg: one of this worker's hand objects or a seat
    // letter; otherwise a Lua argument error.
    int checkPlayer(lua_State* L, int arg) const;
    // Strain 0-4 of argument arg, or a Lua argument error.
    static int checkTrump(lua_State* L, int arg);

    lua_State* lua;
    SeededDealer dealer;
    std::atomic<int>* remaining;
    DealPrintQueue* queue;
    kestrin::CardSet* hands[4] = {};
    DoubleDummyFunctions doubleDummy;
    std::map<std::string, Statistic> stats;
    // Every deal completed, accepted or not; 64 bits so long runs of a
    // picky filter do not wrap.
    std::uint64_t dealtCount = 0;
};
