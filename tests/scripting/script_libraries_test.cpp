// The libraries scripts get, and what a constraint's state closes besides:
// shufflon's scripts keep native code and the registry view, while no
// constraint runs a finalizer or native code, and a constraint's libraries
// otherwise answer as the standard ones.
#include "scripting/constraint_libraries.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>

#include "constraint_states.h"
#include "debug_library_probe.h"
#include "frame_functions.h"
#include "lua_session.h"
#include "scripting/card_set_library.h"
#include "scripting/filter.h"
#include "scripting/standard_libraries.h"

namespace {

using testing_support::debugLibraryProbe;
using testing_support::failureInChild;
using testing_support::frameFunctionsCheck;
using testing_support::LimitedState;
using testing_support::someDeal;

// CPU time a child may take before it counts as hung: it needs milliseconds.
constexpr double hangSeconds = 10;
// Ample for the calls below, even sanitized.
constexpr double testLimit = 2;
// CPU time a child running the debug library's probe may take before it
// counts as hung: the probe takes a few seconds, sanitized.
constexpr double probeHangSeconds = 120;

int openStandard(lua_State* L) {
    openStandardLibraries(L);
    registerCardSetLibrary(L);
    return 0;
}

int openConstraint(lua_State* L) {
    openConstraintLibraries(L);
    registerCardSetLibrary(L);
    return 0;
}

// A chunk and the results it must give.
struct ChunkResult {
    const char* chunk;
    const char* result;
};

// The states of scripts: shufflon's and a constraint's.
const struct {
    const char* name;
    lua_CFunction open;
} scriptStates[] = {{"standard", openStandard}, {"constraint", openConstraint}};

// A session with the libraries `open` gives and N bound to a card set.
struct ScriptState : testing_support::LuaSession {
    explicit ScriptState(lua_CFunction open) : LuaSession(open) { setCardSet("N", someDeal[kestrin::North]); }
};

// The file of the Lua library this program runs on, which holds the real
// debug library among others.
std::string luaLibraryFile() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&lua_newstate), &info) || !info.dli_fname) return "";
    return info.dli_fname;
}

// Loads the debug library afresh through require's C searcher.
std::string requireNativeDebug() {
    return "package.loaded.debug = nil package.cpath = '" + luaLibraryFile() +
           "' local ok, d = pcall(require, 'debug') return ok and type(d.sethook) or d";
}

TEST(StandardLibraries, ScriptsKeepNativeCodeAndTheRegistryView) {
    ScriptState script(openStandard);
    const struct {
        std::string chunk;
        std::string result;
    } cases[] = {
        {"return type(package.loadlib), #package.searchers", "function 4"},
        {requireNativeDebug(), "function"},
        {"return debug.getregistry()._LOADED == package.loaded", "true"},
        {"for k, v in pairs(debug.getregistry()) do if v == package.loaded then return 1 end end", "1"},
        {"return pcall(function() debug.getregistry().C = 5 end)", "false case:1: the registry is read-only"},
    };
    for (const auto& c : cases) EXPECT_EQ(script.results(c.chunk), c.result) << c.chunk;
}

// From inside every callback of a wrapped function, the stack shows no
// function that the script could not reach before: not the library's load,
// which takes precompiled chunks, nor the library's xpcall, whose handler
// runs beyond the time limit, nor the C function through which a dealer
// calls a constraint, which trusts its argument.
TEST(ScriptLibraries, FramesShowOnlyFunctionsTheScriptReaches) {
    const std::string check = std::string(frameFunctionsCheck) + "\nreturn framesShowOnlyReachableFunctions()";
    for (const auto& s : scriptStates) EXPECT_EQ(ScriptState(s.open).results(check), "") << s.name;

    LimitedState dealer;
    loadFilterScript(dealer.L, std::string(frameFunctionsCheck) +
                                   "\nlocal faults = framesShowOnlyReachableFunctions() "
                                   "if faults ~= '' then error(faults, 0) end return true");
    try {
        EXPECT_EQ(callFilterOnHands(dealer.L, someDeal), 1.0);
    } catch (const std::runtime_error& e) {
        ADD_FAILURE() << "a constraint called by a dealer: " << e.what();
    }
}

// debug.getinfo, debug.getlocal and debug.setlocal answer as the library's,
// except on a C function's frame: getinfo leaves out its function, and
// getlocal and setlocal leave its stack slots alone.
TEST(StandardLibraries, FrameFunctionsAnswerAsTheLibraryButOnCFrames) {
    testing_support::LuaSession library;
    ScriptState script(openStandard);
    const char* chunks[] = {
        "local i = debug.getinfo(1, 'nSlutf') return i.currentline, i.what, i.nups, i.func ~= nil, i.short_src",
        "return debug.getinfo(print, 'S').what, debug.getinfo(print, 'f').func == print",
        "local function f() return debug.getinfo(2, 'fn') end local i = f() return i.func ~= nil, i.name",
        "return debug.getinfo(50)",
        "return pcall(debug.getinfo, 1, 'q')",
        "return pcall(debug.getinfo)",
        "local co = coroutine.create(function() coroutine.yield() end) coroutine.resume(co) "
        "local i = debug.getinfo(co, 1, 'Slf') return i.what, i.currentline, i.func ~= nil",
        "return pcall(function() return debug.getinfo(2, 'S').what, debug.getinfo(2, 'n').name end)",
        "local x = 1 local name = debug.setlocal(1, 1, 5) return name, x",
        "local x = 1 return debug.setlocal(1, 9, 5)",
        "local co = coroutine.create(function(a) coroutine.yield() return a end) coroutine.resume(co, 1) "
        "return debug.setlocal(co, 1, 1, 7), coroutine.resume(co)",
        "return pcall(debug.setlocal, 50, 1, 1)",
        "return pcall(debug.setlocal, 1, 1)",
        "local function f(a, ...) local b = a * 2 local n1, v1 = debug.getlocal(1, 1) "
        "local n2, v2 = debug.getlocal(1, 2) local n3, v3 = debug.getlocal(1, -1) "
        "return n1, v1, n2, v2, n3, v3, debug.getlocal(1, -2) end return f(3, 4)",
        "return pcall(debug.getinfo, 1, 'S>')",
    };
    for (const char* chunk : chunks) EXPECT_EQ(script.results(chunk), library.results(chunk)) << chunk;
    const ChunkResult cFrames[] = {
        {"return pcall(function() return debug.getinfo(2, 'fS').what, debug.getinfo(2, 'f').func end)",
         "true C nil"},
        {"return pcall(function() return select('#', debug.setlocal(2, 1, 5)) end)", "true 0"},
        {"return pcall(function() return debug.getlocal(2, 1) end)", "true nil"},
    };
    for (const auto& c : cFrames) EXPECT_EQ(script.results(c.chunk), c.result) << c.chunk;
}

// Lua runs a finalizer with hooks off: one of a constraint's own would be
// beyond the time limit, in a call, in a collection that an allocation
// starts, or when the state is closed after the call. Each way a script
// could get a finalizer run is tried with one that never returns; the call
// and the closing of the state end at once all the same.
TEST(ConstraintLibraries, NoFinalizerOfAScriptEverRuns) {
    const char* doors[] = {
        "setmetatable({}, {__gc = loop})",
        "debug.setmetatable({}, {__gc = loop})",
        // Marked with a __gc of any value, the finalizer replaced afterwards.
        "local mt = {__gc = true} kept = setmetatable({}, mt) mt.__gc = loop",
        "local mt = {} kept = setmetatable({}, mt) mt.__gc = loop",
        // The metatable of card sets, for the sets made afterwards.
        "debug.getmetatable(N).__gc = loop",
        "getmetatable(N).__gc = loop",
        "debug.getregistry().C.__gc = loop",
        "for k, v in pairs(debug.getregistry()) do if type(v) == 'table' and rawget(v, '__len') then "
        "v.__gc = loop end end",
        // The argument checks of the card-set library hold the metatable on
        // their stack when they raise, where an xpcall handler could look.
        "xpcall(function() return N + 5 end, function() for level = 1, 6 do for i = 1, 12 do "
        "local ok, _, v = pcall(debug.getlocal, level, i) "
        "if ok and type(v) == 'table' and rawget(v, '__len') then v.__gc = loop end end end end)",
        // Down the stack of the thread that resumed a coroutine, where the
        // dealer's call keeps the hands' metatable.
        "local main = coroutine.running() coroutine.wrap(function() for i = 1, 16 do "
        "local ok, info = pcall(debug.getinfo, main, 0, '>f') local v = ok and info.func "
        "if type(v) == 'table' and rawget(v, '__len') then rawset(v, '__gc', loop) return end end end)()",
        // The registers above a Lua function's locals keep what a card-set
        // call left there: a metamethod sees them all, and so does a look at
        // a coroutine that died in that function.
        "local function taint() for i = 1, 12 do local _, v = debug.getlocal(3, i) "
        "if type(v) == 'table' and rawget(v, '__len') then v.__gc = loop end end end "
        "local mm = setmetatable({}, {__index = function() taint() end}) "
        "local function f() local n = N:hcp() local x = mm.x local a, b, c, d = 1, 2, 3, 4 return x end f()",
        "local co = coroutine.create(function() local n = N:hcp() local y = n + nil local a, b, c = 1, 2, 3 end) "
        "coroutine.resume(co) for i = 1, 12 do local _, v = debug.getlocal(co, 0, i) "
        "if type(v) == 'table' and rawget(v, '__len') then v.__gc = loop end end",
        // The metatable of files, whose objects have finalizers already.
        "io.stdout.__index.__gc = loop",
        "getmetatable(io.stdout).__gc = loop",
        "debug.getmetatable(io.stdout).__gc = loop",
        "local f = io.tmpfile() debug.getmetatable(f).__gc = loop",
        "debug.getregistry()['FILE*'].__gc = loop",
        // The table of loaded C libraries, finalized at close.
        "getmetatable(debug.getregistry()._CLIBS).__gc = loop",
        "debug.getmetatable(debug.getregistry()._CLIBS).__gc = loop",
    };
    for (const char* door : doors) {
        const std::string body = std::string("local function loop() while true do end end pcall(function() ") + door +
                                 " end) local s = N + S kept2 = C.new('A...') collectgarbage() "
                                 "for i = 1, 2e4 do local t = {i} end return true";
        EXPECT_EQ(failureInChild(hangSeconds,
                                 [&body] {
                                     LimitedState state(testLimit);
                                     loadFilterScript(state.L, body);
                                     for (int call = 0; call < 2; ++call) callFilterOnHands(state.L, someDeal);
                                 }),
                  "")
            << door;
    }
}

TEST(ConstraintLibraries, FinalizersAndTheirDoorsAreRefusedWithAMessage) {
    ScriptState constraint(openConstraint);
    const ChunkResult cases[] = {
        {"setmetatable({}, {__gc = print})",
         "error: case:1: bad argument #2 to 'setmetatable' (__gc is not available to constraints)"},
        {"setmetatable({}, {__gc = false})",
         "error: case:1: bad argument #2 to 'setmetatable' (__gc is not available to constraints)"},
        {"debug.setmetatable({}, {__gc = print})",
         "error: case:1: bad argument #2 to 'setmetatable' (__gc is not available to constraints)"},
        {"debug.getregistry()", "error: case:1: debug.getregistry is not available to constraints"},
        // No stack slots of C functions, where a library's metatable may lie.
        {"return pcall(function() return debug.getlocal(2, 1) end)", "true nil"},
        // getmetatable's answer, from debug.getmetatable too.
        {"return debug.getmetatable(setmetatable({}, {__metatable = 'kept'}))", "kept"},
        {"return debug.getmetatable(N) == C, getmetatable(io.stdout) == debug.getmetatable(io.stdout)", "true true"},
        {"return io.stdout.__index, io.stdout.__gc, getmetatable(io.stdout).write == io.stdout.write", "nil nil true"},
    };
    for (const auto& c : cases) EXPECT_EQ(constraint.results(c.chunk), c.result) << c.chunk;
}

// A constraint needs no native code: loading any would hand it the real
// debug library, and with it debug.sethook, which removes the time limit.
TEST(ConstraintLibraries, NoNativeCode) {
    ScriptState constraint(openConstraint);
    const struct {
        std::string chunk;
        std::string result;
    } cases[] = {
        {"package.loadlib('liblua5.2.so.0', 'luaopen_debug')",
         "error: case:1: package.loadlib is not available to constraints"},
        {requireNativeDebug() + ":match('no C module[^\\n]*')", "no C module: constraints load Lua modules only"},
        {"package.cpath = '" + luaLibraryFile() + "' return select(2, pcall(require, 'debug.x')):match('.so')",
         "nil"},
    };
    for (const auto& c : cases) EXPECT_EQ(constraint.results(c.chunk), c.result) << c.chunk;
}

// The functions a constraint's state replaces answer as the standard
// libraries' own do, errors and yields included.
TEST(ConstraintLibraries, ReplacedFunctionsAnswerAsTheStandardOnes) {
    ScriptState standard(openStandard);
    ScriptState constraint(openConstraint);
    const char* chunks[] = {
        "local co = coroutine.create(function(a, b) local c = coroutine.yield(a + b) return c * 2 end) "
        "local r = {coroutine.resume(co, 1, 2)} local s = {coroutine.resume(co, 5)} "
        "return r[1], r[2], s[1], s[2], coroutine.resume(co)",
        "return coroutine.resume(coroutine.create(function() error('inside') end))",
        "local ok, e = coroutine.resume(coroutine.create(function() error({}) end)) return ok, type(e)",
        "return pcall(function() coroutine.resume(5) end)",
        "return pcall(function() coroutine.resume() end)",
        "local co co = coroutine.create(function() return coroutine.resume(co) end) return coroutine.resume(co)",
        "local f = coroutine.wrap(function(...) local x = coroutine.yield(select('#', ...)) return x, 'end' end) "
        "return f(1, 2, 3), f('again')",
        "local f = coroutine.wrap(function() error('inside') end) return pcall(function() return f() end)",
        "local f = coroutine.wrap(function() error('inside') end) return pcall(f)",
        "local f = coroutine.wrap(function() error(42) end) return pcall(function() return f() end)",
        "local f = coroutine.wrap(function() end) f() return pcall(f)",
        "return pcall(function() coroutine.wrap(5) end)",
        "return coroutine.wrap(function() return coroutine.running() end)() ~= coroutine.running()",
        "return pcall(function(...) return select('#', ...), ... end, 1, nil, 3)",
        "return pcall(error, 'e')",
        "return pcall(error)",
        "return pcall(function() pcall() end)",
        "local f = coroutine.wrap(function() return pcall(function() return coroutine.yield(1) + 1 end) end) "
        "f() return f(41)",
        "local f = coroutine.wrap(function() return pcall(function() coroutine.yield() error('after') end) end) "
        "f() return f()",
        "local f = coroutine.wrap(function() return xpcall(function() coroutine.yield() error('after') end, "
        "function(m) return 'handled ' .. m end) end) f() return f()",
        "return xpcall(function(a, b) return a + b end, print, 2, 3)",
        "return xpcall(function() error('e') end, function(m) return 'handled ' .. m end)",
        "return xpcall(function() error('e') end, function(m) error('again') end)",
        "return xpcall(error, 5)",
        "return pcall(function() xpcall(error) end)",
        "return coroutine.wrap(function() return xpcall(function() return coroutine.yield(1) end, print) end)()",
        "local f = coroutine.wrap(function() return xpcall(function() return coroutine.yield(1) + 1 end, print) end) "
        "f() return f(41)",
        "return setmetatable({}, {__index = function() return 7 end}).x",
        "return pcall(function() setmetatable(setmetatable({}, {__metatable = 1}), {}) end)",
        "return pcall(function() setmetatable(1, {}) end)",
        "return pcall(function() setmetatable({}, 5) end)",
        "return getmetatable(setmetatable({}, nil))",
        "local x = 5 return debug.getlocal(1, 1)",
        "local co = coroutine.create(function(a) local b = a coroutine.yield() end) coroutine.resume(co, 3) "
        "return debug.getlocal(co, 1, 2)",
        "return debug.getlocal(function(a, b) end, 2)",
        "return debug.getlocal(1, 9)",
        "return pcall(function() debug.getlocal(50, 1) end)",
        "return pcall(function() debug.getlocal(1) end)",
        "local mt = {} return debug.getmetatable({}), debug.getmetatable(setmetatable({}, mt)) == mt",
        "return debug.getmetatable('').__index == string",
        "local f = io.tmpfile() f:write('abc') f:seek('set') return f:read('*a'), io.type(f), f:close(), io.type(f)",
        "return tostring(io.stdout):match('^file %(') ~= nil",
    };
    for (const char* chunk : chunks) EXPECT_EQ(constraint.results(chunk), standard.results(chunk)) << chunk;
}

// Every debug function, on threads in every state and from every kind of
// frame, with levels, options and indices in and out of range: nothing
// crashes, and nothing comes out that the script could not reach before
// (such as the card sets' metatable, which a constraint must not reach, or
// the addresses and C functions of the program's own calls).
TEST(ScriptLibraries, DebugCallsHandOutOnlyWhatTheScriptReaches) {
    const std::string probe = std::string(debugLibraryProbe) +
                              "\nlocal faults = debugCallsHandOutOnlyReachableValues(N, E, S, W) "
                              "if faults ~= '' then error(faults, 0) end";
    for (const auto& s : scriptStates) {
        EXPECT_EQ(failureInChild(probeHangSeconds,
                                 [&] {
                                     const std::string faults = ScriptState(s.open).results(probe);
                                     if (!faults.empty()) throw std::runtime_error(faults);
                                 }),
                  "")
            << s.name;
    }
    EXPECT_EQ(failureInChild(probeHangSeconds,
                             [&] {
                                 LimitedState dealer;
                                 loadFilterScript(dealer.L, probe + " return true");
                                 callFilterOnHands(dealer.L, someDeal);
                             }),
              "")
        << "a constraint called by a dealer";
}

// Lua 5.2 lets debug.getinfo pop a thread's stack ('>' with a level), and
// reach or write a frame's every stack slot (an index out of int range, or
// the temporaries above a Lua function's locals). Each chunk, which crashed
// the program or reached what a card-set call left behind, answers.
TEST(ScriptLibraries, DebugCallsStayWithinTheFramesLocals) {
    const ChunkResult cases[] = {
        {"local co = coroutine.create(function() coroutine.yield() end) coroutine.resume(co) "
         "for i = 1, 100 do debug.getinfo(co, 0, '>f') end coroutine.resume(co) collectgarbage()",
         "error: case:1: bad argument #3 to 'getinfo' (invalid option)"},
        {"local co = coroutine.create(function() coroutine.yield() end) coroutine.resume(co) "
         "local refused = 0 for i = 1, 8 do if not pcall(debug.getinfo, co, 0, '>f') then refused = refused + 1 "
         "end end collectgarbage() return refused, coroutine.resume(co)",
         "8 true"},
        // From a coroutine, down the stack of the thread that resumed it.
        {"local main = coroutine.running() return coroutine.wrap(function() local answered = 0 "
         "for i = 1, 12 do if pcall(debug.getinfo, main, 0, '>f') then answered = answered + 1 end end "
         "return answered end)()",
         "0"},
        {"return pcall(debug.getinfo, 1, '>S')", "false bad argument #2 to 'debug.getinfo' (invalid option)"},
        {"return pcall(debug.getinfo, print, '>S')", "false bad argument #2 to 'debug.getinfo' (invalid option)"},
        {"return pcall(debug.getinfo, coroutine.running(), 0, 'Sf>')", "false bad argument #3 to 'debug.getinfo' (invalid option)"},
        // Lua reads the smallest int as a vararg index far below the stack.
        {"local function f(...) return debug.getlocal(1, -2^31) end return f(1, 2)", "nil"},
        {"local function f(...) return debug.setlocal(1, -2^31, 5) end return f(1, 2)", "nil"},
        {"local function f(...) local name, value = debug.getlocal(1, -1) "
         "return name, value, debug.setlocal(1, -2, 9), ... end return f(1, 2)",
         "(*vararg) 1 (*vararg) 1 9"},
        // A table being built, replaced by a number, would be written to.
        {"local function g() debug.setlocal(2, 1, 42) return 1 end "
         "local function f() local t = {g(), g()} return #t end return f()",
         "2"},
        {"return 'x', debug.getlocal(1, 1)", "x nil"},
        // A metamethod is called above every register of its caller, some
        // of which keep the slots a card-set call used.
        {"local mm = setmetatable({}, {__index = function() local shown = 0 "
         "for i = 1, 12 do if debug.getlocal(2, i) then shown = shown + 1 end end return shown end}) "
         "local function f() local n = N:hcp() local x = mm.x local a, b, c, d = 1, 2, 3, 4 return x end "
         "return f()",
         "1"},
        // A coroutine that died in a Lua function, after a card-set call.
        {"local co = coroutine.create(function() local n = N:hcp() local y = n + nil local a, b, c = 1, 2, 3 end) "
         "coroutine.resume(co) local shown = {} "
         "for i = 1, 12 do shown[#shown + 1] = debug.getlocal(co, 0, i) end return table.concat(shown, ' ')",
         "n"},
    };
    for (const auto& s : scriptStates) {
        for (const ChunkResult& c : cases) {
            EXPECT_EQ(failureInChild(hangSeconds,
                                     [&] {
                                         const std::string result = ScriptState(s.open).results(c.chunk);
                                         if (result != c.result) throw std::runtime_error("answered " + result);
                                     }),
                      "")
                << s.name << ": " << c.chunk;
        }
    }
}

// The functions of Lua 5.2's debug library, sorted, each with its type.
constexpr const char* debugFunctions =
    "debug:function gethook:function getinfo:function getlocal:function getmetatable:function "
    "getregistry:function getupvalue:function getuservalue:function sethook:function setlocal:function "
    "setmetatable:function setupvalue:function setuservalue:function traceback:function upvalueid:function "
    "upvaluejoin:function";

constexpr const char* debugFieldsChunk =
    "local fields = {} for k, v in pairs(debug) do fields[#fields + 1] = k .. ':' .. type(v) end "
    "table.sort(fields) return table.concat(fields, ' ')";

// Stands for a function that a later Lua's debug library adds.
int laterDebugFunction(lua_State*) { return 0; }

int openDebugLibraryOfALaterLua(lua_State* L) {
    luaL_openlibs(L);
    lua_getglobal(L, "debug");
    lua_pushcfunction(L, laterDebugFunction);
    lua_setfield(L, -2, "later");
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, "version");
    lua_pop(L, 1);
    openScriptDebugLibrary(L);
    return 0;
}

// The scripts' debug library holds Lua 5.2's functions and nothing more: one
// that its table does not name, as a later Lua's would be, is left out
// rather than passed on unguarded. require answers the same table.
TEST(ScriptLibraries, DebugLibraryHoldsTheFunctionsItNamesOnly) {
    for (const auto& s : scriptStates) {
        ScriptState script(s.open);
        EXPECT_EQ(script.results(debugFieldsChunk), debugFunctions) << s.name;
        EXPECT_EQ(script.results("return require('debug') == debug, package.loaded.debug == debug"), "true true")
            << s.name;
    }
    testing_support::LuaSession later(openDebugLibraryOfALaterLua);
    EXPECT_EQ(later.results(debugFieldsChunk), debugFunctions) << "a library with more fields";
}

// A C function shows no upvalues, so debug.upvalueid gives no id of one (the
// library's id is the address of the upvalue's slot in the closure): it
// answers as for a Lua function's upvalue that does not exist. upvaluejoin
// refuses C functions itself.
TEST(ScriptLibraries, CFunctionsHaveNoUpvalueIds) {
    const ChunkResult cases[] = {
        {"return pcall(debug.upvalueid, debug.getlocal, 1)",
         "false bad argument #2 to 'debug.upvalueid' (invalid upvalue index)"},
        {"return pcall(debug.upvalueid, coroutine.wrap(print), 1)",
         "false bad argument #2 to 'debug.upvalueid' (invalid upvalue index)"},
        {"return pcall(debug.upvalueid, string.gmatch('a', 'a'), 2)",
         "false bad argument #2 to 'debug.upvalueid' (invalid upvalue index)"},
        {"return select(2, pcall(debug.upvalueid, io.lines('/dev/null'), 1)) == "
         "select(2, pcall(debug.upvalueid, function() end, 1))",
         "true"},
        {"return pcall(debug.upvalueid, print, 'x')",
         "false bad argument #2 to 'debug.upvalueid' (number expected, got string)"},
        {"return pcall(debug.upvalueid, 5, 1)",
         "false bad argument #1 to 'debug.upvalueid' (function expected, got number)"},
        {"local up = 1 local function f() return up end local function g() return up end "
         "return type(debug.upvalueid(f, 1)), debug.upvalueid(f, 1) == debug.upvalueid(g, 1)",
         "userdata true"},
        {"local up = 1 local function f() return up end "
         "local ok, e = pcall(debug.upvaluejoin, f, 1, coroutine.wrap(print), 1) return ok, e, f()",
         "false bad argument #3 to 'debug.upvaluejoin' (Lua function expected) 1"},
        {"local up = 1 local function f() return up end "
         "return pcall(debug.upvaluejoin, coroutine.wrap(print), 1, f, 1)",
         "false bad argument #1 to 'debug.upvaluejoin' (Lua function expected)"},
    };
    for (const auto& s : scriptStates) {
        ScriptState script(s.open);
        for (const ChunkResult& c : cases) EXPECT_EQ(script.results(c.chunk), c.result) << s.name << ": " << c.chunk;
    }
}

// Functions for the cases of for loops: spoil(level, value, kept) writes
// value into each slot that debug.setlocal reaches of the frame at level
// (from spoil's caller) but the local named kept, and loops(value) runs a
// numeric and a generic loop whose every turn spoils it, returning what
// each turn saw. names(level) lists the locals getlocal shows there.
constexpr const char* forLoopHelpers = R"lua(
local function spoil(level, value, kept)
  for i = 1, 12 do
    if debug.getlocal(level + 1, i) ~= kept then debug.setlocal(level + 1, i, value) end
  end
end
local turnsAtMost = 6
local function numeric(value)
  local runs = {}
  for i = 1, 3 do
    runs[#runs + 1] = tostring(i)
    if #runs > turnsAtMost then break end
    spoil(1, value, 'runs')
  end
  return table.concat(runs, ',')
end
local function generic(value)
  local runs = {}
  for k, v in ipairs({'a', 'b', 'c'}) do
    runs[#runs + 1] = v
    if #runs > turnsAtMost then break end
    spoil(1, value, 'runs')
  end
  return table.concat(runs, ',')
end
local function loops(value)
  local ok, n = pcall(numeric, value)
  local ok2, g = pcall(generic, value)
  return tostring(n) .. ' ' .. tostring(g)
end
local function names(level)
  local shown = {}
  for i = 1, 20 do
    local name = debug.getlocal(level + 1, i)
    if not name then break end
    shown[#shown + 1] = name
  end
  return table.concat(shown, ' ')
end
)lua";

// A for loop's control slots are no locals of the script's: the loop reads
// "(for index)", "(for limit)" and "(for step)" as numbers unchecked (a
// table written there became the loop variable by its address), and a
// generic loop's three are the interpreter's too. debug.setlocal leaves
// them alone and debug.getlocal shows none, numbering the locals around
// them one after another; varargs stay in reach.
TEST(ScriptLibraries, ForLoopControlSlotsAreOutOfReach) {
    const ChunkResult cases[] = {
        {"return loops({})", "1,2,3 a,b,c"},
        {"return loops('text')", "1,2,3 a,b,c"},
        {"return loops(100)", "1,2,3 a,b,c"},
        {"return loops(-100)", "1,2,3 a,b,c"},
        {"return loops(print)", "1,2,3 a,b,c"},
        {"local co = coroutine.create(function() local runs = {} for i = 1, 3 do runs[#runs + 1] = i "
         "coroutine.yield() end return table.concat(runs, ',') end) coroutine.resume(co) "
         "for k = 1, 12 do if debug.getlocal(co, 1, k) ~= 'runs' then debug.setlocal(co, 1, k, {}) end end "
         "local out for r = 1, 3 do out = select(2, coroutine.resume(co)) end return out",
         "1,2,3"},
        {"return (function() local a = 1 for i = 1, 1 do local b = 2 local shown = names(1) return shown end end)()",
         "a i b"},
        {"return (function() for k, v in pairs({x = 1}) do local shown = names(1) return shown end end)()", "k v"},
        {"return (function(p) for i = 1, 1 do for k in next, {1} do local shown = names(1) return shown end end "
         "end)(1)",
         "p i k"},
        {"local co = coroutine.create(function(a) for i = 5, 6 do coroutine.yield() end end) coroutine.resume(co, 3) "
         "local n1, v1 = debug.getlocal(co, 1, 1) local n2, v2 = debug.getlocal(co, 1, 2) return n1, v1, n2, v2",
         "a 3 i 5"},
        {"return (function() local a = 1 for i = 1, 1 do local b = 2 local set = debug.setlocal(1, 3, 'c') "
         "return set, a, i, b end end)()",
         "b 1 1 c"},
        {"return (function() for i = 1, 1 do return debug.setlocal(1, 2, 5) end end)()", "nil"},
        {"return (function(...) for i = 1, 1 do local n, v = debug.getlocal(1, -1) "
         "return n, v, debug.setlocal(1, -2, 'y'), ... end end)('x', 0)",
         "(*vararg) x (*vararg) x y"},
    };
    for (const auto& s : scriptStates) {
        ScriptState script(s.open);
        for (const ChunkResult& c : cases)
            EXPECT_EQ(script.results(std::string(forLoopHelpers) + c.chunk), c.result) << s.name << ": " << c.chunk;
    }
}

}  // namespace
