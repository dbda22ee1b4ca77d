/*
 * Holds a Lua state opened with the standard and card-set libraries, or with a caller's opener,
 * plus a Lua function `evaluate` installed at construction. `run` executes a chunk for its
 * effects, `results` turns a chunk's return values into text, and `eval` sends an expression list
 * through `evaluate`. Each call clears the stack at the end, so calls stay independent. The
 * constructor closes the state itself on failure, because a throwing constructor skips the
 * destructor.
 */
#include "lua_session.h"

#include <stdexcept>

namespace testing_support {

namespace {

// Not a tail call, so Lua can name the called library function in errors.
const char* evaluator = R"lua(
local function show(ok, ...)
  if not ok then return "error: " .. tostring((...)) end
  local out = {}
  for i = 1, select("#", ...) do out[i] = tostring((select(i, ...))) end
  return table.concat(out, " ")
end
function evaluate(code)
  local f, message = load("local r = table.pack(" .. code .. ") return table.unpack(r, 1, r.n)", "=case")
  if not f then return "compile: " .. message end
  return show(pcall(f))
end
)lua";

int openLuaLibraries(lua_State* L) {
    luaL_openlibs(L);
    registerCardSetLibrary(L);
    return 0;
}

}  // namespace

LuaSession::LuaSession() : LuaSession(openLuaLibraries) {}

LuaSession::LuaSession(lua_CFunction openLibraries) : L(luaL_newstate()) {
    if (!L) throw std::runtime_error("no Lua state");
    lua_pushcfunction(L, openLibraries);
    // The opener runs under lua_pcall, so an error from a library comes back as a status with its
    // message instead of a panic.
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
        const std::string failure = lua_isstring(L, -1) ? lua_tostring(L, -1) : "libraries failed";
        lua_close(L);
        throw std::runtime_error(failure);
    }
    // `evaluator` needs load, pcall and table.pack, so it can only run after the libraries are
    // open.
    std::string failure = run(evaluator);
    if (!failure.empty()) {
        lua_close(L);
        throw std::runtime_error(failure);
    }
}

LuaSession::~LuaSession() { lua_close(L); }

std::string LuaSession::run(const std::string& chunk) {
    std::string result;
    if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
        const char* message = lua_tostring(L, -1);
        result = message ? message : "(no message)";
    }
    lua_settop(L, 0);
    return result;
}

std::string LuaSession::results(const std::string& chunk) {
    std::string text;
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=case") != LUA_OK ||
        lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK) {
        text = std::string("error: ") + (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
    } else {
        // luaL_tolstring pushes its string, and the pop keeps lua_gettop counting only the
        // results; returns 1 and true give "1 true".
        for (int i = 1; i <= lua_gettop(L); ++i) {
            if (i > 1) text += ' ';
            text += luaL_tolstring(L, i, nullptr);
            lua_pop(L, 1);
        }
    }
    lua_settop(L, 0);
    return text;
}

std::string LuaSession::eval(const std::string& expressions) {
    lua_getglobal(L, "evaluate");
    lua_pushlstring(L, expressions.data(), expressions.size());
    std::string result;
    // `evaluate` catches script errors with its own pcall, so this branch is taken only when
    // calling it fails.
    if (lua_pcall(L, 1, 1, 0) != LUA_OK)
        result = "evaluator failed";
    else
        result = lua_tostring(L, -1);
    lua_settop(L, 0);
    return result;
}

void LuaSession::setCardSet(const char* name, kestrin::CardSet bits) {
    *pushCardSet(L) = bits;
    lua_setglobal(L, name);
}

}  // namespace testing_support
