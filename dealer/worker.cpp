#include "dealer/worker.h"

#include <libintl.h>

#include <boost/format.hpp>
#include <exception>
#include <random>
#include <stdexcept>

#include "scripting/card_set_library.h"
#include "scripting/filter.h"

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

Worker::Worker(const DealerConfig& config, const FixedCardsDealer& fixedDealer,
               std::atomic<int>& remaining, DealPrintQueue& queue, std::uint64_t seed)
    : lua(luaL_newstate()), dealer(&fixedDealer, seed), remaining(&remaining), queue(&queue),
      extensions(*this) {
    if (!lua) throw std::bad_alloc();
    try {
        init(config);
    } catch (...) {
        lua_close(lua);
        throw;
    }
}

Worker::~Worker() {
    extensions.endDeal();
    lua_close(lua);
}

void Worker::init(const DealerConfig& config) {
    if (!config.scriptFileNames.empty()) {
        luaL_openlibs(lua);
        registerCardSetLibrary(lua);
        registerDealerFunctions();
        // Script output shares standard output with the deals of every
        // thread; it must not land in the middle of one.
        registerFunction(luaPrint, "print");
        for (const std::string& name : config.scriptFileNames) {
            if (luaL_loadfilex(lua, name.c_str(), nullptr) == LUA_OK &&
                lua_pcall(lua, 0, 0, 0) == LUA_OK)
                continue;
            const char* message = lua_tostring(lua, -1);
            const std::string text =
                (boost::format(gettext("Error while executing script from file \"%1%\":\n%2%")) % name %
                 (message ? message : ""))
                    .str();
            lua_settop(lua, 0);
            throw std::runtime_error(text);
        }
    }
    for (int seat = 0; seat < 4; ++seat) {
        hands[seat] = pushCardSet(lua);
        // Anchored in the registry as well: a script that rebinds the global
        // cannot let the collector free the block this worker writes into.
        lua_pushvalue(lua, -1);
        lua_rawsetp(lua, LUA_REGISTRYINDEX, &hands[seat]);
        lua_setglobal(lua, kSeatNames[seat]);
    }
}

void Worker::registerFunction(lua_CFunction f, const char* name) {
    lua_pushlightuserdata(lua, this);
    lua_pushcclosure(lua, f, 1);
    lua_setglobal(lua, name);
}

void Worker::registerLibraryFunction(lua_CFunction f, const char* name) {
    lua_getglobal(lua, "C");
    lua_pushlightuserdata(lua, this);
    lua_pushcclosure(lua, f, 1);
    lua_setfield(lua, -2, name);
    lua_pop(lua, 1);
}

Worker& Worker::fromUpvalue(lua_State* L) {
    return *static_cast<Worker*>(lua_touserdata(L, lua_upvalueindex(1)));
}

void Worker::registerDealerFunctions() {
    registerFunction(luaCount, "count");
    extensions.registerFunctions();
}

kestrin::Hands Worker::currentDeal() const {
    return kestrin::Hands{{*hands[0], *hands[1], *hands[2], *hands[3]}};
}

void Worker::operator()() {
    const FixedCardsDealer& fixed = *dealer.dealer;
    try {
        while (remaining->load(std::memory_order_relaxed) > 0) {
            fixed.deal(*hands[0], *hands[1], *hands[2], *hands[3], dealer.engine);
            ++dealtCount;
            if (callFilter()) {
                const int old = remaining->fetch_sub(1);
                if (old > 0) {
                    callStats();
                    queue->push(currentDeal());
                    queue->flush();
                }
                // old <= 0: another worker took the last wanted deal first.
            }
            extensions.endDeal();
        }
    } catch (...) {
        // Whatever failed here (a script, the queue, memory), the run is
        // over: no other worker may keep dealing for it.
        remaining->store(0);
        extensions.endDeal();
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

int Worker::luaCount(lua_State* L) {
    Worker& worker = fromUpvalue(L);
    std::size_t length = 0;
    const char* name = luaL_checklstring(L, 1, &length);
    const int top = lua_gettop(L);
    // Check every value before any C++ object exists: a Lua error unwinds
    // with longjmp.
    for (int i = 2; i <= top; ++i) {
        const int type = lua_type(L, i);
        if (type != LUA_TNIL && type != LUA_TBOOLEAN) luaL_checknumber(L, i);
    }
    bool failed = false;
    try {
        Statistic& s = worker.stats[std::string(name, length)];
        for (int i = 2; i <= top; ++i) {
            switch (lua_type(L, i)) {
            case LUA_TNIL:
                break;
            case LUA_TBOOLEAN:
                s.add(lua_toboolean(L, i) ? 1.0 : 0.0);
                break;
            default:
                s.add(lua_tonumber(L, i));
            }
        }
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
        failed = true;
    }
    if (failed) return lua_error(L);
    return 0;
}

int Worker::luaPrint(lua_State* L) {
    Worker& worker = fromUpvalue(L);
    const int n = lua_gettop(L);
    lua_getglobal(L, "tostring");
    luaL_Buffer line;
    luaL_buffinit(L, &line);
    for (int i = 1; i <= n; ++i) {
        if (i > 1) luaL_addchar(&line, '\t');
        lua_pushvalue(L, n + 1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (!lua_isstring(L, -1)) return luaL_error(L, "'tostring' must return a string to 'print'");
        luaL_addvalue(&line);
    }
    luaL_addchar(&line, '\n');
    luaL_pushresult(&line);
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    bool failed = false;
    try {
        worker.queue->writeText(text, length);
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
        failed = true;
    }
    if (failed) return lua_error(L);
    return 0;
}
