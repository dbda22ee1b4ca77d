#include "scripting/standard_libraries.h"

#include <climits>
#include <cstring>
#include <iterator>

int callWrappedFunction(lua_State* L) { return lua_tocfunction(L, lua_upvalueindex(1))(L); }

namespace {

constexpr const char* textMode = "t";
// The options debug.getinfo knows.
constexpr const char* frameInfoOptions = "SlnutfL";
// Lua names the stack slots of a Lua function that it keeps for itself in
// brackets, which no name of a script's local can start with.
constexpr char luaSlotNameMark = '(';
// debug.upvalueid's words for an upvalue that a function does not have.
constexpr const char* invalidUpvalueIndex = "invalid upvalue index";

// The debug functions' optional first argument: sets target to that thread,
// or to L when there is none, and returns how many arguments it took (0 or 1).
int threadArgument(lua_State* L, lua_State*& target) {
    if (!lua_isthread(L, 1)) {
        target = L;
        return 0;
    }
    target = lua_tothread(L, 1);
    return 1;
}

// load(chunk, name, mode, env) and loadfile(name, mode, env) with their mode
// forced to text; upvalue 1 is the library function, upvalue 2 the index of
// its mode argument.
int loadAsText(lua_State* L) {
    const int mode = static_cast<int>(lua_tointeger(L, lua_upvalueindex(2)));
    if (lua_gettop(L) < mode) lua_settop(L, mode);
    lua_pushstring(L, textMode);
    lua_replace(L, mode);
    return callWrappedFunction(L);
}

int doFileAsText(lua_State* L) {
    const char* name = luaL_optstring(L, 1, nullptr);
    lua_settop(L, 1);
    if (luaL_loadfilex(L, name, textMode) != LUA_OK) return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

// The Lua searcher of require, text only; upvalue 1 is the package table.
int searchTextModule(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    lua_getfield(L, lua_upvalueindex(1), "searchpath");
    lua_pushvalue(L, 1);
    lua_getfield(L, lua_upvalueindex(1), "path");
    lua_call(L, 2, 2);
    if (lua_type(L, -2) != LUA_TSTRING) return 1;  // the message of the files tried
    const char* file = lua_tostring(L, -2);
    if (luaL_loadfilex(L, file, textMode) != LUA_OK)
        return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", name, file,
                          lua_tostring(L, -1));
    lua_pushstring(L, file);
    return 2;
}

// The read-only registry view: reads pass through, writes raise. Upvalue 1 is
// the registry, kept in a C closure so that no script reaches it.
int registryIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    return 1;
}

int registryWrite(lua_State* L) { return luaL_error(L, "the registry is read-only"); }

int registryNext(lua_State* L) {
    lua_settop(L, 2);
    return lua_next(L, lua_upvalueindex(1)) ? 2 : 0;
}

int registryPairs(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));  // registryNext
    lua_pushnil(L);
    lua_pushnil(L);
    return 3;
}

// debug.getregistry; upvalue 2 is the view.
int registryView(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(2));
    return 1;
}

void pushRegistryView(lua_State* L) {
    lua_newtable(L);
    lua_createtable(L, 0, 4);
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_pushcclosure(L, registryIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, registryWrite);
    lua_setfield(L, -2, "__newindex");
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_pushcclosure(L, registryNext, 1);
    lua_pushcclosure(L, registryPairs, 1);
    lua_setfield(L, -2, "__pairs");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
}

// debug.getupvalue and debug.setupvalue: a C function shows no upvalues.
// Upvalue 1 is the library function.
int luaUpvaluesOnly(lua_State* L) {
    if (lua_iscfunction(L, 1)) return 0;
    return callWrappedFunction(L);
}

// debug.upvalueid(f, n): a C function has no upvalue to give an id of, so
// it answers as the library does for an index out of range (the library's
// id of a C function's upvalue is the address of its slot in the closure).
// Upvalue 1 is the library function.
int luaUpvalueIdsOnly(lua_State* L) {
    if (!lua_iscfunction(L, 1)) return callWrappedFunction(L);
    luaL_checkint(L, 2);
    return luaL_argerror(L, 2, invalidUpvalueIndex);
}

// debug.getinfo([thread,] level or function [, what]), leaving out the
// function of a C function's frame: that may be one of the program's own
// functions through which it calls a script, which trust their arguments,
// or a library function that a wrapper guards. Every Lua function is a
// script's own. Upvalue 1 is the library function: called in this call, it
// counts the levels from here as it would from its own.
// An unknown option is refused before the library sees it. Lua 5.2 takes a
// '>' in front with a level too, and then pops the thread's top stack value
// as the function, walking down that thread's stack (past what the
// program's C frames keep there, past its bottom) call by call; any other
// unknown option fails only after 'f' or 'L' pushed a value onto the
// thread's stack, where it stays.
int frameInfoWithoutCFunctions(lua_State* L) {
    lua_State* target = L;
    const int arg = threadArgument(L, target);
    const char* options = luaL_optstring(L, arg + 2, "");
    luaL_argcheck(L, options[std::strspn(options, frameInfoOptions)] == '\0', arg + 2, "invalid option");
    const bool ofFrame = !lua_isfunction(L, arg + 1);
    const int results = callWrappedFunction(L);
    if (!ofFrame || !lua_istable(L, -1)) return results;
    lua_pushliteral(L, "func");
    lua_rawget(L, -2);
    const bool cFunction = lua_iscfunction(L, -1);
    lua_settop(L, -2);
    if (cFunction) {
        lua_pushliteral(L, "func");
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    return results;
}

// What debug.getlocal and debug.setlocal reach of a frame: the locals,
// parameters and varargs of a Lua function. Lua 5.2 shows the frame's other
// stack slots too, which stay out of reach:
//   - a C function's: raw pointers, the program's objects, a library's
//     metatable or buffer;
//   - a Lua function's temporaries: above its live registers they keep what
//     earlier calls left there (such as a C function's slots), and writing
//     one can break the interpreter (a table being built, replaced by a
//     number, is then written to as a table);
//   - a for loop's control slots, between its locals: a numeric loop reads
//     "(for index)", "(for limit)" and "(for step)" as numbers unchecked, so
//     a table written there turns into a number made of its address, the
//     loop variable. A generic loop's three, which the interpreter does
//     check, are no locals of the script's either and stay hidden alike.
// The locals are numbered without those slots in between, so that a walk
// from index 1 up to the first nil still meets every local of the frame.
struct FrameSlot {
    enum Kind { none, hidden, local };
    Kind kind;
    int index;  // of a local: Lua's own index of its slot
};

// The slot of target's frame at the level in argument levelArgument, whose
// index is the next argument. Raises the library's error for a level out of
// range.
FrameSlot frameSlot(lua_State* L, lua_State* target, int levelArgument) {
    lua_Debug ar;
    if (!lua_getstack(target, luaL_checkint(L, levelArgument), &ar)) {
        luaL_argerror(L, levelArgument, "level out of range");
        return {FrameSlot::none, 0};  // not reached: the error is raised
    }
    const int index = luaL_checkint(L, levelArgument + 1);
    if (!lua_getinfo(target, "S", &ar) || ar.what[0] == 'C') return {FrameSlot::hidden, 0};
    // Lua negates a negative index to find a vararg: the smallest int
    // stays negative and points far below the stack.
    if (index == INT_MIN) return {FrameSlot::none, 0};
    if (index < 0) {
        if (!lua_getlocal(target, &ar, index)) return {FrameSlot::none, 0};
        lua_pop(target, 1);
        return {FrameSlot::local, index};  // a vararg
    }
    int locals = 0;
    for (int slot = 1; const char* name = lua_getlocal(target, &ar, slot); ++slot) {
        lua_pop(target, 1);
        if (name[0] != luaSlotNameMark && ++locals == index) return {FrameSlot::local, slot};
    }
    return {FrameSlot::none, 0};
}

// debug.getlocal([thread,] level or function, local); upvalue 1 is the
// library function.
int getScriptLocal(lua_State* L) {
    lua_State* target = L;
    const int arg = threadArgument(L, target);
    luaL_checkint(L, arg + 2);
    if (lua_isfunction(L, arg + 1)) return callWrappedFunction(L);  // its parameters' names
    const FrameSlot slot = frameSlot(L, target, arg + 1);
    if (slot.kind != FrameSlot::local) {
        lua_pushnil(L);  // no local of that index
        return 1;
    }
    lua_pushinteger(L, slot.index);
    lua_replace(L, arg + 2);
    return callWrappedFunction(L);
}

// debug.setlocal([thread,] level, local, value); upvalue 1 is the library
// function.
int setScriptLocal(lua_State* L) {
    lua_State* target = L;
    const int arg = threadArgument(L, target);
    const FrameSlot slot = frameSlot(L, target, arg + 1);
    luaL_checkany(L, arg + 3);
    if (slot.kind == FrameSlot::hidden) return 0;  // no local to set
    if (slot.kind == FrameSlot::none) {
        lua_pushnil(L);  // as the library answers
        return 1;
    }
    lua_pushinteger(L, slot.index);
    lua_replace(L, arg + 2);
    return callWrappedFunction(L);
}

// os.setlocale, for queries only: the locale belongs to the whole program,
// whose other threads format and read numbers meanwhile. A change is answered
// with nil, Lua's answer for a request that cannot be honoured.
int queryLocale(lua_State* L) {
    if (!lua_isnoneornil(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    return callWrappedFunction(L);
}

void closeLoaders(lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    const int globals = lua_gettop(L);
    lua_pushinteger(L, 3);
    wrapLibraryField(L, globals, "load", loadAsText, 1);
    lua_getfield(L, globals, "load");
    lua_setfield(L, globals, "loadstring");  // the same function in Lua 5.2
    lua_pushinteger(L, 2);
    wrapLibraryField(L, globals, "loadfile", loadAsText, 1);
    lua_pushcfunction(L, doFileAsText);
    lua_setfield(L, globals, "dofile");

    lua_getfield(L, globals, "package");
    lua_getfield(L, -1, "searchers");
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, -2);
        lua_pushcclosure(L, searchTextModule, 1);
        lua_rawseti(L, -2, 2);
    }
    lua_settop(L, globals - 1);
}

void keepTheLocale(lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_getfield(L, -1, "os");
    wrapLibraryField(L, lua_gettop(L), "setlocale", queryLocale, 0);
    lua_pop(L, 2);
}

// A function of the scripts' debug library: the library's own, or a guard
// that wraps it (wrapLibraryField), whose upvalue 2 is then what
// pushGuardValue pushes, if it is given.
struct DebugFunction {
    const char* name;
    lua_CFunction guard;
    void (*pushGuardValue)(lua_State* L);
};

// The debug library as scripts get it: what Lua 5.2's holds and no more, so
// that a function this table does not name (one a later Lua adds) is left
// out rather than passed on unguarded.
constexpr DebugFunction scriptDebugFunctions[] = {
    {"debug", nullptr, nullptr},
    {"gethook", nullptr, nullptr},
    {"getinfo", frameInfoWithoutCFunctions, nullptr},
    {"getlocal", getScriptLocal, nullptr},
    {"getmetatable", nullptr, nullptr},
    {"getregistry", registryView, pushRegistryView},
    {"getupvalue", luaUpvaluesOnly, nullptr},
    {"getuservalue", nullptr, nullptr},
    {"sethook", nullptr, nullptr},
    {"setlocal", setScriptLocal, nullptr},
    {"setmetatable", setMetatableExceptUserdata, nullptr},
    {"setupvalue", luaUpvaluesOnly, nullptr},
    {"setuservalue", nullptr, nullptr},
    {"traceback", nullptr, nullptr},
    {"upvalueid", luaUpvalueIdsOnly, nullptr},
    {"upvaluejoin", nullptr, nullptr},  // refuses C functions itself
};

}  // namespace

int setMetatableExceptUserdata(lua_State* L) {
    if (lua_type(L, 1) == LUA_TUSERDATA) return luaL_argerror(L, 1, "cannot change the metatable of a userdata");
    return callWrappedFunction(L);
}

void wrapLibraryField(lua_State* L, int table, const char* name, lua_CFunction f, int extra) {
    lua_getfield(L, table, name);
    // callWrappedFunction calls it in the wrapper's call, where the
    // upvalues are the wrapper's.
    if (!lua_tocfunction(L, -1) || lua_getupvalue(L, -1, 1))
        luaL_error(L, "%s is not a library function without upvalues", name);
    lua_insert(L, -1 - extra);
    lua_pushcclosure(L, f, 1 + extra);
    lua_setfield(L, table, name);
}

void rewrapLibraryField(lua_State* L, int table, const char* name, lua_CFunction f) {
    lua_getfield(L, table, name);
    if (!lua_iscfunction(L, -1)) luaL_error(L, "%s is not a wrapped library function", name);
    int upvalues = 0;
    while (lua_getupvalue(L, -1 - upvalues, upvalues + 1)) ++upvalues;
    lua_remove(L, -1 - upvalues);
    lua_pushcclosure(L, f, upvalues);
    lua_setfield(L, table, name);
}

void replaceLibraryFunction(lua_State* L, int table, const char* name) {
    lua_getfield(L, table, name);
    if (!lua_isfunction(L, -1)) luaL_error(L, "the library has no function %s to replace", name);
    lua_pop(L, 1);
    lua_setfield(L, table, name);
}

void openScriptDebugLibrary(lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    const int globals = lua_gettop(L);
    luaL_getsubtable(L, LUA_REGISTRYINDEX, "_LOADED");
    const int loaded = globals + 1;
    lua_getfield(L, loaded, LUA_DBLIBNAME);
    const int library = globals + 2;
    if (!lua_istable(L, library)) luaL_error(L, "no debug library to guard");
    lua_createtable(L, 0, static_cast<int>(std::size(scriptDebugFunctions)));
    const int debug = globals + 3;
    for (const DebugFunction& f : scriptDebugFunctions) {
        lua_getfield(L, library, f.name);
        lua_setfield(L, debug, f.name);
        if (!f.guard) continue;
        int extra = 0;
        if (f.pushGuardValue) {
            f.pushGuardValue(L);
            extra = 1;
        }
        wrapLibraryField(L, debug, f.name, f.guard, extra);
    }
    // require answers what package.loaded holds.
    lua_pushvalue(L, debug);
    lua_setfield(L, loaded, LUA_DBLIBNAME);
    lua_setfield(L, globals, LUA_DBLIBNAME);
    lua_settop(L, globals - 1);
}

void openStandardLibraries(lua_State* L) {
    luaL_openlibs(L);
    closeLoaders(L);
    keepTheLocale(L);
    openScriptDebugLibrary(L);
}
