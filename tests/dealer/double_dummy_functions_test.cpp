// The scripts' double-dummy questions, asked through the built program:
// argument rules and messages, the method form, play commands, and the
// answers against the public solver.
#include <dds/dll.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kestrin/card.h"
#include "kestrin/combinatorics.h"
#include "kestrin/hand_notation.h"
#include "kestrin/interactive_solver.h"
#include "test_scale.h"
#include "dealer/scratch_files.h"

using namespace kestrin;

namespace {

struct ScriptRun {
    // The exit code, or -1 when the process did not exit normally.
    int status;
    std::string out;
    std::string err;
};

std::string readAll(const std::string& path) {
    // Binary mode keeps the bytes, line endings included, exactly as written.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Wraps arg in single quotes for the shell. Each embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's turns into 'it'\''s'.
std::string shellQuoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// shufflon -j 1 -f none with the script text and further arguments.
ScriptRun runScript(const std::string& script, const std::vector<std::string>& args = {}, int deals = 1) {
    // One scratch base name serves for the script and both captured streams.
    const std::string base = dealer_testing::scratchPath("double_dummy_functions_test");
    std::ofstream(base + ".lua") << script;
    // KESTRIN_BINARY_DIR points at the built tree; without it, the program is looked for under the
    // current directory.
    const char* dir = std::getenv("KESTRIN_BINARY_DIR");
    // env sets LANG=C and clears LANGUAGE and LC_ALL, so the messages compared below do not depend
    // on the caller's locale. -j 1 runs one thread and -f none prints no deals, so stdout holds
    // only the script's prints and the summary.
    std::string command = "env LANGUAGE= LANG=C LC_ALL= " +
                          shellQuoted(std::string(dir ? dir : ".") + "/bin/shufflon") +
                          " -j 1 -f none -n " + std::to_string(deals);
    for (const std::string& a : args) command += " " + shellQuoted(a);
    // stdin comes from /dev/null so the program never waits for input.
    command += " " + shellQuoted(base + ".lua") + " >" + base + ".out 2>" + base + ".err </dev/null";
    const int raw = std::system(command.c_str());
    // std::system returns a wait status. Only a normal exit yields a code; a run ended by a signal
    // counts as -1.
    ScriptRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readAll(base + ".out"), readAll(base + ".err")};
    // The files are removed once read, so the next run starts without leftovers.
    for (const char* suffix : {".lua", ".out", ".err"}) std::remove((base + suffix).c_str());
    return run;
}

// The lines a script printed (the summary line dropped).
std::vector<std::string> printed(const ScriptRun& run) {
    std::vector<std::string> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Number of hands dealt:", 0) != 0) lines.push_back(line);
    return lines;
}

// Fixing all four seats makes the program deal exactly this deal every time.
std::vector<std::string> fixedHandArgs(const Hands& deal) {
    return {"-N", cardSetText(deal[North], false), "-E", cardSetText(deal[East], false),
            "-S", cardSetText(deal[South], false), "-W", cardSetText(deal[West], false)};
}

// Tricks by public solver: [strain][declarer], our strain numbers.
std::vector<std::vector<int>> publicTable(const Hands& deal) {
    // The library is held to one thread before the table is computed.
    SetMaxThreads(1);
    ddTableDeal table{};
    for (int h = 0; h < playerCount; ++h)
        for (int s = 0; s < suitCount; ++s)
            table.cards[h][3 - s] = static_cast<unsigned>(suitOf(deal[h], s)) << 2;
    ddTableResults results{};
    // CalcDDtable returns 1 when it succeeds.
    EXPECT_EQ(CalcDDtable(table, &results), 1);
    std::vector<std::vector<int>> out(strainCount, std::vector<int>(playerCount));
    for (int strain = 0; strain < strainCount; ++strain)
        for (int d = 0; d < playerCount; ++d)
            out[strain][d] = results.resTable[strain == NoTrump ? 4 : 3 - strain][d];
    return out;
}

// leader is the player on lead to the first trick: East when North declares, as the tests below
// use it. reset runs only after hands, leader and trump are set.
std::unique_ptr<InteractiveDDSolver> solverOn(const Hands& deal, int leader, int trump) {
    auto solver = std::make_unique<InteractiveDDSolver>();
    solver->hands.hands = deal;
    solver->hands.prepare();
    solver->leader = leader;
    solver->trump = trump;
    solver->reset();
    return solver;
}

// Builds a play command such as "SA": the suit letter, then the rank letter.
std::string cardCommand(int suit, std::uint16_t rank) {
    return std::string(1, suitChar(suit)) + rankChar(rank);
}

// One fixed deal for the command tests: East holds no spade ace.
// North AKQJ.T987.65.432, East T987.2.AKQJ.AKQJ, South 65.AKQ.T98.T9876,
// West 432.J6543.7432.5.
const std::vector<std::string> fixedDealArgs = {
    "-N", "AKQJ.T987.65.432", "-E", "T987.2.AKQJ.AKQJ", "-S", "65.AKQ.T98.T9876",
    "-W", "432.J6543.7432.5"};

}  // namespace

// Each bad call runs inside filter and must end the program with status 1. Its stderr must hold
// the usual "bad argument #n to 'name' (...)" text naming the type received. The player must be a
// single seat letter, so 'North' and '' fail. In the method form N:tricks, the strain becomes
// argument #1.
TEST(DoubleDummyFunctions, ArgumentErrors) {
    const std::string player = "(name of player: N, E, S or W expected, got ";
    const std::string trump =
        "(expected name of trump: \"NT\", \"S\", \"H\", \"D\" or \"C\" expected, got ";
    struct Case {
        const char* call;
        std::string message;
    };
    const Case cases[] = {
        {"tricks('North', 'NT')", "bad argument #1 to 'tricks' " + player + "string)"},
        {"tricks('', 'NT')", "bad argument #1 to 'tricks' " + player + "string)"},
        {"tricks('X', 'NT')", "bad argument #1 to 'tricks' " + player + "string)"},
        // The type as given, before the number is turned into a string.
        {"tricks(1, 'NT')", "bad argument #1 to 'tricks' " + player + "number)"},
        {"tricks({}, 'NT')", "bad argument #1 to 'tricks' " + player + "table)"},
        {"tricks(nil, 'NT')", "bad argument #1 to 'tricks' " + player + "nil)"},
        {"tricks(C.new('AKQ...'), 'NT')", "bad argument #1 to 'tricks' " + player + "userdata)"},
        {"tricks('N', 'X')", "bad argument #2 to 'tricks' " + trump + "string)"},
        {"tricks('N', 'NTX')", "bad argument #2 to 'tricks' " + trump + "string)"},
        {"tricks('N', 'SS')", "bad argument #2 to 'tricks' " + trump + "string)"},
        {"tricks('N', 'T')", "bad argument #2 to 'tricks' " + trump + "string)"},
        {"tricks('N', 4)", "bad argument #2 to 'tricks' " + trump + "number)"},
        {"tricks('N')", "bad argument #2 to 'tricks' " + trump + "no value)"},
        {"N:tricks('X')", "bad argument #1 to 'tricks' " + trump + "string)"},
        {"cantake('x', 'N', 'S')", "bad argument #1 to 'cantake' (number expected, got string)"},
        {"cantake(7, 'Q', 'S')", "bad argument #2 to 'cantake' " + player + "string)"},
        {"cantake(7, 'N', 'Z')", "bad argument #3 to 'cantake' " + trump + "string)"},
    };
    for (const Case& c : cases) {
        const ScriptRun run = runScript(std::string("function filter() return ") + c.call + " end");
        EXPECT_EQ(run.status, 1) << c.call;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.call << "\n" << run.err;
    }
}

// North declares in spades with East on lead, so the first card must be East's and the second
// South's. "SA" is not in East's hand, and "S3" is not in South's. Parse-error positions count
// from 1, so the X in "uaX" is at position 3.
TEST(DoubleDummyFunctions, CommandErrorsAreTheExceptionText) {
    struct Case {
        const char* commands;
        const char* message;
    };
    const Case cases[] = {
        {"SA", "Error in \"SA\": can't play chosen card"},  // East leads, has no spade ace
        {"S7 S3", "Error in \"S3\": can't play chosen card"},
        {"ZZ", "Error in \"ZZ\": unrecognized command"},
        {"uaX", "Error in \"uaX\" at position 3: unexpected character \"X\""},
        {"SAK", "Error in \"SAK\" at position 3: unexpected character \"K\""},
    };
    for (const Case& c : cases) {
        const ScriptRun run =
            runScript(std::string("function filter() return tricks('N', 'S', '") + c.commands + "') end",
                      fixedDealArgs);
        EXPECT_EQ(run.status, 1) << c.commands;
        // The Lua error value is exactly the text: no script position added.
        EXPECT_EQ(run.err, std::string(c.message) + "\n") << c.commands;
    }
}

// Lowercase letters, the seat values N and S, the method and C.tricks forms, 'N' for notrump, and
// nil or '' for no commands must all give the same number. Three deals with two prints each make
// six lines, each of equal values between 0 and 13.
TEST(DoubleDummyFunctions, EveryWayOfNamingPlayerAndStrainAgrees) {
    const ScriptRun run = runScript(
        "function filter()\n"
        "  print(tricks('N', 'NT'), tricks(N, 'nt'), tricks('n', 'N'), tricks('N', 'n'),\n"
        "        N:tricks('NT'), C.tricks(N, 'Nt'), tricks('N', 'NT', nil))\n"
        "  print(tricks('S', 's'), S:tricks('S'), tricks(S, 'S', ''))\n"
        "  return true\n"
        "end",
        {}, 3);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = printed(run);
    ASSERT_EQ(lines.size(), 6u);
    for (const std::string& line : lines) {
        std::istringstream in(line);
        int first = -1;
        in >> first;
        EXPECT_GE(first, 0) << line;
        EXPECT_LE(first, 13) << line;
        // print separates values with tabs, which >> skips like spaces.
        for (int value; in >> value;) EXPECT_EQ(value, first) << line;
    }
}

// The deal is fixed on the command line, so each run prints one line per strain in C, D, H, S, NT
// order, matching the strain numbers 0 to 4 that publicTable uses. The seed keeps the deals
// repeatable, and testing_support::scaled sets how many are tried.
TEST(DoubleDummyFunctions, TricksForEveryDeclarerAndStrainMatchPublicSolver) {
    std::mt19937_64 rng(61081);
    const int deals = testing_support::scaled(3);
    for (int d = 0; d < deals; ++d) {
        const Hands deal = randomDeal(rng);
        const ScriptRun run = runScript(
            "function filter()\n"
            "  for _, s in ipairs({'C', 'D', 'H', 'S', 'NT'}) do\n"
            "    print(tricks('N', s), tricks('E', s), tricks('S', s), tricks('W', s))\n"
            "  end\n"
            "  return true\n"
            "end",
            fixedHandArgs(deal));
        ASSERT_EQ(run.status, 0) << run.err;
        const auto expected = publicTable(deal);
        const std::vector<std::string> lines = printed(run);
        ASSERT_EQ(lines.size(), 5u) << run.out;
        for (int strain = 0; strain < strainCount; ++strain) {
            std::istringstream in(lines[strain]);
            for (int declarer = 0; declarer < playerCount; ++declarer) {
                int value = -1;
                in >> value;
                // On a mismatch the North, East and South hands are shown; West holds the
                // remaining cards.
                EXPECT_EQ(value, expected[strain][declarer])
                    << fixedHandArgs(deal)[1] << " " << fixedHandArgs(deal)[3] << " "
                    << fixedHandArgs(deal)[5] << " strain " << strain << " declarer " << declarer;
            }
        }
    }
}

// Solvers are set up afresh for every deal of one run: each deal's answers
// must be its own, whatever was asked about the deals before it.
TEST(DoubleDummyFunctions, EveryDealOfOneRunMatchesPublicSolver) {
    // Each deal prints its four hands and then five strain lines, so the output comes in groups of
    // six. The hands are parsed back so the library is asked about that very deal. At least two
    // deals are run, so a later deal follows questions already asked about an earlier one.
    const ScriptRun run = runScript(
        "function filter()\n"
        "  print(tostring(N), tostring(E), tostring(S), tostring(W))\n"
        "  for _, s in ipairs({'NT', 'S', 'C', 'H', 'D'}) do\n"
        "    print(tricks('N', s), tricks('E', s), tricks('S', s), tricks('W', s))\n"
        "  end\n"
        "  return true\n"
        "end",
        {}, std::max(2, testing_support::scaled(4)));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = printed(run);
    ASSERT_EQ(lines.size() % 6, 0u) << run.out;
    // Gives the strain number for each printed line, following the script's NT, S, C, H, D order.
    const int strainOrder[strainCount] = {NoTrump, Spades, Clubs, Hearts, Diamonds};
    for (std::size_t d = 0; d < lines.size(); d += 6) {
        std::istringstream handsIn(lines[d]);
        Hands deal{};
        for (int seat = 0; seat < playerCount; ++seat) {
            std::string text;
            handsIn >> text;
            parseCardSet(deal[seat], text.c_str(), 0, true, false);
        }
        const auto expected = publicTable(deal);
        for (int i = 0; i < strainCount; ++i) {
            std::istringstream in(lines[d + 1 + i]);
            for (int declarer = 0; declarer < playerCount; ++declarer) {
                int value = -1;
                in >> value;
                EXPECT_EQ(value, expected[strainOrder[i]][declarer])
                    << lines[d] << " strain " << strainOrder[i] << " declarer " << declarer;
            }
        }
    }
}

// For k from -1 to 14, cantake(k) must equal tricks >= k, covering targets below zero and above
// thirteen. A disagreement prints an extra line, which fails the check that every printed line is
// "done".
TEST(DoubleDummyFunctions, CantakeAgreesWithTricksForEveryCount) {
    const ScriptRun run = runScript(
        "function filter()\n"
        "  for _, p in ipairs({'N', 'E'}) do\n"
        "    for _, s in ipairs({'C', 'D', 'H', 'S', 'NT'}) do\n"
        "      local t = tricks(p, s)\n"
        "      for k = -1, 14 do\n"
        "        if cantake(k, p, s) ~= (t >= k) then\n"
        "          print('mismatch', p, s, k, t, N, E, S, W)\n"
        "        end\n"
        "      end\n"
        "    end\n"
        "  end\n"
        "  print('done')\n"
        "  return true\n"
        "end",
        {}, testing_support::scaled(3));
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& line : printed(run)) EXPECT_EQ(line, "done");
}

// For a whole trick count t, t >= 7.5 and t >= 8 agree, so the string '7.5' is checked to act as
// the number 7.5.
TEST(DoubleDummyFunctions, CantakeComparesTheTargetAsANumber) {
    // Huge targets are never converted to an integer first (2^63 wrapped to
    // the most negative one and answered true); a target need not be whole.
    const ScriptRun run = runScript(
        "function filter()\n"
        "  for _, p in ipairs({'N', 'E', 'S', 'W'}) do\n"
        "    local t = tricks(p, 'NT')\n"
        "    local cases = {math.huge, 2^63, 2^31, 1e300, 14, 13.5, -math.huge, -2^63, -1e300, -0.5,\n"
        "                   t + 0.5, t - 0.5, t + 1e-9}\n"
        "    for _, k in ipairs(cases) do\n"
        "      if cantake(k, p, 'NT') ~= (t >= k) then print('mismatch', p, k, t) end\n"
        "    end\n"
        "    if cantake('7.5', p, 'NT') ~= (t >= 8) then print('mismatch', p, '7.5', t) end\n"
        "  end\n"
        "  print('done')\n"
        "  return true\n"
        "end",
        {}, testing_support::scaled(3));
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& line : printed(run)) EXPECT_EQ(line, "done");
}

// With North declaring, the solver builds and values East's possible leads. Each lead is then
// given to tricks('N', ...) as a command, and the answer is expected to be handSize minus that
// move's value.
TEST(DoubleDummyFunctions, TricksAfterALeadIsTheValueOfThatLead) {
    std::mt19937_64 rng(2024);
    const Hands deal = randomDeal(rng);
    for (const int strain : {Spades, NoTrump}) {
        // North declares, East leads: each of East's groups valued here.
        auto solver = solverOn(deal, East, strain);
        RootMoveList list;
        CardSet playable = deal[East];
        const CardSet others = deal.allCards() & ~deal[East];
        // buildSuitMoves takes the strain as a template argument, so the runtime strain chooses
        // the instantiation.
        if (strain == Spades)
            solver->buildSuitMoves<Spades>(list, playable, others);
        else
            solver->buildSuitMoves<NoTrump>(list, playable, others);
        solver->valueMoves(list.begin(), list.end);

        std::string script = "function filter()\n";
        for (Move* m = list.begin(); m != list.end; ++m)
            script += "  print(tricks('N', '" + std::string(1, strainChar(strain)) + "', '" +
                      cardCommand(m->suit, m->card) + "'))\n";
        script += "  return true\nend";
        const ScriptRun run = runScript(script, fixedHandArgs(deal));
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> lines = printed(run);
        ASSERT_EQ(lines.size(), list.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(std::stoi(lines[i]), handSize - list.moves[i].value)
                << "lead " << cardCommand(list.moves[i].suit, list.moves[i].card) << " strain " << strain;
    }
}

TEST(DoubleDummyFunctions, CommandsPlayTakeBackAndFinishTheDeal) {
    std::mt19937_64 rng(99);
    const Hands deal = randomDeal(rng);
    // A whole deal of best play, North declaring in hearts.
    auto solver = solverOn(deal, East, Hearts);
    // best is North's trick count: handSize minus what solver->tricks() returns with East on lead.
    const int best = handSize - solver->tricks();
    std::string wholeDeal;
    std::string firstTrick;
    // The solver plays a best card for each of the packSize cards. The whole play is recorded as
    // commands, and so is its first trick, the first four cards.
    for (int i = 0; i < packSize; ++i) {
        const Move m = solver->bestMove();
        solver->playUnchecked(m.suit, m.card);
        wholeDeal += (i ? " " : "") + cardCommand(m.suit, m.card);
        if (i == 3) firstTrick = wholeDeal;
    }
    const ScriptRun run = runScript(
        "function filter()\n"
        "  print(tricks('N', 'H'))\n"
        "  print(tricks('N', 'H', '" + wholeDeal + "'))\n"
        "  print(tricks('N', 'H', '" + firstTrick + " ua'), tricks('S', 'H'))\n"
        "  print(tricks('N', 'H', '" + firstTrick + " ut u u'))\n"
        "  print(cantake(" + std::to_string(best) + ", 'N', 'H', '" + wholeDeal + "'))\n"
        "  print(cantake(" + std::to_string(best + 1) + ", 'N', 'H', '" + wholeDeal + "'))\n"
        "  print(cantake(0, 'N', 'H', '" + wholeDeal + "'), cantake(14, 'N', 'H'))\n"
        "  return true\n"
        "end",
        fixedHandArgs(deal));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = printed(run);
    ASSERT_EQ(lines.size(), 7u) << run.out;
    EXPECT_EQ(std::stoi(lines[0]), best);
    // After the full play, best must still come back, so tricks already played count toward the
    // total.
    EXPECT_EQ(std::stoi(lines[1]), best);  // every trick taken, none left
    // The hearts solver is taken back to the start and gets West on lead.
    EXPECT_EQ(lines[2], std::to_string(best) + "\t" + std::to_string(publicTable(deal)[Hearts][South]));
    // After the first trick and the commands that follow it, the answer is still best.
    EXPECT_EQ(std::stoi(lines[3]), best);
    // After the full play, cantake is true at best and false at best + 1. cantake(0) is true, and
    // 14 is beyond any deal.
    EXPECT_EQ(lines[4], "true");
    EXPECT_EQ(lines[5], "false");
    EXPECT_EQ(lines[6], "true\tfalse");
}

// The main chunk and conf run before any deal is made: tricks gives 0, cantake(0) true and
// cantake(1) false. filter on the first deal must then give the library's answers for that deal.
TEST(DoubleDummyFunctions, QuestionsBeforeTheFirstDealSeeNoCards) {
    std::mt19937_64 rng(5);
    const Hands deal = randomDeal(rng);
    const ScriptRun run = runScript(
        "print(tricks('N', 'NT'), cantake(0, 'N', 'NT'), cantake(1, 'N', 'NT'))\n"
        "conf = function()\n"
        "  print(tricks('S', 'NT'), cantake(1, 'S', 'NT'))\n"
        "  return {}\n"
        "end\n"
        "function filter()\n"
        "  print(tricks('N', 'NT'), tricks('S', 'NT'))\n"
        "  return true\n"
        "end",
        fixedHandArgs(deal));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = printed(run);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0], "0\ttrue\tfalse");
    EXPECT_EQ(lines[1], "0\tfalse");
    // The first deal is not answered by the solvers made before it.
    const auto expected = publicTable(deal);
    EXPECT_EQ(lines[2], std::to_string(expected[NoTrump][North]) + "\t" +
                            std::to_string(expected[NoTrump][South]));
}
