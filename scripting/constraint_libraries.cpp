#include "scripting/constraint_libraries.h"

#include <cstring>

#include "scripting/script_time_limit.h"
#include "scripting/standard_libraries.h"

namespace {

// Finalizers run outside the time limit.
constexpr const char* noFinalizers = "__gc is not available to constraints";
// What require's C searcher says instead of looking, appended to the
// other searchers' words.
constexpr const char* noCModules = "\n\tno C module: constraints load Lua modules only";
// Index of the C searcher in package.searchers; the all-in-one searcher follows it.
constexpr int cSearcherIndex = 3;

int refuseHooks(lua_State* L) {
    return luaL_error(L, "debug.sethook is not available to constraints: the time limit uses the hook");
}

int refuseRegistry(lua_State* L) {
    return luaL_error(L, "debug.getregistry is not available to constraints");
}

int refuseNativeCode(lua_State* L) {
    return luaL_error(L, "package.loadlib is not available to constraints");
}

int searchNoCModule(lua_State* L) {
    luaL_checkstring(L, 1);
    lua_pushstring(L, noCModules);
    return 1;
}

// An object is marked for finalization when it gets a metatable that has a
// __gc field then, whatever its value: refusing such metatables marks none.
void refuseFinalizer(lua_State* L, int metatable) {
    if (!lua_istable(L, metatable)) return;
    lua_pushliteral(L, "__gc");
    lua_rawget(L, metatable);
    const bool finalizer = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (finalizer) luaL_argerror(L, metatable, noFinalizers);
}

// setmetatable(table, metatable) as the base library's, refusing finalizers.
int setMetatableWithoutFinalizer(lua_State* L) {
    const int type = lua_type(L, 2);
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_argcheck(L, type == LUA_TNIL || type == LUA_TTABLE, 2, "nil or table expected");
    refuseFinalizer(L, 2);
    if (luaL_getmetafield(L, 1, "__metatable")) return luaL_error(L, "cannot change a protected metatable");
    lua_settop(L, 2);
    lua_setmetatable(L, 1);
    return 1;
}

// debug.setmetatable(value, metatable) as every script's, refusing finalizers
// too; its upvalues are those of that function.
int debugSetMetatableWithoutFinalizer(lua_State* L) {
    refuseFinalizer(L, 2);
    return setMetatableExceptUserdata(L);
}

// xpcall's message handler around the script's, upvalue 1: Lua calls it with
// hooks off when the limit's hook raised the error, so a handler that never
// returned would never be stopped. Once the run is stopped, the error passes
// as it is.
int handleUnlessStopped(lua_State* L) {
    if (timeLimitStopped(L)) return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// The end of pcall and xpcall, as the base library's: the status in slot 1,
// then the results or the error. Once the run is stopped, a failed call
// raises the stop again instead.
int finishProtectedCall(lua_State* L, bool succeeded) {
    if (!succeeded) raiseIfStopped(L);
    if (!lua_checkstack(L, 1)) {
        lua_settop(L, 0);
        lua_pushboolean(L, 0);
        lua_pushliteral(L, "stack overflow");
        return 2;
    }
    lua_pushboolean(L, succeeded);
    lua_replace(L, 1);
    return lua_gettop(L);
}

// After a yield inside the call: Lua gives the status of its end.
int continueProtectedCall(lua_State* L) { return finishProtectedCall(L, lua_getctx(L, nullptr) == LUA_YIELD); }

// pcall(f, ...); its continuation keeps f free to yield, as with the library's.
int protectedCall(lua_State* L) {
    luaL_checkany(L, 1);
    raiseIfStopped(L);
    lua_pushnil(L);  // the status's slot
    lua_insert(L, 1);
    const int status = lua_pcallk(L, lua_gettop(L) - 2, LUA_MULTRET, 0, 0, continueProtectedCall);
    return finishProtectedCall(L, status == LUA_OK);
}

// xpcall(f, handler, ...), with the handler guarded.
int protectedCallWithHandler(lua_State* L) {
    const int top = lua_gettop(L);
    luaL_argcheck(L, top >= 2, 2, "value expected");
    raiseIfStopped(L);
    if (lua_isfunction(L, 2)) {  // anything else fails as the library fails it
        lua_pushvalue(L, 2);
        lua_pushcclosure(L, handleUnlessStopped, 1);
        lua_replace(L, 2);
    }
    // The handler in slot 1, where the status goes, and f in slot 2.
    lua_pushvalue(L, 1);
    lua_copy(L, 2, 1);
    lua_replace(L, 2);
    const int status = lua_pcallk(L, top - 2, LUA_MULTRET, 1, 0, continueProtectedCall);
    return finishProtectedCall(L, status == LUA_OK);
}

// The coroutine library's resume of co by L with narg arguments on top of L,
// through resumeWatched: the results on top of L and their count, or the
// error value and -1. Once the run is stopped, it raises the stop instead.
int resumeCoroutine(lua_State* L, lua_State* co, int narg) {
    raiseIfStopped(L);
    if (!lua_checkstack(co, narg)) {
        lua_pushliteral(L, "too many arguments to resume");
        return -1;
    }
    if (lua_status(co) == LUA_OK && lua_gettop(co) == 0) {
        lua_pushliteral(L, "cannot resume dead coroutine");
        return -1;
    }
    lua_xmove(L, co, narg);
    const int status = resumeWatched(L, co, narg);
    if (status == LUA_OK || status == LUA_YIELD) {
        const int results = lua_gettop(co);
        if (!lua_checkstack(L, results + 1)) {
            lua_pop(co, results);
            lua_pushliteral(L, "too many results to resume");
            return -1;
        }
        lua_xmove(co, L, results);
        return results;
    }
    raiseIfStopped(L);
    lua_xmove(co, L, 1);
    return -1;
}

// coroutine.resume(co, ...): true and the results, or false and the error.
int coroutineResume(lua_State* L) {
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co, 1, "coroutine expected");
    const int results = resumeCoroutine(L, co, lua_gettop(L) - 1);
    if (results < 0) {
        lua_pushboolean(L, 0);
        lua_insert(L, -2);
        return 2;
    }
    lua_pushboolean(L, 1);
    lua_insert(L, -(results + 1));
    return results + 1;
}

// The function coroutine.wrap returns; upvalue 1 is its coroutine. Errors
// pass on, a text one with the caller's position in front.
int resumeWrapped(lua_State* L) {
    lua_State* co = lua_tothread(L, lua_upvalueindex(1));
    const int results = resumeCoroutine(L, co, lua_gettop(L));
    if (results >= 0) return results;
    if (lua_isstring(L, -1)) {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

int coroutineWrap(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_State* co = lua_newthread(L);
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 1);
    lua_pushcclosure(L, resumeWrapped, 1);
    return 1;
}

void setFunction(lua_State* L, int table, const char* name, lua_CFunction f) {
    lua_pushcfunction(L, f);
    lua_setfield(L, table, name);
}

// Replaces functions of the scripts' debug library (openScriptDebugLibrary),
// whose table alone says which functions there are.
void closeDebugLibrary(lua_State* L, int globals) {
    lua_getfield(L, globals, "debug");
    const int debug = lua_gettop(L);
    lua_pushcfunction(L, refuseHooks);
    replaceLibraryFunction(L, debug, "sethook");
    lua_pushcfunction(L, refuseRegistry);
    replaceLibraryFunction(L, debug, "getregistry");
    lua_getfield(L, globals, "getmetatable");
    replaceLibraryFunction(L, debug, "getmetatable");
    rewrapLibraryField(L, debug, "setmetatable", debugSetMetatableWithoutFinalizer);
    lua_settop(L, debug - 1);
}

// The file handles' metatable keeps __index pointing at itself in Lua 5.2,
// so io.stdout.__index would hand it out: the methods move to a table of
// their own, which getmetatable answers too.
void keepFileMetatable(lua_State* L) {
    luaL_getmetatable(L, LUA_FILEHANDLE);
    const int metatable = lua_gettop(L);
    if (!lua_istable(L, metatable)) {
        lua_settop(L, metatable - 1);
        return;
    }
    lua_newtable(L);
    const int methods = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, metatable)) {
        if (lua_type(L, -2) == LUA_TSTRING && std::strncmp(lua_tostring(L, -2), "__", 2) != 0) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, methods);
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pushvalue(L, methods);
    lua_setfield(L, metatable, "__index");
    lua_setfield(L, metatable, "__metatable");
    lua_settop(L, metatable - 1);
}

void closeNativeCode(lua_State* L, int globals) {
    lua_getfield(L, globals, "package");
    const int package = lua_gettop(L);
    if (lua_istable(L, package)) {
        setFunction(L, package, "loadlib", refuseNativeCode);
        lua_getfield(L, package, "searchers");
        if (lua_istable(L, -1)) {
            lua_pushcfunction(L, searchNoCModule);
            lua_rawseti(L, -2, cSearcherIndex);
            lua_pushnil(L);
            lua_rawseti(L, -2, cSearcherIndex + 1);
        }
    }
    lua_settop(L, package - 1);
}

void keepLimitOnCoroutines(lua_State* L, int globals) {
    lua_getfield(L, globals, "coroutine");
    const int coroutine = lua_gettop(L);
    setFunction(L, coroutine, "resume", coroutineResume);
    setFunction(L, coroutine, "wrap", coroutineWrap);
    lua_settop(L, coroutine - 1);
}

}  // namespace

void openConstraintLibraries(lua_State* L) {
    openStandardLibraries(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    const int globals = lua_gettop(L);
    setFunction(L, globals, "setmetatable", setMetatableWithoutFinalizer);
    setFunction(L, globals, "pcall", protectedCall);
    setFunction(L, globals, "xpcall", protectedCallWithHandler);
    closeDebugLibrary(L, globals);
    keepFileMetatable(L);
    closeNativeCode(L, globals);
    keepLimitOnCoroutines(L, globals);
    lua_settop(L, globals - 1);
}
