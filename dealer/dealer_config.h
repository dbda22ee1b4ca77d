#pragma once
// Settings of one run: the command line first, then the scripts' `conf`
// table, which overrides it key by key.
#include <string>
#include <vector>

#include "kestrin/card.h"

struct lua_State;

using DealPrinter = void (*)(const kestrin::Hands&);

struct DealerConfig {
    int threads = 1;
    unsigned int num = 0;
    std::vector<std::string> scriptFileNames;
    kestrin::CardSet hands[4] = {};  // fixed cards, order N, E, S, W
    DealPrinter printer = nullptr;
};

inline kestrin::Hands fixedHandsOf(const DealerConfig& config) {
    return kestrin::Hands{{config.hands[0], config.hands[1], config.hands[2], config.hands[3]}};
}

// The largest number of deals the shared signed counter can hold.
constexpr unsigned int kMaxDeals = 2147483647u;

// More threads than this only cost memory: each has its own Lua state and
// solvers. A larger jobs value is refused rather than tried.
constexpr unsigned int kMaxThreads = 1024;

// What the command line asks for.
enum class CommandLine {
    run,        // the configuration is filled
    textShown,  // --help or --version wrote its text to standard output
    refused,    // a syntax error or a bad value, written to standard error
};
// Fills the configuration from argv. A bad value is written as "error: ..."
// and a syntax error as the parser's usage, both to standard error.
CommandLine parseCommandLine(int argc, const char* const* argv, DealerConfig& config);

// jobs > 0 is the thread count (at most kMaxThreads, else std::runtime_error);
// otherwise jobs is added to the processor count, with at least one thread.
void threadsFromJobs(DealerConfig& config, int jobs);
void threadsFromJobs(DealerConfig& config, int jobs, unsigned int processors);
unsigned int processorCount();

DealPrinter printerByName(const std::string& name);

// How a text reads as a whole number, by the one rule of the command line's
// -j and -n and of conf's jobs and num given as text: an optional sign and
// decimal digits, with blanks allowed around them (as Lua allows them
// around a number). Not "", "0x10", "1e3" or "12.0".
enum class IntegerReading { number, notANumber, outOfRange };
// value is set when the reading is a number within [least, most].
IntegerReading readDecimalInteger(const std::string& text, long long least, long long most, long long& value);

// Applies the global `conf` of the state; false when it is nil.
bool readConfiguration(DealerConfig& config, lua_State* L);
bool readConfInteger(lua_State* L, int& out, const char* key);
bool readConfString(lua_State* L, std::string& out, const char* key, int tableIndex);
bool readConfHand(DealerConfig& config, lua_State* L, int seat, const char* key, int tableIndex);

// "%1%" of the (translated) format replaced by the argument.
std::string formatMessage(const std::string& format, const std::string& argument);
