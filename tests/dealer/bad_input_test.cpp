// Bad input of every kind given to the built program: each run ends with a
// clear message and status 1, without a crash, a hang or a sanitizer report,
// and without losing the deals accepted before the failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "dealer/script_sources.h"
#include "dealer/shufflon_run.h"
#include "test_scale.h"

namespace {

using dealer_testing::linesOf;
using dealer_testing::Result;
using dealer_testing::script;
using dealer_testing::shufflon;

// One run of the program: its arguments, text that standard error must contain, and where standard
// output goes.
struct Case {
    std::vector<std::string> args;
    std::string message;          // must appear in standard error
    std::string stdoutTarget = "";  // empty: a scratch file
};

// A clean failure is status 1 with the expected message, none of the sanitizer, runtime, panic or
// terminate reports, no Number of hands dealt summary on standard output, and no raw zero byte in
// the message.
void expectCleanFailure(const Case& c, const std::string& name) {
    // kUntranslated is passed where the Polish test passes its locale settings, so the English
    // messages below match.
    const Result r = shufflon(c.args, dealer_testing::kUntranslated, c.stdoutTarget);
    EXPECT_EQ(r.status, 1) << name << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << name << "\nwanted: " << c.message << "\ngot: " << r.err;
    for (const char* report : {"Sanitizer", "runtime error", "PANIC", "terminate called"})
        EXPECT_EQ(r.err.find(report), std::string::npos) << name << ": " << r.err;
    EXPECT_EQ(r.out.find("Number of hands dealt"), std::string::npos) << name;
    EXPECT_EQ(r.err.find('\0'), std::string::npos) << name << ": a zero byte in the message";
}

// A script run with the given arguments in front of it.
Case scriptCase(const std::string& name, const std::string& text, const std::string& message,
                std::vector<std::string> args = {"-j", "2", "-n", "5", "-f", "NESW"}) {
    // The script's path goes last, so c.args.back() names the case in failure reports.
    args.push_back(script(name, text));
    return {args, message};
}

// Each script tampers with the interpreter state the program depends on, such as globals, conf,
// the registry, metatables, upvalues, the hand variables, binary chunks, the locale and memory,
// and the run must still end cleanly with the script's or the program's message.
TEST(BadInput, ScriptsThatSabotageTheirState) {
    const Case cases[] = {
        scriptCase("newindex", "setmetatable(_G, {__newindex = function(t, k) error('no new global ' .. k) end})",
                   "no new global N"),
        scriptCase("index", "setmetatable(_G, {__index = function(t, k) error('no global ' .. k, 0) end})",
                   "no global "),
        scriptCase("confindex", "conf = setmetatable({}, {__index = function(t, k) error('conf ' .. k, 0) end})",
                   "conf N"),
        scriptCase("conffield", "conf = {N = setmetatable({}, {__tostring = function() error('x') end})}",
                   "Error in configuration: \"N\" has wrong type, string is required."),
        scriptCase("gc",
                   "setmetatable({}, {__gc = function() error('gc boom', 0) end})\n"
                   "function filter() local t = {} for i = 1, 1000 do t[i] = {} end return true end",
                   "gc boom", {"-j", "2", "-n", "100000", "-f", "none"}),
        scriptCase("registry", "function filter() debug.getregistry().C = 5; return C.new('A...') end",
                   "the registry is read-only"),
        scriptCase("filehandle", "debug.getregistry()['FILE*'] = 5; io.open('/dev/null')",
                   "the registry is read-only"),
        scriptCase("metatable", "function filter() debug.setmetatable(N, debug.getmetatable(io.stdout)) end",
                   "cannot change the metatable of a userdata"),
        scriptCase("upvalue", "debug.setupvalue(count, 1, 5)\nfunction stats() count('x', 1) error('ran', 0) end",
                   "ran"),
        scriptCase("hands", "function filter() N, E, S, W = nil; collectgarbage() error('dealt on', 0) end",
                   "dealt on"),
        scriptCase("binaryload", "assert(load(string.dump(function() end)))", "attempt to load a binary chunk"),
        scriptCase("loadfile",
                   "local name = '" + dealer_testing::scratchPath("chunk.luac") + "'\n"
                   "local f = assert(io.open(name, 'wb')) f:write(string.dump(function() end)) f:close()\n"
                   "assert(loadfile(name, 'b'))",
                   "attempt to load a binary chunk"),
        scriptCase("dofile",
                   "local name = '" + dealer_testing::scratchPath("chunk.luac") + "'\n"
                   "local f = assert(io.open(name, 'wb')) f:write(string.dump(function() end)) f:close()\n"
                   "dofile(name)",
                   "attempt to load a binary chunk"),
        scriptCase("locale", "assert(os.setlocale('C', 'numeric'), 'the locale stays') ",
                   "the locale stays"),
        scriptCase("memory", "x = string.rep(string.rep('x', 2^20), 2^14)", "not enough memory"),
        scriptCase("ctext", "function filter() return C.new(string.rep('A', 100)) end", "Error in \""),
        scriptCase("shape", "function filter() return C.shape(N, function() error('shaped', 0) end) end", "shaped"),
        scriptCase("write", "function stats() io.write({}) end", "bad argument #1 to 'write' (string expected, got table)"),
        scriptCase("methodwrite", "function stats() io.stdout.write({}, 'x') end",
                   "bad argument #1 to 'write' (FILE* expected, got table)"),
    };
    // c.args.back() is the script's path, which names the case.
    for (const Case& c : cases) expectCleanFailure(c, c.args.back());
}

TEST(BadInput, NumbersAtTheEdges) {
    const std::string player = "(name of player: N, E, S or W expected, got ";
    // -n takes 0 to 2^31 − 1, so -1 and 2147483648 get the range message while 2^64 + 1 fails
    // parsing; -j stops at 1024, and 2^31 is already a parse error. The -2147483648 case reaches
    // the script, whose error is the one seen; conf values out of range, NaN and -inf are refused
    // by name.
    const Case cases[] = {
        {{"-n", "-1"}, "error: Number of hands must be between 0 and 2147483647."},
        {{"-n", "2147483648"}, "error: Number of hands must be between 0 and 2147483647."},
        {{"-n", "18446744073709551617"}, "PARSE ERROR"},
        {{"-j", "1025"}, "error: Number of threads must not exceed 1024."},
        {{"-j", "2147483647"}, "error: Number of threads must not exceed 1024."},
        {{"-j", "2147483648"}, "PARSE ERROR"},
        {{"-j", "-2147483648", "-n", "1", "-f", "none", script("fails", "error('one thread', 0)")}, "one thread"},
        scriptCase("confjobs", "conf = {jobs = 5000}", "Number of threads must not exceed 1024."),
        scriptCase("confhugejobs", "conf = {jobs = 2^40}", "Error in configuration: \"jobs\" is out of range."),
        scriptCase("confnan", "conf = {num = 0/0}", "Error in configuration: \"num\" is out of range."),
        scriptCase("confinf", "conf = {num = -math.huge}", "Error in configuration: \"num\" is out of range."),
        scriptCase("cantakenan", "function filter() return cantake(0/0, 'N', 'NT') end",
                   "bad argument #1 to 'cantake' (number of tricks expected, got NaN)"),
        scriptCase("tricksnumber", "function filter() return tricks(2^63, 'NT') end", "bad argument #1 to 'tricks' " + player + "number)"),
        scriptCase("countnan", "function stats() count('x', 0/0, math.huge, -math.huge) error('counted', 0) end", "counted"),
        scriptCase("points", "function filter() C.points(N, 0/0, math.huge, 1e308, 1e308) error('summed', 0) end", "summed"),
    };
    // The name joins the first and last argument, enough to tell the cases apart.
    for (const Case& c : cases) expectCleanFailure(c, c.args.empty() ? "" : c.args[0] + " " + c.args.back());
}

TEST(BadInput, FilesAndOptions) {
    std::mt19937_64 random(1812);
    // The script writes string.dump of a function to a scratch file; run with -n 0 it must
    // succeed, and its bytes then become the valid precompiled chunk.
    const std::string dumped = script("dump", "local f = assert(io.open(arg0 or '" +
                                                  dealer_testing::scratchPath("valid.luac") +
                                                  "', 'wb')) f:write(string.dump(function() return 1 end)) f:close()");
    // A valid precompiled chunk, and corrupted copies of it.
    ASSERT_EQ(shufflon({"-n", "0", dumped}).status, 0);
    const std::string valid = dealer_testing::readFile(dealer_testing::scratchPath("valid.luac"));
    ASSERT_FALSE(valid.empty());
    // Each case names a faulty option, a missing or unreadable file, or an output that fails:
    // /dev/full fails every write, whether of deals, only the summary or a script's io.write, and
    // &- leaves standard output closed.
    std::vector<Case> cases = {
        {{"-x"}, "PARSE ERROR: Argument: -x"},
        {{"--nonsense", "file.lua"}, "PARSE ERROR: Argument: --nonsense"},
        {{"-j1"}, "PARSE ERROR: Argument: -j1"},
        {{"-N", "AKA..."}, "error: Error in \"AKA\" at position 3"},
        {{"--", "-x"}, "cannot open -x"},
        {{"/"}, "cannot read /"},
        // Read no further than Lua's parser: an endless file ends at its error.
        {{"/dev/zero"}, "/dev/zero:1: unexpected symbol"},
        {{script("valid", valid)}, "attempt to load a binary chunk (mode is 't')"},
        {{"-n", "20", "-f", "NESW"}, "Error while writing to standard output: No space left on device", "/dev/full"},
        {{"-n", "0"}, "Error while writing to standard output: No space left on device", "/dev/full"},
        {{"-n", "3", "-f", "none", script("iowrite", "function stats() io.write('x') end")},
         "Error while writing to standard output: No space left on device", "/dev/full"},
        {{"-j", "4", "-n", "50", "-f", "PBN"}, "Error while writing to standard output: Bad file descriptor", "&-"},
    };
    // Twenty corrupted copies, each with one to four random bytes replaced.
    for (int i = 0; i < 20; ++i) {
        std::string corrupt = valid;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < changes; ++k) corrupt[random() % corrupt.size()] = static_cast<char>(random());
        // The first byte is set back to the escape character that starts Lua's precompiled chunks,
        // so each copy must meet the text-only refusal rather than a parse error.
        corrupt[0] = '\x1b';
        cases.push_back({{script("corrupt", corrupt)}, "attempt to load a binary chunk (mode is 't')"});
    }
    for (const Case& c : cases) expectCleanFailure(c, c.args[0]);
}

TEST(BadInput, ZeroBytesInsideStrings) {
    // Lua strings keep their length: a zero byte is a character the readers
    // refuse, shown as \0, never the end of the text.
    const std::string zero = "unexpected character \"\\0\"";
    // A zero byte inside a Lua string is a character: the readers report it as \0 at its position
    // counted from 1, and a script's own error text is shown whole, with each zero byte written as
    // \0.
    const Case cases[] = {
        scriptCase("trickszero", "function filter() return tricks('N', 'S', 'S2\\0 garbage') end",
                   "Error in \"S2\\0\" at position 3: " + zero),
        scriptCase("cantakezero", "function filter() return cantake(7, 'N', 'NT', 'x\\0') end",
                   "Error in \"x\\0\" at position 2: " + zero),
        scriptCase("undozero", "function filter() return tricks('S', 'H', 'u\\0') end",
                   "Error in \"u\\0\" at position 2: " + zero),
        scriptCase("leadingzero", "function filter() return N:tricks('NT', '\\0') end",
                   "Error in \"\\0\" at position 1: " + zero),
        scriptCase("formatzero", "conf = {format = 'NESW\\0PBN'}", "\"NESW\\0PBN\" is not valid name of print format."),
        scriptCase("handzero", "conf = {N = 'AK\\0.QJ.T9.8765'}", "Error in \"AK\\0\" at position 3: " + zero),
        scriptCase("newzero", "function filter() return C.new('AKQ\\0J...') end",
                   "Error in \"AKQ\\0J\" at position 4: " + zero),
        scriptCase("countzero", "function stats() count('a\\0b', 1) end", "Error in \"a\\0b\" at position 2: " + zero),
        scriptCase("countlaterzero", "function stats() count('hcp', 1) count('\\0', 2) end",
                   "Error in \"\\0\" at position 1: " + zero),
        // A script's own message is shown whole, wherever it raises it.
        scriptCase("errorzero", "function filter() error('boom\\0hidden', 0) end", "boom\\0hidden"),
        scriptCase("statszero", "function stats() error('\\0\\0end', 0) end", "\\0\\0end"),
        scriptCase("loadzero", "error('at load\\0hidden', 0)", "\nat load\\0hidden"),
        scriptCase("confzero", "conf = function() error('conf\\0hidden', 0) end", "conf\\0hidden"),
    };
    for (const Case& c : cases) expectCleanFailure(c, c.args.back());
}

// "--" and then zero bytes up to size: one long comment, a sparse file.
std::string sparseComment(const std::string& name, std::size_t size) {
    // truncate extends the two-byte file with zero bytes up to size without writing them, giving a
    // file of exactly that length.
    const std::string path = script(name, "--");
    EXPECT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0) << path;
    return path;
}

// A source that never ends is refused once the limit is read, as a file one
// byte longer than the limit is; a file of exactly the limit still runs.
TEST(BadInput, ScriptsPastTheSizeLimit) {
    // The exact refusal text, naming the file and the limit kMaxScriptTextBytes.
    const auto refusal = [](const std::string& file) {
        return "Error while executing script from file \"" + file + "\":\nThe script is longer than " +
               std::to_string(kMaxScriptTextBytes) + " bytes.\n";
    };
    // A file of exactly the limit runs, with nothing on standard error.
    const std::string atLimit = sparseComment("at_limit", kMaxScriptTextBytes);
    const Result accepted = shufflon({"-n", "0", atLimit});
    EXPECT_EQ(accepted.status, 0) << accepted.err;
    EXPECT_EQ(accepted.err, "");
    std::remove(atLimit.c_str());

    const std::string past = sparseComment("past_limit", kMaxScriptTextBytes + 1);
    const Result refused = shufflon({"-n", "0", past});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, refusal(past));
    // With Polish chosen through LANGUAGE the refusal is translated; its text writes the limit as
    // 67108864, so the test expects kMaxScriptTextBytes to be 2^26.
    const Result polish = shufflon({"-n", "0", past}, "LANG=C.UTF-8 LANGUAGE=pl LC_ALL=");
    EXPECT_EQ(polish.status, 1);
    EXPECT_EQ(polish.err, "Błąd podczas wykonywania skryptu z pliku \"" + past +
                              "\":\nSkrypt jest dłuższy niż 67108864 bajty.\n");
    std::remove(past.c_str());

    // yes writes -- x lines into the pipe without end, so the run can only finish by stopping once
    // past the limit; the refusal names /dev/stdin and nothing reaches standard output.
    const Result endless = dealer_testing::shufflonInShell("yes -- '-- x' | $SHUFFLON -n 0 /dev/stdin");
    EXPECT_EQ(endless.status, 1);
    EXPECT_EQ(endless.err, refusal("/dev/stdin"));
    EXPECT_EQ(endless.out, "");
}

TEST(BadInput, DealsAcceptedBeforeAFailureArePrinted) {
    // On its third call stats makes every global lookup raise gone, so the next filter, which
    // reads the global undefined, fails.
    const std::string s = script("late", "n = 0\nfunction stats() n = n + 1\n"
                                         "if n == 3 then setmetatable(_G, {__index = function() error('gone', 0) end}) end end\n"
                                         "function filter() return undefined == nil end");
    // One thread keeps deals and stats in order, so exactly three deals are accepted before the
    // failure.
    const Result r = shufflon({"-j", "1", "-n", "10", "-f", "NESW", s});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "gone\n");
    // The three accepted deals must still be printed, one line each in the NESW format.
    EXPECT_EQ(linesOf(r.out).size(), 3u) << r.out;
}

}  // namespace
