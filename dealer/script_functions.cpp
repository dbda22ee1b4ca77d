// The generator's script functions count, tricks and cantake: their
// registration table, their argument readers and their Lua side. Every one
// is a closure over the worker; the answers come from its statistics and
// its double-dummy functions.
#include <cmath>
#include <string>
#include <string_view>

#include "dealer/worker.h"
#include "kestrin/parser_error.h"
#include "scripting/lua_api.h"

namespace {

// Where a function of the registration table goes.
enum class Home { global, library };

struct DealerFunction {
    const char* name;
    lua_CFunction function;
    Home home;
};

// In the order they are registered. The card-set metatable's __index is C,
// so C.tricks makes N:tricks("NT") the call tricks(N, "NT").
constexpr DealerFunction dealerFunctions[] = {
    {"count", Worker::luaCount, Home::global},
    {"tricks", Worker::luaTricks, Home::global},
    {"tricks", Worker::luaTricks, Home::library},
    {"cantake", Worker::luaCantake, Home::global},
};

constexpr const char* playerExpected = "name of player: N, E, S or W";
constexpr const char* trumpExpected =
    "expected name of trump: \"NT\", \"S\", \"H\", \"D\" or \"C\"";
// Clearing this bit of an ASCII letter makes it upper case.
constexpr char lowerCaseBit = 0x20;

char upper(char c) { return static_cast<char>(c & ~lowerCaseBit); }

// The optional play commands: a string (or a number) with its whole length,
// zero bytes included, for the command reader to refuse; anything else is
// none.
std::string_view commandsArgument(lua_State* L, int arg) {
    std::size_t length = 0;
    const char* text = lua_tolstring(L, arg, &length);
    return text ? std::string_view(text, length) : std::string_view();
}

}  // namespace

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
    for (const DealerFunction& entry : dealerFunctions) {
        if (entry.home == Home::global)
            registerFunction(entry.function, entry.name);
        else
            registerLibraryFunction(entry.function, entry.name);
    }
}

int Worker::checkPlayer(lua_State* L, int arg) const {
    // The type as given: lua_tolstring turns a number into a string in place.
    const char* type = luaL_typename(L, arg);
    if (lua_type(L, arg) == LUA_TUSERDATA) {
        const void* block = lua_touserdata(L, arg);
        for (int seat = 0; seat < kestrin::playerCount; ++seat)
            if (block == hands[seat]) return seat;
    } else if (lua_isstring(L, arg)) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, arg, &length);
        if (length == 1) {
            switch (upper(text[0])) {
            case 'N': return kestrin::North;
            case 'E': return kestrin::East;
            case 'S': return kestrin::South;
            case 'W': return kestrin::West;
            default: break;
            }
        }
    }
    return luaL_argerror(L, arg, lua_pushfstring(L, "%s expected, got %s", playerExpected, type));
}

int Worker::checkTrump(lua_State* L, int arg) {
    const char* type = luaL_typename(L, arg);
    if (lua_isstring(L, arg)) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, arg, &length);
        const char first = length > 0 ? upper(text[0]) : '\0';
        if (length == 1) {
            switch (first) {
            case 'C': return kestrin::Clubs;
            case 'D': return kestrin::Diamonds;
            case 'H': return kestrin::Hearts;
            case 'S': return kestrin::Spades;
            case 'N': return kestrin::NoTrump;
            default: break;
            }
        } else if (length == 2 && first == 'N' && upper(text[1]) == 'T') {
            return kestrin::NoTrump;
        }
    }
    return luaL_argerror(L, arg, lua_pushfstring(L, "%s expected, got %s", trumpExpected, type));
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
    const bool counted = runCaught(L, [&] {
        // The name is printed as text: a zero byte would go out raw.
        kestrin::refuseZeroByte(std::string_view(name, length));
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
    });
    if (!counted) return lua_error(L);
    return 0;
}

int Worker::luaTricks(lua_State* L) {
    Worker& worker = fromUpvalue(L);
    const int player = worker.checkPlayer(L, 1);
    const int trump = checkTrump(L, 2);
    const std::string_view commands = commandsArgument(L, 3);
    int result = 0;
    const bool answered = runCaught(L, [&] {
        result = worker.doubleDummy.tricks(worker.currentDeal(), player, trump, commands);
    });
    if (!answered) return lua_error(L);  // the exception's text
    lua_pushinteger(L, result);
    return 1;
}

int Worker::luaCantake(lua_State* L) {
    Worker& worker = fromUpvalue(L);
    const lua_Number n = luaL_checknumber(L, 1);
    if (std::isnan(n)) return luaL_argerror(L, 1, "number of tricks expected, got NaN");
    const int player = worker.checkPlayer(L, 2);
    const int trump = checkTrump(L, 3);
    const std::string_view commands = commandsArgument(L, 4);
    bool result = false;
    const bool answered = runCaught(L, [&] {
        result = worker.doubleDummy.canTake(worker.currentDeal(), n, player, trump, commands);
    });
    if (!answered) return lua_error(L);  // the exception's text
    lua_pushboolean(L, result);
    return 1;
}
