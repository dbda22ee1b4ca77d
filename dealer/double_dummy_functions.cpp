#include "dealer/double_dummy_functions.h"

#include <cmath>

#include "dealer/worker.h"
#include "kestrin/interactive_solver.h"
#include "scripting/lua_api.h"

using kestrin::InteractiveDDSolver;

namespace {

constexpr const char* playerExpected = "name of player: N, E, S or W";
constexpr const char* trumpExpected =
    "expected name of trump: \"NT\", \"S\", \"H\", \"D\" or \"C\"";
// Clearing this bit of an ASCII letter makes it upper case.
constexpr char lowerCaseBit = 0x20;

char upper(char c) { return static_cast<char>(c & ~lowerCaseBit); }

DoubleDummyFunctions& fromUpvalue(lua_State* L) {
    return *static_cast<DoubleDummyFunctions*>(lua_touserdata(L, lua_upvalueindex(1)));
}

}  // namespace

DoubleDummyFunctions::DoubleDummyFunctions(const Worker& worker) : worker(worker) {}

DoubleDummyFunctions::~DoubleDummyFunctions() = default;

void DoubleDummyFunctions::registerFunctions(lua_State* L) {
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, luaTricks, 1);
    lua_setglobal(L, "tricks");
    lua_getglobal(L, "C");
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, luaTricks, 1);
    lua_setfield(L, -2, "tricks");
    lua_pop(L, 1);
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, luaCantake, 1);
    lua_setglobal(L, "cantake");
}

void DoubleDummyFunctions::endDeal() {
    for (bool& l : live) l = false;
}

kestrin::Hands DoubleDummyFunctions::currentDeal() const {
    kestrin::Hands deal{};
    // Scripts run before the worker makes its hand objects: no deal yet.
    for (int seat = 0; seat < kestrin::playerCount; ++seat)
        if (const kestrin::CardSet* block = worker.handBlock(seat)) deal[seat] = *block;
    return deal;
}

InteractiveDDSolver& DoubleDummyFunctions::solverFor(int player, int trump, const char* commands) {
    const kestrin::Hands deal = currentDeal();
    // Questions asked before the first deal (at the top of a script, in conf)
    // set up solvers that must not answer for a real deal.
    const InteractiveDDSolver* sibling = nullptr;
    for (int s = 0; s < kestrin::strainCount && !sibling; ++s)
        if (live[s]) sibling = solvers[s].get();
    if (sibling) {
        for (int seat = 0; seat < kestrin::playerCount; ++seat) {
            if (sibling->hands.hands[seat] != deal[seat]) {
                endDeal();
                sibling = nullptr;
                break;
            }
        }
    }
    const int leader = kestrin::nextPlayer(player);
    auto& slot = solvers[trump];
    if (live[trump]) {
        slot->undoCards(kestrin::packSize);
        slot->leader = leader;
    } else {
        if (!slot) slot = std::make_unique<InteractiveDDSolver>();
        if (sibling) {
            // The prepared tables do not depend on the trump.
            slot->hands = sibling->hands;
        } else {
            slot->hands.hands = deal;
            slot->hands.prepare();
        }
        slot->leader = leader;
        slot->trump = trump;
        // Clears the tables, the remembered groups and the history.
        slot->reset();
        live[trump] = true;
    }
    if (commands) slot->executeCommands(commands, false);
    return *slot;
}

int DoubleDummyFunctions::tricks(int player, int trump, const char* commands) {
    InteractiveDDSolver& solver = solverFor(player, trump, commands);
    const int left = solver.tricksLeft();
    int result = solver.tricks();
    if ((solver.whoseTurn() ^ player) & 1) result = left - result;  // opponents on play
    std::uint8_t won[kestrin::playerCount];
    solver.tricksTaken(won);
    return result + won[player] + won[kestrin::partnerOf(player)];
}

bool DoubleDummyFunctions::canTake(lua_Number n, int player, int trump, const char* commands) {
    InteractiveDDSolver& solver = solverFor(player, trump, commands);
    std::uint8_t won[kestrin::playerCount];
    solver.tricksTaken(won);
    // Compared as a number, never converted first: a huge target must not
    // wrap into a small one.
    const lua_Number need = n - won[player] - won[kestrin::partnerOf(player)];
    const int left = solver.tricksLeft();
    if (need <= 0) return true;
    if (need > left) return false;
    // Tricks come whole: taking at least 7.5 tricks is taking at least 8.
    const auto target = static_cast<std::int8_t>(std::ceil(need));
    if (!((solver.whoseTurn() ^ player) & 1)) return solver.canTake(target);
    // The opponents on play cannot take more than left - target tricks.
    return !solver.canTake(static_cast<std::int8_t>(left + 1 - target));
}

int DoubleDummyFunctions::checkPlayer(lua_State* L, int arg) const {
    // The type as given: lua_tolstring turns a number into a string in place.
    const char* type = luaL_typename(L, arg);
    if (lua_type(L, arg) == LUA_TUSERDATA) {
        const void* block = lua_touserdata(L, arg);
        for (int seat = 0; seat < kestrin::playerCount; ++seat)
            if (block == worker.handBlock(seat)) return seat;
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

int DoubleDummyFunctions::checkTrump(lua_State* L, int arg) {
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

int DoubleDummyFunctions::luaTricks(lua_State* L) {
    DoubleDummyFunctions& self = fromUpvalue(L);
    const int player = self.checkPlayer(L, 1);
    const int trump = checkTrump(L, 2);
    const char* commands = lua_tostring(L, 3);
    int result = 0;
    if (!runCaught(L, [&] { result = self.tricks(player, trump, commands); })) return lua_error(L);
    lua_pushinteger(L, result);
    return 1;
}

int DoubleDummyFunctions::luaCantake(lua_State* L) {
    DoubleDummyFunctions& self = fromUpvalue(L);
    const lua_Number n = luaL_checknumber(L, 1);
    if (std::isnan(n)) return luaL_argerror(L, 1, "number of tricks expected, got NaN");
    const int player = self.checkPlayer(L, 2);
    const int trump = checkTrump(L, 3);
    const char* commands = lua_tostring(L, 4);
    bool result = false;
    if (!runCaught(L, [&] { result = self.canTake(n, player, trump, commands); })) return lua_error(L);
    lua_pushboolean(L, result);
    return 1;
}
