/*
 * Tests for Worker, which runs Lua script files into its own state when constructed, binds the
 * four hands as globals, and, when called, deals until a shared counter runs out, asking the
 * script's filter and stats about each deal and handing accepted deals to a print queue. WorkerRun
 * builds the objects a worker shares: the script sources, a dealer with no fixed cards, the atomic
 * count of deals still wanted, and a queue whose printer collects deals into a vector. Script
 * errors surface as std::runtime_error, from the constructor or from the call.
 */
#include "dealer/worker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "c_frame_slots.h"
#include "dealer/deal_printers.h"
#include "dealer/dealer_config.h"
#include "dealer/scratch_files.h"
#include "hand_text.h"
#include "kestrin/hand_notation.h"
#include "test_scale.h"

namespace {

// The ofstream is a temporary, so the file is written and closed at the end of the statement,
// before any worker reads it.
std::string scriptFile(const std::string& name, const std::string& text) {
    const std::string path = dealer_testing::scratchPath("worker_test_" + name + ".lua");
    std::ofstream(path) << text;
    return path;
}

// One worker over scripts, with its shared objects.
struct WorkerRun {
    // The parameter shadows the member, so once it has been moved from, the worker must be given
    // this->scripts.
    explicit WorkerRun(std::vector<std::string> scripts, int deals = 10)
        : scripts(std::move(scripts)), remaining(deals) {
        // All four fixed hands are empty, so every card is dealt at random.
        const kestrin::CardSet none[4] = {};
        dealer.setFixedHands(none);
        // The printer captures this, so a WorkerRun must stay where it was built while the queue
        // can still print.
        queue.setPrinter([this](const kestrin::Hands& d) { printed.push_back(d); });
        // The worker is the last member: it is built after the objects it refers to and destroyed
        // before them. Seed 42 makes runs repeatable.
        worker = std::make_unique<Worker>(this->scripts, dealer, remaining, queue, 42);
    }
    Worker& operator*() { return *worker; }
    Worker* operator->() { return worker.get(); }

    // Evaluates a Lua expression in the worker's state.
    std::string eval(const std::string& expression) {
        lua_State* L = worker->luaState();
        // Wrapping in tostring makes every answer a string; on failure luaL_dostring leaves the
        // error message on top of the stack.
        const std::string chunk = "return tostring(" + expression + ")";
        if (luaL_dostring(L, chunk.c_str())) return std::string("error: ") + lua_tostring(L, -1);
        std::string result = lua_tostring(L, -1);
        // Clearing the stack keeps the lua_gettop checks of other tests at zero.
        lua_settop(L, 0);
        return result;
    }

    ScriptSources scripts;
    FixedCardsDealer dealer;
    std::atomic<int> remaining;
    DealPrintQueue queue;
    std::vector<kestrin::Hands> printed;
    std::unique_ptr<Worker> worker;
};

TEST(Worker, WithoutScriptsEveryDealIsAccepted) {
    WorkerRun run({}, 7);
    (*run)();
    EXPECT_EQ(run.printed.size(), 7u);
    EXPECT_EQ(run->dealt(), 7u);
    EXPECT_EQ(run.remaining.load(), 0);
    // No libraries, no C, no generator functions: only the four hands.
    lua_State* L = run->luaState();
    // None of these globals exists, so no standard library is opened when there are no scripts.
    for (const char* name : {"C", "count", "print", "filter", "string"}) {
        lua_getglobal(L, name);
        EXPECT_TRUE(lua_isnil(L, -1)) << name;
        lua_pop(L, 1);
    }
    // handBlock(0) points at the worker's North storage, which still holds the last deal.
    EXPECT_EQ(run.printed.back()[0], *run->handBlock(0));
}

TEST(Worker, StatsRunsOncePerWantedDeal) {
    // With 25 deals wanted and no filter, stats runs 25 times, so calls and the count of 'n' both
    // reach 25.
    WorkerRun run({scriptFile("stats", "calls = 0\nfunction stats() calls = calls + 1; count('n', 1) end")}, 25);
    (*run)();
    EXPECT_EQ(run.eval("calls"), "25");
    EXPECT_EQ(run->statistics().at("n").count, 25u);
    EXPECT_EQ(run.printed.size(), 25u);
}

TEST(Worker, FilterAnswersDecideAcceptance) {
    struct Case {
        const char* filter;
        bool accepted;
    };
    // Numbers and numeric strings are read as weights: 1 or more, such as 2.5 or '0x10' (16),
    // accepts; 0 and below rejects. Nil, no answer, tables, functions and non-numeric strings
    // reject.
    const Case cases[] = {
        {"return true", true},    {"return false", false}, {"return 1", true},     {"return '1'", true},
        {"return 2.5", true},     {"return 0", false},     {"return -1", false},   {"return nil", false},
        {"", false},              {"return {}", false},    {"return 'yes'", false}, {"return print", false},
        {"return '0x10'", true},
    };
    for (const Case& c : cases) {
        WorkerRun run({scriptFile("answer", std::string("function filter() ") + c.filter + " end")});
        // Twenty calls per case show that these answers never come out by chance.
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(run->callFilter(), c.accepted) << c.filter;
            // Each call leaves the Lua stack empty.
            EXPECT_EQ(lua_gettop(run->luaState()), 0) << c.filter;
        }
    }
}

TEST(Worker, AWeightIsAChanceOfAcceptance) {
    WorkerRun run({scriptFile("quarter", "function filter() return 0.25 end")});
    // At 20000 tries the standard deviation of the accepted share is about sqrt(0.25 * 0.75 /
    // 20000), near 0.003, so the 0.03 margin is about ten of them.
    const int tries = testing_support::scaled(20000);
    int accepted = 0;
    for (int i = 0; i < tries; ++i) accepted += run->callFilter();
    EXPECT_NEAR(static_cast<double>(accepted) / tries, 0.25, 0.03) << tries << " tries";
}

TEST(Worker, ScriptErrorsStopEveryWorker) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"function filter() error('bad filter', 0) end", "bad filter"},
        {"function stats() error('bad stats', 0) end", "bad stats"},
        {"n = 0\nfunction stats() n = n + 1; if n == 5 then error('fifth', 0) end end", "fifth"},
        {"function stats() count({}) end", "bad argument #1 to 'count' (string expected, got table)"},
        {"function stats() count('x', 1, {}) end", "bad argument #3 to 'count' (number expected, got table)"},
        {"function stats() count('x', 'abc') end", "bad argument #2 to 'count' (number expected, got string)"},
    };
    for (const Case& c : cases) {
        WorkerRun run({scriptFile("error", c.script)}, 10);
        try {
            (*run)();
            ADD_FAILURE() << "no error from " << c.script;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // A failing worker sets the shared counter to zero, which stops any other worker sharing
        // it.
        EXPECT_EQ(run.remaining.load(), 0) << c.script;
        EXPECT_EQ(lua_gettop(run->luaState()), 0) << c.script;
    }
    WorkerRun fifth({scriptFile("fifth", cases[2].script)}, 10);
    EXPECT_THROW((*fifth)(), std::runtime_error);
    // Stats fails on its fifth call, so only the four deals before it reach the printer.
    EXPECT_EQ(fifth.printed.size(), 4u);
}

TEST(Worker, AnyFailureStopsEveryWorker) {
    WorkerRun run({}, 10);
    // An empty Printer throws std::bad_function_call when the queue calls it; the counter is still
    // zeroed for a failure that is not the script's.
    run.queue.setPrinter(DealPrintQueue::Printer{});
    EXPECT_THROW((*run)(), std::bad_function_call);
    EXPECT_EQ(run.remaining.load(), 0);
}

TEST(Worker, CountAddsItsValues) {
    // Top-level calls to count run in the constructor. True counts as 1 and false as 0, nil is
    // skipped: 'mixed' gets 1, 0, 2 and 4, so count 4, total 7, min 0, max 4. The name 7 becomes
    // "7", and '1.5' plus 0.5 totals 2.
    WorkerRun run({scriptFile("count", "count('empty')\ncount('mixed', true, false, nil, 2)\n"
                                 "count(7, '1.5', 0.5)\ncount('mixed', 4)")});
    const auto& stats = run->statistics();
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(stats.at("empty").count, 0u);
    EXPECT_EQ(stats.at("mixed").count, 4u);
    EXPECT_EQ(stats.at("mixed").total(), 7);
    EXPECT_EQ(stats.at("mixed").min, 0);
    EXPECT_EQ(stats.at("mixed").max, 4);
    EXPECT_EQ(stats.at("7").total(), 2);
}

TEST(Worker, ScriptFileErrorsNameTheFile) {
    const std::string missing = dealer_testing::scratchPath("worker_test_missing.lua");
    try {
        WorkerRun run({missing});
        ADD_FAILURE() << "missing script accepted";
    } catch (const std::runtime_error& e) {
        // The message names the file, then carries the loader's own text on the next line.
        EXPECT_EQ(std::string(e.what()), "Error while executing script from file \"" + missing +
                                             "\":\ncannot open " + missing + ": No such file or directory");
    }
    const std::string broken = scriptFile("broken", "function filter(\n");
    try {
        // The fine script runs first; the error names only the broken file.
        WorkerRun run({scriptFile("fine", "x = 1"), broken});
        ADD_FAILURE() << "syntax error accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Error while executing script from file \"" + broken + "\":\n", 0), 0u)
            << e.what();
    }
    try {
        // The error value is a table, not a string; the test checks only that the message ends in
        // a newline.
        WorkerRun run({scriptFile("raises", "error({})")});
        ADD_FAILURE() << "error accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).back(), '\n') << e.what();
    }
}

TEST(Worker, ScriptLinesAreNumberedAsInTheFile) {
    // A byte order mark and an interpreter line, as Lua's own file loader
    // takes them: the error stands on the file's third line.
    const std::string file = scriptFile("shebang", "\xEF\xBB\xBF#!/usr/bin/env shufflon\nx = 1\nx = = 2\n");
    try {
        WorkerRun run({file});
        ADD_FAILURE() << "syntax error accepted";
    } catch (const std::runtime_error& e) {
        // Lua shortens a long chunk name from the left.
        const std::string message = e.what();
        // Only the last 20 characters of the path are compared, so the shortened front of the
        // chunk name does not matter.
        const std::string place = file.substr(file.size() - 20) + ":3: unexpected symbol near '='";
        EXPECT_EQ(message.rfind("Error while executing script from file \"" + file + "\":\n", 0), 0u) << message;
        EXPECT_EQ(message.compare(message.size() - place.size(), place.size(), place), 0) << message;
    }
}

TEST(Worker, WorkersShareOneReadingOfTheScripts) {
    const std::string file = scriptFile("once", "function filter() return N:hcp() >= 20 end");
    WorkerRun first({file}, 3);
    // Gone before the second worker starts: it compiles what the first read.
    std::remove(file.c_str());
    // The second worker compiles the text the first one read, and with the shared counter it deals
    // all three wanted deals itself.
    Worker second(first.scripts, first.dealer, first.remaining, first.queue, 7);
    second();
    // Flushing hands every queued deal to the printer before the count is checked.
    first.queue.flush();
    ASSERT_EQ(first.printed.size(), 3u);
    for (const kestrin::Hands& deal : first.printed) {
        const std::string north = kestrin::cardSetText(deal[0], false);
        // Every printed North passes the filter's 20-point test.
        EXPECT_GE(testing_support::highCardPoints(north), 20) << north;
    }
}

TEST(Worker, AScriptMayWriteTheNextOne) {
    // Each file is read when its turn comes, after the scripts before it ran.
    const std::string later = dealer_testing::scratchPath("worker_test_later.lua");
    // Removed first, so the only content the file can have is what the writer script puts there.
    std::remove(later.c_str());
    const std::string writer = scriptFile(
        "writer", "local f = assert(io.open('" + later + "', 'w')) f:write('written = 42') f:close()");
    WorkerRun run({writer, later});
    EXPECT_EQ(run.eval("written"), "42");
}

TEST(Worker, HandsSurviveRebinding) {
    // Without the worker's own reference the collector would free the
    // blocks it writes into (the sanitizer build catches that).
    WorkerRun run({scriptFile("rebind", "function filter() keep = keep or N; N = nil; E = {}; S = 1; W = nil;\n"
                                  "collectgarbage(); return true end")},
            50);
    (*run)();
    // keep holds the North from the first call, yet it shows the last deal: the bound hand is
    // rewritten in place each deal.
    EXPECT_EQ(run.eval("keep"), kestrin::cardSetText(run.printed.back()[0], false));
    EXPECT_EQ(run.eval("type(E)"), "table");
    // Rebinding N from the script leaves the worker's own current deal intact.
    EXPECT_EQ(run->currentDeal()[0], run.printed.back()[0]);
}

TEST(Worker, KeptReferencesSeeTheLatestDeal) {
    WorkerRun run({scriptFile("keep", "seen = {}\nfunction filter() seen.north = N; return true end\n"
                                "function stats() count('hcp', N:hcp()) end")},
            5);
    (*run)();
    EXPECT_EQ(run.eval("seen.north"), kestrin::cardSetText(run.printed.back()[0], false));
    // The kept reference and the global N are the same object.
    EXPECT_EQ(run.eval("seen.north == N"), "true");
    EXPECT_EQ(run.eval("N:hcp() >= 0"), "true");
}

TEST(Worker, PrintGoesToStandardOutput) {
    std::ostringstream captured;
    // The buffer is restored after the run's scope ends, so everything printed while the worker
    // exists is captured.
    std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
    {
        WorkerRun run({scriptFile("print", "print('a', 1, nil, true)\nprint()")});
    }
    std::cout.rdbuf(old);
    // Arguments are separated by tabs, nil and true print as words, and print() alone writes a
    // bare newline.
    EXPECT_EQ(captured.str(), "a\t1\tnil\ttrue\n\n");
}

// Where the program calls a script (conf's metatable, filter, stats), the
// C frames beneath keep no address of the program's.
TEST(Worker, FramesBeneathTheScriptKeepNoProgramValues) {
    WorkerRun run({scriptFile("frames", "held = {}\n"
                                        "local function look(where) held[#held + 1] = where .. ': ' .. "
                                        "programValuesInCFrames() end\n"
                                        "conf = setmetatable({}, {__index = function(t, k) "
                                        "if k == 'num' then look('conf') end end})\n"
                                        "function filter() look('filter') return true end\n"
                                        "function stats() look('stats') end\n")},
                  1);
    lua_State* L = run->luaState();
    // The probe is registered after construction, so it only sees the calls that come later.
    lua_register(L, "programValuesInCFrames", testing_support::programValuesInCFrames);
    DealerConfig config;
    // readConfiguration looks up conf.num, which calls the __index metamethod and records 'conf'.
    EXPECT_TRUE(readConfiguration(config, L));
    (*run)();
    // Every probe answer is empty: no program values were found at any of the three points.
    EXPECT_EQ(run.eval("table.concat(held, '|')"), "conf: |filter: |stats: ");
}

// The runs of the script files and the binding of the hands come before a
// test could register a function: a script requires the probe as a C module
// and looks beneath its own run and beneath a metamethod that the binding calls.
TEST(Worker, FramesBeneathTheSetUpKeepNoProgramValues) {
    const char* binaryDir = std::getenv("KESTRIN_BINARY_DIR");
    ASSERT_NE(binaryDir, nullptr) << "run by ctest, which names the build's folder";
    // The probe module is loaded from the build folder's lua-modules directory.
    const std::string modules = std::string(binaryDir) + "/lua-modules/?.so";
    WorkerRun run({scriptFile("setup_frames", "package.cpath = [[" + modules + "]]\n"
                                              "local probe = require 'c_frame_probe'\n"
                                              "held = {'script: ' .. probe()}\n"
                                              "setmetatable(_G, {__newindex = function(t, k, v) rawset(t, k, v) "
                                              "held[#held + 1] = k .. ': ' .. probe() end})\n"),
                   scriptFile("second_file", "held[#held + 1] = 'second: ' .. require('c_frame_probe')()\n")},
                  1);
    // The second file runs after the first, and the __newindex hook sees N, E, S and W bound in
    // that order only after all scripts ran.
    EXPECT_EQ(run.eval("table.concat(held, '|')"), "script: |second: |N: |E: |S: |W: ");
}

TEST(Worker, SameSeedSameDeals) {
    // Both runs use seed 42, so all five deals match seat by seat.
    WorkerRun a({}, 5), b({}, 5);
    (*a)();
    (*b)();
    ASSERT_EQ(a.printed.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(a.printed[i][seat], b.printed[i][seat]);
}

}  // namespace
