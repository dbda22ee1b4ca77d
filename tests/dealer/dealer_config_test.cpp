/*
 * Checks the dealer's configuration helpers: how a jobs value becomes a thread count, printer
 * lookup by name, strict decimal reading, message formatting, command-line parsing, and reading a
 * Lua `conf` value over an existing configuration. Command-line cases go through parse, which
 * captures std::cerr around parseCommandLine. Lua cases run a chunk in a LuaChunk and start from
 * commandLineConfig, so each test shows which fields `conf` overrides and which it leaves alone.
 * The Lua tests also require the stack to be empty afterwards, whether readConfiguration returns
 * or throws.
 */
#include "dealer/dealer_config.h"

#include <gtest/gtest.h>

#include <climits>
#include <iostream>
#include <lua.hpp>
#include <sstream>
#include <stdexcept>

#include "dealer/deal_printers.h"
#include "hand_text.h"

namespace {

using testing_support::hand;

// With a processor count of 4 the table shows the rule. A positive jobs value is used as it is and
// 0 means every processor. A negative value is subtracted from the count with a floor of 1, so -1
// gives 3, -3 gives 1, and -4 or -7 still give 1. The most negative int must also end at 1.
TEST(ThreadsFromJobs, FollowsTheProcessorCount) {
    struct Case {
        int jobs;
        int threads;
    };
    const Case cases[] = {{0, 4}, {-1, 3}, {-3, 1}, {-4, 1}, {-7, 1}, {1, 1}, {2, 2}, {64, 64},
                          {-2147483647 - 1, 1}};
    for (const Case& c : cases) {
        DealerConfig config;
        threadsFromJobs(config, c.jobs, 4);
        EXPECT_EQ(config.threads, c.threads) << "jobs " << c.jobs;
    }
    // Called without the count, threadsFromJobs uses processorCount(), so this check holds on any
    // machine.
    DealerConfig config;
    threadsFromJobs(config, 0);
    EXPECT_EQ(config.threads, static_cast<int>(processorCount()));
}

// Names are matched exactly. A different case, a trailing space or the empty string throws
// std::runtime_error, and its text quotes the rejected name.
TEST(PrinterByName, KnowsTheFiveFormats) {
    EXPECT_EQ(printerByName("none"), &printNone);
    EXPECT_EQ(printerByName("NESW"), &printNESW);
    EXPECT_EQ(printerByName("short"), &printShort);
    EXPECT_EQ(printerByName("full"), &printFull);
    EXPECT_EQ(printerByName("PBN"), &printPBN);
    for (const char* bad : {"pbn", "Short", "", "NESW "}) {
        try {
            printerByName(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "\"" + std::string(bad) + "\" is not valid name of print format.");
        }
    }
}

// Surrounding whitespace, at most one sign and decimal digits are accepted, leading zeros
// included; hex, exponents, fractions, inner spaces and doubled signs are not. A well-formed
// number outside [least, most] is outOfRange, while a too-long number followed by a letter is
// notANumber, so the shape is judged before the range. On every failure the output keeps its old
// value, which kNone makes visible.
TEST(ReadDecimalInteger, TakesASignAndDigitsOnly) {
    constexpr long long kNone = 777;  // left in value when no number is read
    struct Case {
        const char* text;
        long long least, most;
        IntegerReading reading;
        long long value;
    };
    const long long lo = LLONG_MIN, hi = LLONG_MAX;
    const Case cases[] = {
        {"0", lo, hi, IntegerReading::number, 0},
        {"16", lo, hi, IntegerReading::number, 16},
        {"016", lo, hi, IntegerReading::number, 16},
        {"+16", lo, hi, IntegerReading::number, 16},
        {"-16", lo, hi, IntegerReading::number, -16},
        {" \t16\n ", lo, hi, IntegerReading::number, 16},
        {"9223372036854775807", lo, hi, IntegerReading::number, LLONG_MAX},
        {"-9223372036854775808", lo, hi, IntegerReading::number, LLONG_MIN},
        {"9223372036854775808", lo, hi, IntegerReading::outOfRange, kNone},
        {"-9223372036854775809", lo, hi, IntegerReading::outOfRange, kNone},
        {"99999999999999999999999", lo, hi, IntegerReading::outOfRange, kNone},
        {"2147483647", INT_MIN, INT_MAX, IntegerReading::number, INT_MAX},
        {"2147483648", INT_MIN, INT_MAX, IntegerReading::outOfRange, kNone},
        {"-2147483649", INT_MIN, INT_MAX, IntegerReading::outOfRange, kNone},
        {"", lo, hi, IntegerReading::notANumber, kNone},
        {"  ", lo, hi, IntegerReading::notANumber, kNone},
        {"+", lo, hi, IntegerReading::notANumber, kNone},
        {"-", lo, hi, IntegerReading::notANumber, kNone},
        {"0x10", lo, hi, IntegerReading::notANumber, kNone},
        {"1e3", lo, hi, IntegerReading::notANumber, kNone},
        {"12.0", lo, hi, IntegerReading::notANumber, kNone},
        {"1 2", lo, hi, IntegerReading::notANumber, kNone},
        {"--1", lo, hi, IntegerReading::notANumber, kNone},
        {"+-1", lo, hi, IntegerReading::notANumber, kNone},
        {"- 1", lo, hi, IntegerReading::notANumber, kNone},
        {"twelve", lo, hi, IntegerReading::notANumber, kNone},
        {"99999999999999999999999x", lo, hi, IntegerReading::notANumber, kNone},
    };
    for (const Case& c : cases) {
        // The output is reset to kNone for each case, so a case that leaves it untouched shows up
        // as 777.
        long long value = kNone;
        EXPECT_EQ(readDecimalInteger(c.text, c.least, c.most, value), c.reading) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
    long long value = kNone;
    // The string is built with an explicit length of 3, so it holds a NUL after "12". Rejecting it
    // shows the text is judged by its full length, not up to the first NUL.
    EXPECT_EQ(readDecimalInteger(std::string("12\0", 3), 0, 100, value), IntegerReading::notANumber);
}

TEST(FormatMessage, ReplacesThePlaceholder) {
    EXPECT_EQ(formatMessage("a \"%1%\" b", "num"), "a \"num\" b");
    // Every occurrence of %1% is replaced, adjacent ones included.
    EXPECT_EQ(formatMessage("%1%%1%", "x"), "xx");
}

// Runs parseCommandLine on argv and returns what it wrote to stderr.
struct Parsed {
    // True only when parseCommandLine returned CommandLine::run.
    bool ok;
    DealerConfig config;
    // Everything parseCommandLine wrote to std::cerr during the call.
    std::string errors;
};

// args is taken by value so the program name can be put in front before it serves as argv.
Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "shufflon");
    Parsed result;
    std::ostringstream captured;
    // std::cerr is pointed at captured only for the call and restored before any assertion runs,
    // so later test output reaches the terminal again.
    std::streambuf* old = std::cerr.rdbuf(captured.rdbuf());
    result.ok = parseCommandLine(static_cast<int>(args.size()), args.data(), result.config) == CommandLine::run;
    std::cerr.rdbuf(old);
    result.errors = captured.str();
    return result;
}

// Seat options fill hands by index: -N goes to hands[0] and -W to hands[3], while unset seats stay
// 0. The West hand written with '-' in one suit equals the one written with nothing there.
TEST(ParseCommandLine, FillsTheConfiguration) {
    Parsed p = parse({"-j", "3", "-n", "25", "-N", "AKQ...", "-W", ".-.JT9.", "-f", "PBN", "one.lua",
                      "two.lua"});
    ASSERT_TRUE(p.ok) << p.errors;
    EXPECT_EQ(p.config.threads, 3);
    EXPECT_EQ(p.config.num, 25u);
    EXPECT_EQ(p.config.hands[0], hand("AKQ..."));
    EXPECT_EQ(p.config.hands[1], 0u);
    EXPECT_EQ(p.config.hands[2], 0u);
    EXPECT_EQ(p.config.hands[3], hand("..JT9."));
    EXPECT_EQ(p.config.printer, &printPBN);
    EXPECT_EQ(p.config.scriptFileNames, (std::vector<std::string>{"one.lua", "two.lua"}));

    // With no arguments: 10 deals, one thread per processor, the short printer and no scripts.
    Parsed defaults = parse({});
    ASSERT_TRUE(defaults.ok);
    EXPECT_EQ(defaults.config.num, 10u);
    EXPECT_EQ(defaults.config.threads, static_cast<int>(processorCount()));
    EXPECT_EQ(defaults.config.printer, &printShort);
    EXPECT_TRUE(defaults.config.scriptFileNames.empty());
}

// Bad values go to std::cerr with an "error: " prefix and stop the run. -n is bounded by 0 and
// 2147483647, so even 4294967295, which would fit an unsigned num, is refused.
TEST(ParseCommandLine, ReportsBadValues) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    const Case cases[] = {
        {{"-N", "AK.QJ.T9.8765", "-S", "AK..."},
         "error: Following cards are in more than one hand: AK...\n"},
        {{"-E", "AKQJT98765432.A.."}, "error: Player E has more than 13 cards.\n"},
        {{"-n", "-1"}, "error: Number of hands must be between 0 and 2147483647.\n"},
        {{"-n", "2147483648"}, "error: Number of hands must be between 0 and 2147483647.\n"},
        {{"-n", "4294967295"}, "error: Number of hands must be between 0 and 2147483647.\n"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_FALSE(p.ok) << c.args[0] << ' ' << c.args[1];
        EXPECT_EQ(p.errors, c.error) << c.args[0] << ' ' << c.args[1];
    }
    // The upper bound itself is accepted.
    Parsed p = parse({"-n", "2147483647"});
    EXPECT_TRUE(p.ok) << p.errors;
    EXPECT_EQ(p.config.num, 2147483647u);

    // A card repeated within one hand is reported in the hand reader's words, so only the prefix
    // and the quoted text are checked.
    Parsed repeated = parse({"-N", "AKA..."});
    EXPECT_FALSE(repeated.ok);
    EXPECT_EQ(repeated.errors.rfind("error: ", 0), 0u) << repeated.errors;
    EXPECT_NE(repeated.errors.find("AKA"), std::string::npos) << repeated.errors;
}

// A Lua state that has run the given chunk.
class LuaChunk {
public:
    // A chunk that fails to run is recorded as a test failure with Lua's message, but the state is
    // kept. settop(0) then empties the stack, so readConfiguration starts with nothing on it and
    // can be required to leave nothing.
    explicit LuaChunk(const char* chunk) : L(luaL_newstate()) {
        luaL_openlibs(L);
        if (luaL_dostring(L, chunk)) ADD_FAILURE() << lua_tostring(L, -1);
        lua_settop(L, 0);
    }
    // The object owns the state and closes it on destruction.
    ~LuaChunk() { lua_close(L); }
    lua_State* state() const { return L; }

private:
    lua_State* L;
};

// Gives a configuration as the command line would leave it, with East and West holding cards. The
// `conf` cases can then show fields kept, fields replaced, and clashes with seats that `conf` does
// not set.
DealerConfig commandLineConfig() {
    DealerConfig config;
    config.threads = 2;
    config.num = 10;
    config.hands[1] = hand("Q...");
    config.hands[3] = hand("...A");
    config.printer = printShort;
    return config;
}

TEST(ReadConfiguration, AppliesTheTable) {
    {
        // Without a `conf` global, readConfiguration returns false and leaves the configuration
        // untouched.
        LuaChunk lua("x = 1");
        DealerConfig config = commandLineConfig();
        EXPECT_FALSE(readConfiguration(config, lua.state()));
        EXPECT_EQ(config.num, 10u);
        EXPECT_EQ(config.printer, &printShort);
    }
    struct Case {
        const char* chunk;
        unsigned int num;
        int threads;
        DealPrinter printer;
    };
    // Absent or nil fields keep their command-line values, and unknown keys are ignored. Numeric
    // strings are read as decimal integers, whitespace and sign included, and 7.9 is truncated to
    // 7. `conf` may be a function returning the table, and fields are fetched through __index, so
    // a metatable can supply them.
    const Case cases[] = {
        {"conf = {}", 10, 2, printShort},
        {"conf = {num = 5}", 5, 2, printShort},
        {"conf = {num = '12'}", 12, 2, printShort},
        {"conf = {num = ' -0 ', jobs = '+3'}", 0, 3, printShort},
        {"conf = {num = 7.9}", 7, 2, printShort},
        {"conf = {num = 0, jobs = 3}", 0, 3, printShort},
        {"conf = {format = 'NESW', other = {}}", 10, 2, printNESW},
        {"conf = {num = nil, format = nil}", 10, 2, printShort},
        {"conf = function() return {num = 3, format = 'none'} end", 3, 2, printNone},
        {"conf = setmetatable({}, {__index = function(t, k) if k == 'num' then return 4 end end})", 4, 2,
         printShort},
    };
    for (const Case& c : cases) {
        LuaChunk lua(c.chunk);
        DealerConfig config = commandLineConfig();
        EXPECT_TRUE(readConfiguration(config, lua.state())) << c.chunk;
        EXPECT_EQ(config.num, c.num) << c.chunk;
        EXPECT_EQ(config.threads, c.threads) << c.chunk;
        EXPECT_EQ(config.printer, c.printer) << c.chunk;
        // The Lua stack must be back to empty after a successful read.
        EXPECT_EQ(lua_gettop(lua.state()), 0) << c.chunk;
    }
}

// Only seats named in `conf` are replaced: North and South come from it, while East and West keep
// the command-line hands.
TEST(ReadConfiguration, FixedHandsReplaceTheCommandLineSeatBySeat) {
    LuaChunk lua("conf = {N = 'AK...', S = 'JT9...'}");
    DealerConfig config = commandLineConfig();
    ASSERT_TRUE(readConfiguration(config, lua.state()));
    EXPECT_EQ(config.hands[0], hand("AK..."));
    EXPECT_EQ(config.hands[1], hand("Q..."));
    EXPECT_EQ(config.hands[2], hand("JT9..."));
    EXPECT_EQ(config.hands[3], hand("...A"));

    // The configuration above is reused. jobs -1 means one fewer than the processor count, never
    // below 1.
    LuaChunk jobs("conf = {jobs = -1}");
    ASSERT_TRUE(readConfiguration(config, jobs.state()));
    EXPECT_EQ(config.threads, std::max(1, static_cast<int>(processorCount()) - 1));
}

TEST(ReadConfiguration, RejectsBadValues) {
    struct Case {
        const char* chunk;
        const char* message;
    };
    // Each message names the rule broken: negative, wrong type or out of range. Numeric strings
    // are held to the decimal-integer rules, so '0x10', '' and a string with an embedded NUL are
    // the wrong type. Numbers beyond the int range, including 2^31, -2^40 and NaN, are out of
    // range. A number given as format is turned into its text and then refused by name. Errors
    // raised inside a conf function or an __index handler come out unchanged as the exception
    // text.
    const Case cases[] = {
        {"conf = {num = -1}", "Error in configuration: \"num\" can't be negative."},
        {"conf = {num = {}}", "Error in configuration: \"num\" has wrong type, integer is required."},
        {"conf = {num = 'twelve'}", "Error in configuration: \"num\" has wrong type, integer is required."},
        {"conf = {num = '0x10'}", "Error in configuration: \"num\" has wrong type, integer is required."},
        {"conf = {jobs = ''}", "Error in configuration: \"jobs\" has wrong type, integer is required."},
        {"conf = {num = '12\\0'}", "Error in configuration: \"num\" has wrong type, integer is required."},
        {"conf = {num = '-1'}", "Error in configuration: \"num\" can't be negative."},
        {"conf = {num = '2147483648'}", "Error in configuration: \"num\" is out of range."},
        {"conf = {jobs = '-99999999999999999999'}", "Error in configuration: \"jobs\" is out of range."},
        {"conf = {jobs = true}", "Error in configuration: \"jobs\" has wrong type, integer is required."},
        {"conf = {num = 2^31}", "Error in configuration: \"num\" is out of range."},
        {"conf = {jobs = -2^40}", "Error in configuration: \"jobs\" is out of range."},
        {"conf = {num = 0/0}", "Error in configuration: \"num\" is out of range."},
        {"conf = {format = 'pbn'}", "\"pbn\" is not valid name of print format."},
        {"conf = {format = 5}", "\"5\" is not valid name of print format."},
        {"conf = {format = {}}", "Error in configuration: \"format\" has wrong type, string is required."},
        {"conf = {W = true}", "Error in configuration: \"W\" has wrong type, string is required."},
        {"conf = {N = 'AK.QJ.T9.8765', S = 'AK...'}", "Following cards are in more than one hand: AK..."},
        // North from conf against East from the command line.
        {"conf = {N = 'KQ...'}", "Following cards are in more than one hand: Q..."},
        {"conf = 7", "Error while reading configuration from lua script: \"conf\" must be a table or "
                     "function that returns a table."},
        {"conf = function() return 'x' end",
         "Error while reading configuration from lua script: \"conf\" must be a table or "
         "function that returns a table."},
        {"conf = function() error('no conf today', 0) end", "no conf today"},
        {"conf = setmetatable({}, {__index = function() error('lookup failed', 0) end})", "lookup failed"},
    };
    for (const Case& c : cases) {
        LuaChunk lua(c.chunk);
        DealerConfig config = commandLineConfig();
        try {
            readConfiguration(config, lua.state());
            ADD_FAILURE() << "accepted " << c.chunk;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.chunk;
        }
        // The stack must be empty even when readConfiguration throws.
        EXPECT_EQ(lua_gettop(lua.state()), 0) << c.chunk;
    }
}

// Only requires the hand reader's message to mention the offending hand text.
TEST(ReadConfiguration, ReportsTheHandReadersError) {
    LuaChunk lua("conf = {N = 'AKA...'}");
    DealerConfig config = commandLineConfig();
    try {
        readConfiguration(config, lua.state());
        ADD_FAILURE() << "accepted a repeated ace";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("AKA"), std::string::npos) << e.what();
    }
}

}  // namespace
