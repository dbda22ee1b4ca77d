#include "dealer/dealer_config.h"

#include <libintl.h>

#include <boost/format.hpp>
#include <cctype>
#include <climits>
#include <cmath>
#include <iostream>
#include <lua.hpp>
#include <stdexcept>
#include <tclap/CmdLine.h>
#include <thread>

#include "dealer/deal_printers.h"
#include "kestrin/hand_notation.h"
#include "kestrin/parser_error.h"
#include "scripting/filter.h"

namespace {

constexpr const char* kSeatKeys[4] = {"N", "E", "S", "W"};
constexpr const char* kEmptyHandText = "...";

// A -j or -n value within [Least, Most]. TCLAP hands the text over as it is,
// an empty one too, and readDecimalInteger reads it; a text that is no
// number there is TCLAP's own parse error, as for any other bad value.
template <long long Least, long long Most>
struct CountArgument {
    using ValueCategory = TCLAP::StringLike;

    CountArgument& operator=(const std::string& text) {
        if (readDecimalInteger(text, Least, Most, value) != IntegerReading::number)
            throw TCLAP::ArgParseException("Couldn't read argument value from string '" + text + "'");
        return *this;
    }

    long long value;
};

using JobsArgument = CountArgument<INT_MIN, INT_MAX>;
// Read as a signed number so that "-1" or a value past the counter's range
// is refused with its own message instead of wrapping around as unsigned.
using DealCountArgument = CountArgument<LLONG_MIN, LLONG_MAX>;

// The script file names. A word starting with '-' before "--" is an option
// that matches none of ours: TCLAP would take it as a file name, so it is
// left unmatched here and becomes TCLAP's own parse error.
class ScriptFileArg : public TCLAP::UnlabeledMultiArg<std::string> {
public:
    using TCLAP::UnlabeledMultiArg<std::string>::UnlabeledMultiArg;

    bool processArg(int* i, std::vector<std::string>& args) override {
        const std::string& word = args[static_cast<std::size_t>(*i)];
        if (!TCLAP::Arg::ignoreRest() && word.size() > 1 && word[0] == '-') return false;
        return TCLAP::UnlabeledMultiArg<std::string>::processArg(i, args);
    }
};

kestrin::CardSet parseFixedHand(const std::string& text) {
    kestrin::CardSet hand{};
    kestrin::parseCardSet(hand, text, kestrin::CardSet{}, true, false);
    return hand;
}

struct FieldRequest {
    const char* key;
    bool asText;  // a number is turned into its text
};

// t[key] under a protected call, so that a metatable of `conf` that raises,
// or a memory error, cannot unwind through this C++ code. A number wanted as
// text is converted in here as well: the conversion allocates.
int getFieldProtected(lua_State* L) {
    const auto* request = static_cast<const FieldRequest*>(lua_touserdata(L, 2));
    lua_settop(L, 1);  // the metatable's __index may be a script's: it sees no address of ours
    lua_getfield(L, 1, request->key);
    if (request->asText && lua_type(L, -1) == LUA_TNUMBER) lua_tolstring(L, -1, nullptr);
    return 1;
}

void pushField(lua_State* L, int tableIndex, const char* key, bool asText) {
    tableIndex = lua_absindex(L, tableIndex);
    FieldRequest request{key, asText};
    lua_pushcfunction(L, getFieldProtected);
    lua_pushvalue(L, tableIndex);
    lua_pushlightuserdata(L, &request);
    if (lua_pcall(L, 2, 1, 0) != LUA_OK) throwLuaRuntimeError(L);
}

// Restores the Lua stack height on every way out.
class StackHeight {
public:
    explicit StackHeight(lua_State* L) : L(L), top(lua_gettop(L)) {}
    ~StackHeight() { lua_settop(L, top); }
    StackHeight(const StackHeight&) = delete;
    StackHeight& operator=(const StackHeight&) = delete;

private:
    lua_State* L;
    int top;
};

}  // namespace

std::string formatMessage(const std::string& format, const std::string& argument) {
    return (boost::format(format) % argument).str();
}

unsigned int processorCount() {
    const unsigned int c = std::thread::hardware_concurrency();
    return c == 0 ? 1 : c;
}

void threadsFromJobs(DealerConfig& config, int jobs, unsigned int processors) {
    if (jobs > 0) {
        if (static_cast<unsigned int>(jobs) > kMaxThreads)
            throw std::runtime_error(formatMessage(gettext("Number of threads must not exceed %1%."),
                                                   std::to_string(kMaxThreads)));
        config.threads = jobs;
        return;
    }
    const long long t = static_cast<long long>(jobs) + (processors == 0 ? 1 : processors);
    config.threads = t > 0 ? static_cast<int>(t) : 1;
}

void threadsFromJobs(DealerConfig& config, int jobs) {
    threadsFromJobs(config, jobs, processorCount());
}

DealPrinter printerByName(const std::string& name) {
    if (name == "none") return printNone;
    if (name == "full") return printFull;
    if (name == "NESW") return printNESW;
    if (name == "PBN") return printPBN;
    if (name == "short") return printShort;
    // A zero byte in the name shows as \0: raw, it would end the message.
    // A script's name may be of any length: it is cut as Lua's messages are.
    throw std::runtime_error(formatMessage(gettext("\"%1%\" is not valid name of print format."),
                                           kestrin::boundedMessageText(name)));
}

IntegerReading readDecimalInteger(const std::string& text, long long least, long long most, long long& value) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t at = 0;
    while (at < text.size() && blank(text[at])) ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    const std::size_t digits = at;
    // Accumulated towards the sign's side, so that LLONG_MIN reads too.
    long long n = 0;
    bool fits = true;
    for (; at < text.size() && digit(text[at]); ++at) {
        const int d = text[at] - '0';
        if (negative ? n < (LLONG_MIN + d) / 10 : n > (LLONG_MAX - d) / 10) fits = false;
        if (fits) n = n * 10 + (negative ? -d : d);
    }
    if (at == digits) return IntegerReading::notANumber;
    while (at < text.size() && blank(text[at])) ++at;
    if (at != text.size()) return IntegerReading::notANumber;
    if (!fits || n < least || n > most) return IntegerReading::outOfRange;
    value = n;
    return IntegerReading::number;
}

CommandLine parseCommandLine(int argc, const char* const* argv, DealerConfig& config) {
    TCLAP::CmdLine cmd("Vandrell Tallyhand dealer (https://kestrin.example.org/shufflon)", ' ',
                       "13.11.0");
    TCLAP::ValueArg<JobsArgument> jobs(
        "j", "jobs",
        gettext("Number of threads to use (by default equals to number of available CPU cores). "
                "If argument is non-positive, it will be increased by number of available CPU "
                "cores (0 to use all cores, -1 to use all cores except one)."),
        false, JobsArgument{0}, gettext("number of threads"), cmd);
    TCLAP::ValueArg<DealCountArgument> num("n", "num", gettext("Number of hands to deal (10 by default)."),
                                           false, DealCountArgument{10}, gettext("number of hands"), cmd);
    TCLAP::ValueArg<std::string> north("N", "north", gettext("Fixed cards in NORTH hand."), false,
                                       kEmptyHandText, "cards", cmd);
    TCLAP::ValueArg<std::string> east("E", "east", gettext("Fixed cards in EAST hand."), false,
                                      kEmptyHandText, "cards", cmd);
    TCLAP::ValueArg<std::string> south("S", "south", gettext("Fixed cards in SOUTH hand."), false,
                                       kEmptyHandText, "cards", cmd);
    TCLAP::ValueArg<std::string> west("W", "west", gettext("Fixed cards in WEST hand."), false,
                                      kEmptyHandText, "cards", cmd);
    std::vector<std::string> formats = {"none", "NESW", "short", "full", "PBN"};
    TCLAP::ValuesConstraint<std::string> formatConstraint(formats);
    TCLAP::ValueArg<std::string> format(
        "f", "format",
        gettext("Output format, one of: none (don't print), NESW, short (used by default), full, PBN."),
        false, formats[2], &formatConstraint, cmd);
    ScriptFileArg scripts("scriptFileNames", gettext("Files with lua scripts."),
                                                  false, gettext("file name"), cmd, false);
    // The parser would end the process itself, with status 0 after --help
    // even when its text could not be written.
    cmd.setExceptionHandling(false);
    try {
        try {
            cmd.parse(argc, argv);
        } catch (TCLAP::ArgException& e) {
            cmd.getOutput()->failure(cmd, e);  // the usage, then ExitException(1)
            return CommandLine::refused;
        }
    } catch (const TCLAP::ExitException& e) {
        return e.getExitStatus() == 0 ? CommandLine::textShown : CommandLine::refused;
    }

    try {
        threadsFromJobs(config, static_cast<int>(jobs.getValue().value));
        const long long n = num.getValue().value;
        if (n < 0 || n > static_cast<long long>(kMaxDeals))
            throw std::runtime_error(formatMessage(
                gettext("Number of hands must be between 0 and %1%."), std::to_string(kMaxDeals)));
        config.num = static_cast<unsigned int>(n);
        config.scriptFileNames = scripts.getValue();
        const std::string* texts[4] = {&north.getValue(), &east.getValue(), &south.getValue(),
                                       &west.getValue()};
        for (int seat = 0; seat < 4; ++seat) config.hands[seat] = parseFixedHand(*texts[seat]);
        fixedHandsOf(config).validate();
        config.printer = printerByName(format.getValue());
        return CommandLine::run;
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << std::endl;
        return CommandLine::refused;
    }
}

bool readConfInteger(lua_State* L, int& out, const char* key) {
    StackHeight height(L);
    pushField(L, -1, key, false);
    if (lua_isnil(L, -1)) return false;
    if (lua_type(L, -1) == LUA_TSTRING) {
        // Text is read as the command line reads it, not by Lua's wider
        // rule (which takes "0x10" and "1e3").
        std::size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        long long value = 0;
        switch (readDecimalInteger(std::string(text, length), INT_MIN, INT_MAX, value)) {
        case IntegerReading::number:
            out = static_cast<int>(value);
            return true;
        case IntegerReading::outOfRange:
            throw std::runtime_error(
                formatMessage(gettext("Error in configuration: \"%1%\" is out of range."), key));
        case IntegerReading::notANumber:
            break;
        }
        throw std::runtime_error(formatMessage(
            gettext("Error in configuration: \"%1%\" has wrong type, integer is required."), key));
    }
    int isNumber = 0;
    const lua_Number value = lua_tonumberx(L, -1, &isNumber);
    if (!isNumber)
        throw std::runtime_error(formatMessage(
            gettext("Error in configuration: \"%1%\" has wrong type, integer is required."), key));
    // Lua's own conversion to an integer is undefined past the range.
    if (!(value > static_cast<lua_Number>(INT_MIN) - 1 && value < static_cast<lua_Number>(INT_MAX) + 1))
        throw std::runtime_error(
            formatMessage(gettext("Error in configuration: \"%1%\" is out of range."), key));
    out = static_cast<int>(value);
    return true;
}

bool readConfString(lua_State* L, std::string& out, const char* key, int tableIndex) {
    StackHeight height(L);
    pushField(L, tableIndex, key, true);
    if (lua_isnil(L, -1)) return false;
    if (!lua_isstring(L, -1))
        throw std::runtime_error(formatMessage(
            gettext("Error in configuration: \"%1%\" has wrong type, string is required."), key));
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    out.assign(text, length);
    return true;
}

bool readConfHand(DealerConfig& config, lua_State* L, int seat, const char* key, int tableIndex) {
    std::string text;
    if (!readConfString(L, text, key, tableIndex)) return false;
    config.hands[seat] = parseFixedHand(text);
    return true;
}

bool readConfiguration(DealerConfig& config, lua_State* L) {
    StackHeight height(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    pushField(L, -1, "conf", false);
    lua_remove(L, -2);
    if (lua_isnil(L, -1)) return false;
    if (lua_isfunction(L, -1)) {
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) throwLuaRuntimeError(L);
    }
    if (!lua_istable(L, -1))
        throw std::runtime_error(gettext(
            "Error while reading configuration from lua script: \"conf\" must be a table or "
            "function that returns a table."));
    const int table = lua_gettop(L);
    bool anyHand = false;
    for (int seat = 0; seat < 4; ++seat)
        anyHand = readConfHand(config, L, seat, kSeatKeys[seat], table) || anyHand;
    if (anyHand) fixedHandsOf(config).validate();
    int value = 0;
    if (readConfInteger(L, value, "jobs")) threadsFromJobs(config, value);
    if (readConfInteger(L, value, "num")) {
        if (value < 0)
            throw std::runtime_error(
                formatMessage(gettext("Error in configuration: \"%1%\" can't be negative."), "num"));
        config.num = static_cast<unsigned int>(value);
    }
    std::string name;
    if (readConfString(L, name, "format", table)) config.printer = printerByName(name);
    return true;
}
