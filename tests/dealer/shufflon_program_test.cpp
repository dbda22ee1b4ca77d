// Runs the built program as a user would and checks its output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dealer/shufflon_run.h"
#include "debug_library_probe.h"
#include "frame_functions.h"
#include "hand_text.h"
#include "kestrin/hand_notation.h"
#include "kestrin/parser_error.h"

namespace {

using dealer_testing::linesOf;
using dealer_testing::programPath;
using dealer_testing::quoted;
using dealer_testing::scratchPath;
using dealer_testing::Result;
using dealer_testing::script;
using dealer_testing::shufflon;

// Matches the whole summary line: group 1 is the count of deals, group 2 the thread count and
// group 3 the singular or plural word, and the CPU time must have exactly two decimals.
const std::regex kSummary(
    R"(Number of hands dealt: (\d+)\. CPU time usage \[sec\]: \d+\.\d\d \(x(\d+) (thread|threads)\)\.)");

// The last line is the summary; returns D and checks T.
unsigned long long summaryDeals(const std::string& out, int threads) {
    // When the last line is not a summary, this reports a failure and returns 0, so the caller's
    // checks on the count fail as well.
    const std::vector<std::string> lines = linesOf(out);
    std::smatch m;
    if (lines.empty() || !std::regex_match(lines.back(), m, kSummary)) {
        ADD_FAILURE() << "no summary in:\n" << out;
        return 0;
    }
    EXPECT_EQ(std::stoi(m[2]), threads) << lines.back();
    EXPECT_EQ(m[3], threads == 1 ? "thread" : "threads") << lines.back();
    return std::stoull(m[1]);
}

std::string withoutSummary(const std::string& out) {
    // The cut is at the last occurrence, so a script that prints the same words earlier keeps its
    // output; with no summary the whole output comes back, so a failure shows everything that was
    // printed.
    const size_t end = out.rfind("Number of hands dealt:");
    return end == std::string::npos ? out : out.substr(0, end);
}

// All 52 cards are fixed, so every deal is identical and a format's output can be compared byte
// for byte.
const std::vector<std::string> kFixedDeal = {"-N", "AKQJ.T98.765.432", "-E", "T98.765.432.AKQJ",
                                             "-S", "765.432.AKQJ.T98", "-W", "432.AKQJ.T98.765"};

// The extra arguments follow the four fixed hands.
std::vector<std::string> fixedDealArgs(std::vector<std::string> more) {
    std::vector<std::string> args = kFixedDeal;
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(ShufflonProgram, PrintsEveryFormatByteForByte) {
    struct Case {
        const char* format;
        const char* deal;
    };
    // Each format's text for one deal; "none" prints nothing per deal, and "short" and "full" end
    // each deal with an empty line.
    const Case cases[] = {
        {"none", ""},
        {"NESW", "AKQJ.T98.765.432 T98.765.432.AKQJ 765.432.AKQJ.T98 432.AKQJ.T98.765\n"},
        {"PBN", "N:AKQJ.T98.765.432 T98.765.432.AKQJ 765.432.AKQJ.T98 432.AKQJ.T98.765\n"},
        {"short",
         "           AKQJ.T98.765.432\n432.AKQJ.T98.765      T98.765.432.AKQJ\n           765.432.AKQJ.T98\n\n"},
        {"full",
         "         AKQJ\n         T98\n         765\n         432\n"
         "432               T98\nAKQJ              765\nT98               432\n765               AKQJ\n"
         "         765\n         432\n         AKQJ\n         T98\n\n"},
    };
    for (const Case& c : cases) {
        const Result r = shufflon(fixedDealArgs({"-j", "1", "-n", "3", "-f", c.format}));
        EXPECT_EQ(r.status, 0) << c.format << r.err;
        EXPECT_EQ(r.err, "") << c.format;
        // Three deals give the deal text three times, followed only by the summary.
        EXPECT_EQ(withoutSummary(r.out), std::string(c.deal) + c.deal + c.deal) << c.format;
        EXPECT_EQ(summaryDeals(r.out, 1), 3u) << c.format;
    }
}

TEST(ShufflonProgram, DefaultsToTenShortDeals) {
    const Result r = shufflon({"-j", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = linesOf(r.out);
    // A short deal takes four lines (North, West and East, South, and an empty line), so 10 deals
    // plus the summary make 41 lines.
    ASSERT_EQ(lines.size(), 41u) << r.out;
    for (int d = 0; d < 10; ++d) {
        EXPECT_TRUE(std::regex_match(lines[4 * d], std::regex(" {11}[^ ].*"))) << lines[4 * d];
        EXPECT_EQ(lines[4 * d + 3], "");
    }
    EXPECT_EQ(summaryDeals(r.out, 1), 10u);

    // With a thread per processor, workers that passed the counter test just
    // before it reached 0 deal one more deal each, which is dropped.
    const Result all = shufflon({});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(linesOf(all.out).size(), 41u) << all.out;
    // hardware_concurrency may return 0, so the count is kept at least 1.
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const unsigned long long dealt = summaryDeals(all.out, threads);
    EXPECT_GE(dealt, 10u);
    // With 8 processors, for example, the summary may count 10 to 17 deals.
    EXPECT_LE(dealt, 10u + threads - 1);
}

TEST(ShufflonProgram, ManyThreadsPrintExactlyTheDealsWanted) {
    // Every stats call adds 1 to "accepted", so the statistics line must show 1000 values that are
    // all 1.
    const std::string counter = script("counter", "function stats() count('accepted', 1) end");
    const Result r = shufflon({"-j", "8", "-n", "1000", "-f", "NESW", counter});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = linesOf(r.out);
    // 1000 NESW lines, the statistics line and the summary.
    ASSERT_EQ(lines.size(), 1002u);
    std::set<std::string> distinct;
    for (size_t i = 0; i < 1000; ++i) {
        std::istringstream words(lines[i]);
        kestrin::Hands deal{};
        std::string word;
        int seat = 0;
        // The loop reads at most four words; a line with fewer stops it early and fails the seat
        // check below.
        for (; seat < 4 && words >> word; ++seat) kestrin::parseCardSet(deal[seat], word, 0, true, false);
        ASSERT_EQ(seat, 4) << lines[i];
        // A fifth word on the line would be extra text mixed into the deal.
        EXPECT_TRUE(words.eof() || !(words >> word)) << lines[i];
        EXPECT_NO_THROW(deal.validate()) << lines[i];
        for (int s = 0; s < 4; ++s) EXPECT_EQ(kestrin::cardCount(deal[s]), 13) << lines[i];
        distinct.insert(lines[i]);
    }
    EXPECT_GT(distinct.size(), 990u);  // the workers' seeds differ
    EXPECT_EQ(lines[1000], "accepted: 1000 / 1000 = 1   min: 1  max: 1  sdev: 0 est. 0");
    const unsigned long long dealt = summaryDeals(r.out, 8);
    EXPECT_GE(dealt, 1000u);
    // Eight threads may add up to 7 dropped deals to the 1000 that are printed.
    EXPECT_LE(dealt, 1007u);
}

TEST(ShufflonProgram, ScriptOutputNeverLandsInsideADeal) {
    // The four ways a script can write to standard output; each printed line must stay whole
    // between the lines of the deals.
    const char* const writers[] = {
        "print('accepted', N:hcp())",
        "io.write('accepted\\t', N:hcp(), '\\n')",
        "io.stdout:write('accepted\\t', N:hcp(), '\\n')",
        "io.output():write('accepted\\t', N:hcp(), '\\n')",
    };
    for (const char* writer : writers) {
        const std::string chatty = script("chatty", std::string("function stats() ") + writer + " end");
        const Result r = shufflon({"-j", "8", "-n", "400", "-f", "short", chatty});
        ASSERT_EQ(r.status, 0) << writer << r.err;
        const std::vector<std::string> lines = linesOf(r.out);
        const std::regex printed(R"(accepted\t\d+)");
        const std::regex handLine(R"( {11}\S+)");
        int prints = 0, deals = 0;
        // The loop stops before the last line, which is the summary.
        for (size_t i = 0; i + 1 < lines.size();) {
            if (std::regex_match(lines[i], printed)) {
                ++prints;
                ++i;
                continue;
            }
            // A deal needs all four of its lines before the summary line.
            ASSERT_LE(i + 4, lines.size() - 1) << writer << ": cut deal at line " << i;
            // The first and third lines of a short deal are North and South, indented 11 spaces;
            // any interleaved write would break the pattern or the empty fourth line.
            ASSERT_TRUE(std::regex_match(lines[i], handLine)) << writer << ": line " << i << ": " << lines[i];
            ASSERT_TRUE(std::regex_match(lines[i + 2], handLine)) << writer << ": line " << i + 2 << ": " << lines[i + 2];
            ASSERT_EQ(lines[i + 3], "") << writer << ": line " << i + 3;
            ++deals;
            i += 4;
        }
        // stats runs once per printed deal here, so each writer must appear exactly 400 times.
        EXPECT_EQ(prints, 400) << writer;
        EXPECT_EQ(deals, 400) << writer;
    }
}

TEST(ShufflonProgram, WritesStatisticsSortedByName) {
    // i counts the stats calls, so v gets 1, 2 and 3: the sum is 6, the mean 2, the population
    // deviation √(2/3) = 0.816497 and the sample estimate √(2/2) = 1. b gets false, true, true,
    // read as 0, 1, 1: the mean is 0.666667, the deviation √(2/9) = 0.471405 and the estimate
    // √(1/3) = 0.57735. count with no value leaves alpha with "no values".
    const std::string s = script("stats", "i = 0\nfunction stats() i = i + 1\n"
                                          "count('v', i); count('Zeta', 0.1); count('alpha'); count('b', i > 1) end");
    const Result r = shufflon({"-j", "1", "-n", "3", "-f", "none", s});
    ASSERT_EQ(r.status, 0) << r.err;
    // Names sort by byte value, so "Zeta" comes before "alpha".
    EXPECT_EQ(withoutSummary(r.out),
              "Zeta: 0.3 / 3 = 0.1   min: 0.1  max: 0.1  sdev: 0 est. 0\n"
              "alpha: no values\n"
              "b: 2 / 3 = 0.666667   min: 0  max: 1  sdev: 0.471405 est. 0.57735\n"
              "v: 6 / 3 = 2   min: 1  max: 3  sdev: 0.816497 est. 1\n");
    EXPECT_EQ(summaryDeals(r.out, 1), 3u);
}

TEST(ShufflonProgram, CountsEveryDealtDeal) {
    const std::string picky = script("picky", "function filter() return 0.25 end");
    const Result r = shufflon({"-j", "1", "-n", "400", "-f", "none", picky});
    ASSERT_EQ(r.status, 0) << r.err;
    const unsigned long long dealt = summaryDeals(r.out, 1);
    // The bounds sit around 400 / 0.25 = 1600, so about one deal in four is accepted.
    EXPECT_GT(dealt, 1300u);
    EXPECT_LT(dealt, 1900u);

    // No deals at all still prints a summary counting 0 and naming both threads.
    const Result none = shufflon({"-j", "2", "-n", "0"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(summaryDeals(none.out, 2), 0u);
    EXPECT_EQ(withoutSummary(none.out), "");
}

TEST(ShufflonProgram, ConfOverridesTheCommandLine) {
    // conf's count, format, thread count and hands win over -n 5 and -f PBN.
    const std::string s = script("conf", "conf = {num = 2, format = 'NESW', jobs = 1,\n"
                                         "  N = 'AKQJ.T98.765.432', E = 'T98.765.432.AKQJ',\n"
                                         "  S = '765.432.AKQJ.T98', W = '432.AKQJ.T98.765'}");
    const Result r = shufflon({"-n", "5", "-f", "PBN", s});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(withoutSummary(r.out), "AKQJ.T98.765.432 T98.765.432.AKQJ 765.432.AKQJ.T98 432.AKQJ.T98.765\n"
                                     "AKQJ.T98.765.432 T98.765.432.AKQJ 765.432.AKQJ.T98 432.AKQJ.T98.765\n");
    EXPECT_EQ(summaryDeals(r.out, 1), 2u);
}

// Wherever the program calls a script (its file, conf's metatable, filter,
// stats), the stack that debug.getinfo shows holds no function of the
// program's own, which trust their arguments, nor the library's load, which
// takes precompiled chunks.
TEST(ShufflonProgram, FramesShowOnlyFunctionsTheScriptReaches) {
    // The prepended check text defines framesShowOnlyReachableFunctions; check raises an error
    // labelled with the place, which makes the run fail.
    const std::string check = std::string(testing_support::frameFunctionsCheck) + R"lua(
local function check(where)
  local faults = framesShowOnlyReachableFunctions()
  if faults ~= '' then error(where .. ':\n' .. faults, 0) end
end
check('script file')
conf = setmetatable({}, {__index = function() check('conf') end})
function filter() check('filter') return true end
function stats() check('stats') end
)lua";
    // Three deals with filter and stats reach every place the script is called.
    const Result r = shufflon({"-j", "2", "-n", "3", "-f", "none", script("frames", check)});
    EXPECT_EQ(r.status, 0) << r.err;
}

// Wherever the program calls a script, no debug call crashes it or hands
// out what the script could not reach: the program's addresses and C
// functions, kept on the stack beneath the script's frames.
TEST(ShufflonProgram, DebugCallsHandOutOnlyWhatTheScriptReaches) {
    const std::string probe = std::string(testing_support::debugLibraryProbe) + R"lua(
local function probe(where)
  local faults = debugCallsHandOutOnlyReachableValues(N)
  if faults ~= '' then error(where .. ':\n' .. faults, 0) end
end
probe('script file')
conf = setmetatable({}, {__index = function(t, key) if key == 'N' then probe('conf') end end})
function filter() probe('filter') return true end
local statsProbed = false
function stats() if not statsProbed then statsProbed = true probe('stats') end end
)lua";
    // Several seconds of probing, sanitized: far from hung on a busy machine.
    constexpr int probeHangSeconds = 600;
    // The run gets its own long hang limit, and its output is captured under a scratch name.
    const Result r = dealer_testing::runCaptured(
        dealer_testing::commandLine({"-j", "1", "-n", "1", "-f", "none", script("debug_probe", probe)},
                                    dealer_testing::kUntranslated, probeHangSeconds),
        scratchPath("shufflon_debug_probe"));
    EXPECT_EQ(r.status, 0) << r.err;
    // A probe that printed anything to standard error also fails the test.
    EXPECT_EQ(r.err, "");
}

TEST(ShufflonProgram, ReportsErrorsWithStatusOne) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::string missing = dealer_testing::scratchPath("shufflon_missing.lua");
    // Messages of eight million bytes are cut to what a terminal shows.
    const std::string mark = kestrin::cutTextMark;
    // A cut message keeps room bytes of its text and then adds the mark, so it totals
    // messageTextBytes.
    const std::size_t room = kestrin::messageTextBytes - mark.size();
    std::string zeros;
    // Each NUL byte of the error shows as the two characters backslash and zero, so room/2 of them
    // fill the room.
    for (std::size_t i = 0; i < room / 2; ++i) zeros += "\\0";
    // 2^23 = 8388608 bytes, the eight million that the comment above speaks of.
    const std::string hugeAtLoad = script("hugeatload", "error(string.rep('\\0', 2^23), 0)");
    // Messages about the command line start with "error: "; messages that come from a script or
    // from conf do not.
    const Case cases[] = {
        {{"-N", "AK.QJ.T9.8765", "-S", "AK..."}, "error: Following cards are in more than one hand: AK...\n"},
        {{"-E", "AKQ"}, "error: Error in \"AKQ\" at position 4: Unexpected end.\n"},
        // A character of several bytes is quoted whole.
        {{"-E", "\u2660AK..."}, "error: Error in \"\u2660AK\" at position 1: unexpected character \"\u2660\"\n"},
        {{"-E", "AK\u00e9"}, "error: Error in \"AK\u00e9\" at position 3: unexpected character \"\u00e9\"\n"},
        {{script("wholecharacter", "conf = {W = 'Q.\u2665A..'}")},
         "Error in \"\u2665A\" at position 1: unexpected character \"\u2665\"\n"},
        {{script("shorthand", "conf = {E = 'AKQ'}")}, "Error in \"AKQ\" at position 4: Unexpected end.\n"},
        {{"-n", "-1"}, "error: Number of hands must be between 0 and 2147483647.\n"},
        {{"-n", "99999999999"}, "error: Number of hands must be between 0 and 2147483647.\n"},
        {{missing}, "Error while executing script from file \"" + missing + "\":\ncannot open " + missing +
                        ": No such file or directory\n"},
        {{script("badformat", "conf = {format = 'pbn'}")}, "\"pbn\" is not valid name of print format.\n"},
        {{script("negative", "conf = {num = -1}")}, "Error in configuration: \"num\" can't be negative.\n"},
        {{script("huge", "conf = {num = 1e12}")}, "Error in configuration: \"num\" is out of range.\n"},
        {{script("seven", "conf = 7")},
         "Error while reading configuration from lua script: \"conf\" must be a table or function that "
         "returns a table.\n"},
        {{script("conffails", "conf = function() error('conf failed', 0) end")}, "conf failed\n"},
        {{"-j", "3", script("filterfails", "function filter() error('filter failed', 0) end")}, "filter failed\n"},
        {{hugeAtLoad}, "Error while executing script from file \"" + hugeAtLoad + "\":\n" + zeros + mark + "\n"},
        {{"-j", "3", script("filterhuge", "function filter() error(string.rep('x', 2^23), 0) end")},
         std::string(room, 'x') + mark + "\n"},
        {{script("hugeformat", "conf = {format = string.rep('y', 2^23)}")},
         "\"" + std::string(room, 'y') + mark + "\" is not valid name of print format.\n"},
    };
    // Every case must exit with status 1 and print no summary.
    for (const Case& c : cases) {
        const Result r = shufflon(c.args);
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
        EXPECT_EQ(r.out.find("Number of hands dealt"), std::string::npos) << c.args[0];
    }
}

// A file opens on the lowest free descriptor: started with a standard one
// closed, the program must not let a script's own file take its place.
TEST(ShufflonProgram, AScriptsOwnFileNeverTakesAClosedStandardDescriptor) {
    const std::string own = scratchPath("own_file");
    // The script opens its own file before anything else, then reads all of standard input and
    // records the answer in that file.
    const std::string opening = "local own = assert(io.open([[" + own + "]], 'w'))\n"
                                "own:write('own\\n')\n"
                                "own:write('standard input: ', tostring(io.read('*a')), '\\n')\n"
                                "own:flush()\n"
                                "kept = own\n";
    const std::string ownText = "own\nstandard input: \n";
    struct Case {
        const char* redirection;
        const char* more;  // the rest of the script
        int status;
        std::string err;
        bool deals;  // the deals and the summary on standard output
    };
    // With standard input closed, the read must give an empty string; with standard output closed,
    // the run fails on its first write; with standard error closed, the script's write there must
    // not reach its own file.
    const Case cases[] = {
        {"<&-", "", 0, "", true},
        {">&-", "", 1, "Error while writing to standard output: Bad file descriptor\n", false},
        {"2>&-", "io.stderr:write('to standard error\\n')", 0, "", true},
    };
    for (const Case& c : cases) {
        std::remove(own.c_str());
        const std::string s = script("own_file", opening + c.more);
        const Result r = dealer_testing::shufflonInShell("$SHUFFLON -j 2 -n 3 -f NESW " + quoted(s) + " " + c.redirection);
        EXPECT_EQ(r.status, c.status) << c.redirection << "\n" << r.err;
        EXPECT_EQ(r.err, c.err) << c.redirection;
        // The own file must hold only its own two lines, whichever descriptor was closed.
        EXPECT_EQ(dealer_testing::readFile(own), ownText) << c.redirection << ": the script's own file";
        if (c.deals) {
            // Three NESW deals and the summary.
            EXPECT_EQ(linesOf(r.out).size(), 4u) << c.redirection << "\n" << r.out;
            summaryDeals(r.out, 2);
        } else {
            EXPECT_EQ(r.out, "") << c.redirection;
        }
    }
    std::remove(own.c_str());
}

// A write to standard output that fails ends the run with status 1, from
// whichever function makes it, --help and --version too; the scripts' writes
// answer with the descriptor's own error, also once the first one failed and
// on every thread.
TEST(ShufflonProgram, AFailedWriteEndsTheRunWithStatusOne) {
    const std::string closed = "Error while writing to standard output: Bad file descriptor\n";
    const std::string full = "Error while writing to standard output: No space left on device\n";
    // Lua's file writes answer a failure with nil, the message and the errno value: EBADF is 9 and
    // ENOSPC is 28 on Linux.
    const std::string closedAnswer = "nil Bad file descriptor 9";
    const std::string fullAnswer = "nil No space left on device 28";
    // Writes each answer of standard output's writes to standard error, a
    // line each in one write, as the threads write side by side.
    const std::string show = "local function show(...) io.stderr:write(table.concat({tostring(select(1, ...)), "
                             "tostring(select(2, ...)), tostring(select(3, ...))}, ' ') .. '\\n') end\n";
    // With -n 0, the script's three writes are the only writes to standard output before the
    // summary; each must give the failure answer, including the writes made after the first one
    // failed.
    const std::string writes =
        script("writes", show + "show(io.write('a\\n')) show(io.stdout:write('b\\n')) show(io.write('c\\n'))");
    // Filters that accept no deal: only their failed write can end the run.
    const std::string filterWrites =
        script("filterwrites", show + "local calls = 0\nfunction filter() calls = calls + 1\n"
                                      "if calls <= 2 then show(io.write('x')) show(io.stdout:write('y')) end return false end");
    // print answers nothing, so only the final message is expected.
    const std::string filterPrints = script("filterprints", "function filter() print('x') return false end");
    struct Case {
        std::string command;
        std::string answer;  // each line of standard error before the message, if any
        std::string message;
    };
    // /dev/full fails every write with ENOSPC, and closing descriptor 1 gives EBADF.
    const Case cases[] = {
        {"$SHUFFLON --help >&-", "", closed},
        {"$SHUFFLON --help >/dev/full", "", full},
        {"$SHUFFLON --version >&-", "", closed},
        {"$SHUFFLON --version >/dev/full", "", full},
        {"$SHUFFLON -j 1 -n 0 " + quoted(writes) + " >&-", closedAnswer, closed},
        {"$SHUFFLON -j 1 -n 0 " + quoted(writes) + " >/dev/full", fullAnswer, full},
        {"$SHUFFLON -j 3 -n 1 " + quoted(filterWrites) + " >&-", closedAnswer, closed},
        {"$SHUFFLON -j 3 -n 1 " + quoted(filterWrites) + " >/dev/full", fullAnswer, full},
        {"$SHUFFLON -j 3 -n 1 " + quoted(filterPrints) + " >/dev/full", "", full},
    };
    // A run that goes on dealing has missed the failure.
    constexpr int hangSeconds = 30;
    for (const Case& c : cases) {
        const Result r = dealer_testing::shufflonInShell(c.command, hangSeconds);
        EXPECT_EQ(r.status, 1) << c.command;
        std::vector<std::string> lines = linesOf(r.err);
        if (lines.empty()) {
            ADD_FAILURE() << c.command << ": no message";
            continue;
        }
        // The message must be the last line of standard error.
        EXPECT_EQ(lines.back() + "\n", c.message) << c.command;
        lines.pop_back();
        // Answer lines must appear exactly when the case expects them, and each must equal the
        // expected answer.
        EXPECT_EQ(lines.empty(), c.answer.empty()) << c.command << ": " << lines.size() << " answers shown";
        const auto other = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l != c.answer; });
        if (other != lines.end()) ADD_FAILURE() << c.command << ": answered " << *other;
    }
}

TEST(ShufflonProgram, AFailingStatsKeepsTheDealsBeforeIt) {
    // n counts the stats calls; the fifth call raises an error.
    const std::string s = script("fifth", "n = 0\nfunction stats() n = n + 1\n"
                                          "if n == 5 then error('fifth deal', 0) end end");
    const Result r = shufflon(fixedDealArgs({"-j", "1", "-f", "NESW", s}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "fifth deal\n");
    // The fixed deal prints one NESW line per deal: four lines and no summary, so the fifth deal
    // is never printed.
    EXPECT_EQ(linesOf(r.out).size(), 4u) << r.out;
}

TEST(ShufflonProgram, ParserHandlesItsOwnOptions) {
    const Result version = shufflon({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("13.11.0"), std::string::npos) << version.out;

    const Result help = shufflon({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* text : {"Vandrell Tallyhand dealer", "--jobs", "--num", "--north", "--east", "--south",
                             "--west", "--format", "none|NESW|short|full|PBN", "Files with lua scripts.",
                             "<cards>", "<number of hands>", "--ignore_rest"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;

    // Each bad option must give a PARSE ERROR, status 1 and empty standard output.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-f", "pbn"}, {"-n"}, {"-j", "x"}, {"-n", "1.5"}, {"-N"}, {"-n", ""}, {"-j", ""},
          {"--num", ""}, {"--jobs", ""}, {"-n", "0x10"}, {"-j", " "}}) {
        const std::string name = args[0] + (args.size() > 1 ? " '" + args[1] + "'" : "");
        const Result r = shufflon(args);
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_NE(r.err.find("PARSE ERROR"), std::string::npos) << name << ": " << r.err;
        EXPECT_EQ(r.out, "") << name;
    }
}

// A count given as text reads the same on the command line and in conf.
TEST(ShufflonProgram, CommandLineAndConfReadCountsByOneRule) {
    // -2 means the run exited with status 0 but had no summary line.
    constexpr int kRefused = -1;
    struct Case {
        const char* option;
        const char* key;
        const char* text;
        int value;  // deals printed or threads used; kRefused
    };
    // Spaces around the number, a plus sign, leading zeros and "-0" read as decimal; hex, an
    // exponent, a fraction, an inner space, an empty text, a negative number and numbers past the
    // int range are refused.
    const Case cases[] = {
        {"-n", "num", "16", 16},          {"-n", "num", " 16 ", 16},       {"-n", "num", "+16", 16},
        {"-n", "num", "016", 16},         {"-n", "num", "0x10", kRefused}, {"-n", "num", "", kRefused},
        {"-n", "num", "1e1", kRefused},   {"-n", "num", "16.0", kRefused}, {"-n", "num", "1 6", kRefused},
        {"-n", "num", "-0", 0},           {"-n", "num", "-1", kRefused},   {"-n", "num", "99999999999", kRefused},
        {"-j", "jobs", "3", 3},           {"-j", "jobs", " 3", 3},         {"-j", "jobs", "0x3", kRefused},
        {"-j", "jobs", "", kRefused},     {"-j", "jobs", "3.0", kRefused},
    };
    // What a run printed: the deals, or the threads of its summary.
    const auto outcome = [](const Case& c, const Result& r) {
        if (r.status != 0) return kRefused;
        const std::vector<std::string> lines = linesOf(r.out);
        std::smatch m;
        if (lines.empty() || !std::regex_match(lines.back(), m, kSummary)) return -2;
        // For num the value is the count of NESW lines above the summary; for jobs it is the
        // thread count that the summary names.
        return c.key == std::string("num") ? static_cast<int>(lines.size()) - 1 : std::stoi(m[2]);
    };
    for (const Case& c : cases) {
        // num cases print on one thread, one line per deal; jobs cases deal nothing and print no
        // deals.
        const std::vector<std::string> fixed =
            c.key == std::string("num") ? std::vector<std::string>{"-j", "1", "-f", "NESW"}
                                        : std::vector<std::string>{"-n", "0", "-f", "none"};
        std::vector<std::string> commandLine = fixed;
        commandLine.insert(commandLine.end(), {c.option, c.text});
        std::vector<std::string> conf = fixed;
        // The [[...]] long string passes the text to conf unchanged, as a string and not as a
        // number.
        conf.push_back(script("count", std::string("conf = {") + c.key + " = [[" + c.text + "]]}"));
        const std::string name = std::string(c.option) + " '" + c.text + "'";
        const Result fromCommandLine = shufflon(commandLine);
        EXPECT_EQ(outcome(c, fromCommandLine), c.value) << name << " on the command line\n" << fromCommandLine.err;
        const Result fromConf = shufflon(conf);
        EXPECT_EQ(outcome(c, fromConf), c.value) << name << " in conf\n" << fromConf.err;
    }
}

TEST(ShufflonProgram, SpeaksPolish) {
    // LC_ALL is empty so that it does not override LANG.
    const std::string polish = "LANG=C.UTF-8 LANGUAGE=pl LC_ALL=";
    const Result r = shufflon(fixedDealArgs({"-j", "2", "-n", "1", "-f", "none"}), polish);
    EXPECT_EQ(r.status, 0) << r.err;
    // Two threads take the plural "wątki"; the five below take "wątków".
    EXPECT_TRUE(std::regex_match(r.out, std::regex(R"(Liczba rozdanych rąk: \d+\. Zużyty czas procesora \[s\]: )"
                                                   R"(\d+\.\d\d \(x2 wątki\)\.\n)")))
        << r.out;

    const Result five = shufflon({"-j", "5", "-n", "0"}, polish);
    EXPECT_NE(five.out.find("(x5 wątków)."), std::string::npos) << five.out;

    const Result conf = shufflon({script("plconf", "conf = {num = -1}")}, polish);
    EXPECT_EQ(conf.status, 1);
    EXPECT_EQ(conf.err, "Błąd w konfiguracji: \"num\" nie może być ujemne.\n");

    const Result help = shufflon({"--help"}, polish);
    EXPECT_NE(help.out.find("Pliki ze skryptami lua."), std::string::npos) << help.out;
}

// The catalogues beside the program are found however it is started.
TEST(ShufflonProgram, SpeaksPolishThroughPathAndLink) {
    const std::string link = scratchPath("shufflon_link");
    std::remove(link.c_str());
    const std::string program = programPath();
    ASSERT_EQ(symlink(program.c_str(), link.c_str()), 0);
    // The directory that holds the program, used for the PATH start and the ./ start.
    const std::string binDir = program.substr(0, program.rfind('/'));
    const std::string polish = "env LANG=C.UTF-8 LANGUAGE=pl LC_ALL= ";
    // The program is started three ways: through a symbolic link, found by a PATH search, and by a
    // relative path from its own directory.
    const std::string starts[] = {polish + quoted(link),
                                  polish + "PATH=" + quoted(binDir) + ":/usr/bin:/bin shufflon",
                                  "cd " + quoted(binDir) + " && " + polish + "./shufflon"};
    for (const std::string& start : starts) {
        const Result r = dealer_testing::shufflonInShell(start + " -j 5 -n 0");
        EXPECT_EQ(r.status, 0) << start << ": " << r.err;
        EXPECT_NE(r.out.find("(x5 wątków)."), std::string::npos) << start << ": " << r.out;
    }
    std::remove(link.c_str());
}

TEST(ShufflonProgram, EveryWorkerRunsTheScriptThatWasGiven) {
    // The filter accepts only deals where North has at least 20 high-card points.
    const std::string filter = "function filter() return N:hcp() >= 20 end\n";
    const std::string file = dealer_testing::quoted(script("strong", filter));
    const std::string rewriting = script("rewriting", "");
    // When run, this script overwrites its file with a filter that accepts every deal and then
    // defines the strong filter; a worker that read the file again would get the filter that
    // accepts every deal and print weak deals.
    std::ofstream(rewriting) << "local f = assert(io.open('" << rewriting << "', 'w'))\n"
                             << "f:write('function filter() return true end') f:close()\n" << filter;
    const std::string fifo = dealer_testing::quoted(dealer_testing::scratchPath("script.fifo"));
    const std::string run = "$SHUFFLON -j 4 -n 12 -f NESW ";
    struct Case {
        const char* name;
        std::string shell;
    };
    // A pipe, a process substitution and a FIFO can each be read only once; the last case changes
    // its file on its first run.
    const Case cases[] = {
        {"pipe", "cat " + file + " | " + run + "/dev/stdin"},
        {"process substitution", run + "<(cat " + file + ")"},
        {"fifo", "rm -f " + fifo + " && mkfifo " + fifo + " || exit 99\n{ timeout 60 cat " + file + " >" + fifo +
                     " & }\n" + run + fifo + "\nstatus=$?\nrm -f " + fifo + "\nexit $status"},
        {"file that rewrites itself", run + dealer_testing::quoted(rewriting)},
    };
    for (const Case& c : cases) {
        // Reading a FIFO a second time waits for a writer that never comes.
        const Result r = dealer_testing::shufflonInShell(c.shell, 30);
        EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
        const std::vector<std::string> lines = linesOf(r.out);
        // 12 NESW deals and the summary.
        if (lines.size() != 13u) {
            ADD_FAILURE() << c.name << ": " << lines.size() << " lines\n" << r.out;
            continue;
        }
        for (size_t i = 0; i < 12; ++i)
            EXPECT_GE(testing_support::highCardPoints(lines[i].substr(0, lines[i].find(' '))), 20) << c.name << ": " << lines[i];
        summaryDeals(r.out, 4);
    }
}

}  // namespace
