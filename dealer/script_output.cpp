#include "dealer/script_output.h"

#include <cstdio>
#include <cstring>

#include "dealer/deal_print_queue.h"

namespace {

// Upvalues of the replacements.
constexpr int queueUpvalue = 1;
constexpr int originalUpvalue = 2;  // the function replaced
constexpr int outputUpvalue = 3;    // io.output, for io.write

DealPrintQueue& queueOf(lua_State* L) {
    return *static_cast<DealPrintQueue*>(lua_touserdata(L, lua_upvalueindex(queueUpvalue)));
}

bool isStandardOutput(lua_State* L, int index) {
    const auto* stream = static_cast<luaL_Stream*>(luaL_testudata(L, index, LUA_FILEHANDLE));
    return stream && stream->closef && stream->f == stdout;
}

// Hands the string on top to the queue. An exception must not pass through
// Lua, and a failed write answers as Lua's own writes do (nil, message,
// code), with the reason the output failed for: errno may be long gone, or
// was never set when the write was not even tried (standard output closed
// at the start, or failed before).
int writeTop(lua_State* L, int result) {
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    int written = -1;
    try {
        written = queueOf(L).writeText(text, length) ? 1 : 0;
    } catch (...) {
    }
    if (written < 0) return luaL_error(L, "cannot write to standard output");
    if (!written) {
        const int reason = standardOutputFailure();
        lua_pushnil(L);
        lua_pushstring(L, std::strerror(reason));
        lua_pushinteger(L, reason);
        return 3;
    }
    lua_pushvalue(L, result);
    return 1;
}

// The values first..last as one text, as io.write writes them: strings as
// they are, numbers in Lua's number format, anything else an argument error.
void pushWriteText(lua_State* L, int first, int last) {
    for (int i = first; i <= last; ++i)
        if (lua_type(L, i) != LUA_TNUMBER) luaL_checklstring(L, i, nullptr);
    luaL_Buffer text;
    luaL_buffinit(L, &text);
    for (int i = first; i <= last; ++i) {
        lua_pushvalue(L, i);
        luaL_addvalue(&text);
    }
    luaL_pushresult(&text);
}

// Calls the replaced function with the same arguments and returns its results.
int callOriginal(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(originalUpvalue));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

int print(lua_State* L) {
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
    writeTop(L, 1);
    return 0;
}

// io.write(...): to the default output file, which the script may change.
int ioWrite(lua_State* L) {
    const int top = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(outputUpvalue));
    lua_call(L, 0, 1);
    if (!isStandardOutput(L, -1)) {
        lua_settop(L, top);
        return callOriginal(L);
    }
    pushWriteText(L, 1, top);
    return writeTop(L, top + 1);  // the file, as io.write returns it
}

// file:write(...)
int fileWrite(lua_State* L) {
    luaL_checkudata(L, 1, LUA_FILEHANDLE);  // raised here, the message names 'write'
    if (!isStandardOutput(L, 1)) return callOriginal(L);
    pushWriteText(L, 2, lua_gettop(L));
    return writeTop(L, 1);
}

}  // namespace

void registerScriptOutput(lua_State* L, DealPrintQueue& queue) {
    lua_pushlightuserdata(L, &queue);
    lua_pushcclosure(L, print, 1);
    lua_setglobal(L, "print");

    lua_getglobal(L, "io");
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, &queue);
        lua_getfield(L, -2, "write");
        lua_getfield(L, -3, "output");
        lua_pushcclosure(L, ioWrite, 3);
        lua_setfield(L, -2, "write");
    }
    lua_pop(L, 1);

    luaL_getmetatable(L, LUA_FILEHANDLE);
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, &queue);
        lua_getfield(L, -2, "write");
        lua_pushcclosure(L, fileWrite, 2);
        lua_setfield(L, -2, "write");
    }
    lua_pop(L, 1);
}
