/*
 * Drives the Lua card-set library through a LuaSession whose eval, as the expectations show,
 * returns an expression's results joined by spaces, or "error: " followed by the message. Before
 * each test the fixture defines two hands, N and S, and a table of 200 references to N. expectAll
 * checks each expression's text and that the Lua stack is empty afterwards. The cases cover
 * measuring a hand, one result per argument, set algebra by functions and operators, shape tests,
 * argument errors, refused forgeries, and the C++ calls pushCardSet, checkCardSet and
 * registerCardSetLibrary.
 */
#include "scripting/card_set_library.h"

#include <gtest/gtest.h>

#include <vector>

#include "lua_session.h"

namespace {

using testing_support::LuaSession;

struct Case {
    const char* expression;
    const char* expected;
};

class CardSetLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // N has 10 points (A, K, Q, J) and 3 controls. S has 16 points and 5 controls (two aces,
        // one king).
        ASSERT_EQ(lua.run(R"(
            N = C.new("AKQ.JT9.876.5432")
            S = C.new("A9876.Q2.AKQ.J54")
            many = {}
            for i = 1, 200 do many[i] = N end
        )"),
                  "");
    }

    void expectAll(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            EXPECT_EQ(lua.eval(c.expression), c.expected) << c.expression;
            // A value left behind by the library or by eval would show here as a nonzero top.
            EXPECT_EQ(lua_gettop(lua.state()), 0) << c.expression;
        }
    }

    LuaSession lua;
};

TEST_F(CardSetLibrary, MeasuresOneHand) {
    // shape lists spades, hearts, diamonds and clubs in that order, while pattern sorts the
    // lengths from the longest. C.S, C.H, C.D and C.C keep one suit.
    expectAll({
        {"#N", "13"},
        {"C.count(N)", "13"},
        {"C.hcp(N)", "10"},
        {"N:hcp()", "10"},
        {"C.miltons(N)", "10"},
        {"C.controls(N)", "3"},
        {"C.shape(N)", "3 3 3 4"},
        {"C.pattern(N)", "4 3 3 3"},
        {"C.spades(N), C.hearts(N), C.diamonds(N), C.clubs(N)", "3 3 3 4"},
        {"C.Scount(N), C.HCount(N), C.DCount(N), C.CCount(N)", "3 3 3 4"},
        {"C.shape(S)", "5 2 3 3"},
        {"C.pattern(S)", "5 3 3 2"},
        {"C.hcp(S), C.controls(S)", "16 5"},
        {"tostring(N)", "AKQ.JT9.876.5432"},
        {"tostring(C.S(N)), tostring(C.H(N))", "AKQ... .JT9.."},
        {"tostring(C.D(N)), tostring(C.C(N))", "..876. ...5432"},
        {"tostring(C.new('AKQ..JT9.5432'))", "AKQ..JT9.5432"},
        {"tostring(C.new('S AKQ H - D JT9 C 5432'))", "AKQ..JT9.5432"},
    });
}

TEST_F(CardSetLibrary, PerArgumentResults) {
    // Each function returns one result per argument and none for no arguments. The method call
    // keeps only the first complement, so the spades of -N are JT98765432. The 200-argument cases
    // need more results than the 20 stack slots a C function gets by default.
    expectAll({
        {"C.count()", ""},
        {"C.count(N, S)", "13 13"},
        {"C.cardsCount(N, C.S(S))", "13 5"},
        {"C.hcp(N, S, C.union())", "10 16 0"},
        {"C.spades(N, S)", "3 5"},
        {"C.balanced(N, S)", "true false"},
        {"C.balanced()", ""},
        {"tostring(C.complement(N, S):S())", "JT98765432..."},
        {"select('#', C.hcp(table.unpack(many)))", "200"},
        {"select('#', C.complement(table.unpack(many)))", "200"},
        {"select('#', C.S(table.unpack(many)))", "200"},
        {"select('#', C.semiBalanced(table.unpack(many)))", "200"},
        {"(select(200, C.D(table.unpack(many)))) == C.D(N)", "true"},
    });
    // A collector that runs at every allocation keeps shrinking the stack to
    // what is in use, so results pushed beyond the reserved room overflow it.
    ASSERT_EQ(lua.run(R"(
        cards = {}
        local ranks = "23456789TJQKA"
        for i = 0, 519 do
          local texts = {"", "", "", ""}
          texts[math.floor(i / 13) % 4 + 1] = ranks:sub(i % 13 + 1, i % 13 + 1)
          cards[i + 1] = C.new(table.concat(texts, "."))
        end
        function inThread(f, ...) return coroutine.wrap(f)(...) end
        function sum(...)
          local total = 0
          for i = 1, select("#", ...) do total = total + select(i, ...) end
          return total
        end
        collectgarbage("setpause", 0) collectgarbage("setstepmul", 1000)
    )"),
              "");
    // cards holds ten copies of each of the 52 single cards, and inThread runs f in a fresh
    // coroutine whose stack starts small. So the complements have an empty product, the spade
    // parts union to 13 cards, the points sum to 10 x 40 = 400 and the counts to 520. Ten rounds
    // give the eager collector many chances to shrink the stack.
    for (int round = 0; round < 10; ++round) {
        EXPECT_EQ(lua.eval("#C.product(inThread(C.complement, table.unpack(cards)))"), "0");
        EXPECT_EQ(lua.eval("#C.union(inThread(C.S, table.unpack(cards)))"), "13");
        EXPECT_EQ(lua.eval("sum(inThread(C.hcp, table.unpack(cards)))"), "400");
        EXPECT_EQ(lua.eval("sum(inThread(C.count, table.unpack(cards)))"), "520");
    }
}

TEST_F(CardSetLibrary, CombinesSets) {
    // With no arguments, union and xor give the empty set and product gives the full deck. N * S
    // is A...54 because the spades AKQ and A9876 share only the ace, and the clubs 5432 and J54
    // share the 5 and 4. <= tests subset and < tests proper subset.
    expectAll({
        {"tostring(C.union())", "..."},
        {"tostring(C.xor())", "..."},
        {"#C.product()", "52"},
        {"tostring(N + S)", "AKQ9876.QJT92.AKQ876.J5432"},
        {"tostring(C.union(N, S))", "AKQ9876.QJT92.AKQ876.J5432"},
        {"tostring(N * S)", "A...54"},
        {"tostring(C.product(N, S, C.product()))", "A...54"},
        {"tostring(N ^ S)", "KQ9876.QJT92.AKQ876.J32"},
        {"tostring(N - S)", "KQ.JT9.876.32"},
        {"tostring(-N)", "JT98765432.AKQ8765432.AKQJT95432.AKQJT9876"},
        {"-N == C.complement(N), -N == N", "true false"},
        {"C.xor(N, S, S) == N", "true"},
        {"N <= N, N < N, N * S < N, N < N * S, N >= N * S", "true false true false true"},
        {"N == C.new('AKQ.JT9.876.5432'), N ~= S", "true true"},
        {"getmetatable(N) == C", "true"},
    });
}

TEST_F(CardSetLibrary, AliasesShareOneFunction) {
    expectAll({
        {"C.count == C.cardsCount, C.hcp == C.miltons", "true true"},
        {"C.spades == C.Scount, C.hearts == C.HCount", "true true"},
        {"C.diamonds == C.DCount, C.clubs == C.CCount", "true true"},
        {"C.union == getmetatable(N), C.hcp == C.controls", "false false"},
    });
    // Counts every key of C with lua_next, popping each value but keeping the key for the next
    // step. C is also the metatable, so its metamethods count too.
    int entries = 0;
    lua_getglobal(lua.state(), "C");
    lua_pushnil(lua.state());
    while (lua_next(lua.state(), -2)) {
        ++entries;
        lua_pop(lua.state(), 1);
    }
    // Drops the table C pushed by lua_getglobal.
    lua_settop(lua.state(), 0);
    EXPECT_EQ(entries, 29);
}

TEST_F(CardSetLibrary, BalanceTests) {
    // balanced accepts five clubs but not five hearts. semiBalanced adds 6-3-2-2 and 5-4-2-2 but
    // refuses six spades or a singleton. nt needs balanced shape and points in range:
    // AKQ2.K32.QJ2.432 has 15 and AKQ2.KQJ.QJ2.432 has 18. hcp_in_range ignores shape, fails on a
    // NaN bound and reads numeric strings.
    expectAll({
        {"C.balanced(C.new('AKQ2.K32.QJ2.432'))", "true"},    // 4-3-3-3
        {"C.balanced(C.new('AK32.Q432.K32.32'))", "true"},    // 4-4-3-2
        {"C.balanced(C.new('K32.Q32.K2.AQ432'))", "true"},    // 5-3-3-2, five clubs
        {"C.balanced(C.new('Q2.K2.AKJ32.Q432'))", "false"},   // 5-4-2-2, five diamonds
        {"C.balanced(C.new('K32.AQ432.K2.Q32'))", "false"},   // 5-3-3-2, five hearts
        {"C.balanced(C.new('32.K32.Q2.AKQ432'))", "false"},   // 6-3-2-2
        {"C.semiBalanced(C.new('32.K32.Q2.AKQ432'))", "true"},
        {"C.semiBalanced(C.new('K32.AQ432.K2.Q32'))", "true"},
        {"C.semiBalanced(C.new('Q2.K2.AKJ32.Q432'))", "true"},
        {"C.semiBalanced(C.new('AQ5432.K2.K2.Q32'))", "false"},  // six spades
        {"C.semiBalanced(C.new('AQ543.KJ432.K2.2'))", "false"},  // singleton
        {"C.nt(C.new('AKQ2.K32.QJ2.432'), 15, 17)", "true"},
        {"C.nt(C.new('AKQ2.KQJ.QJ2.432'), 15, 17)", "false"},  // 18 points
        {"C.nt(C.new('AKQ2.KQJ.QJ2.432'), 18, 18)", "true"},
        {"C.nt(C.new('32.K32.AQ.AKQ432'), 18, 18)", "false"},  // 18 points, 6-3-2-2
        {"C.hcp_in_range(C.new('32.K32.AQ.AKQ432'), 18, 18)", "true"},
        {"C.hcp_in_range(N, 10, 10), C.hcp_in_range(N, 11, 40)", "true false"},
        {"C.hcp_in_range(N, 0/0, 40), C.hcp_in_range(N, 0, 0/0)", "false false"},
        {"C.hcp_in_range(N, '9', '10.5')", "true"},
    });
    // The 64-bit form has 16 bits per suit, with spades in the top lane and clubs in the bottom
    // one, as HostInterface shows: 0x000e is three spades and 0x000f four clubs.
    EXPECT_TRUE(isBalanced(0x000e00070007000fULL));   // 3-3-3-4
    EXPECT_FALSE(isBalanced(0x0003001f0003000fULL));  // 2-5-2-4
    EXPECT_TRUE(isSemiBalanced(0x0003001f0003000fULL));
    EXPECT_FALSE(isSemiBalanced(0));
}

TEST_F(CardSetLibrary, PointsWalksTheRanks) {
    ASSERT_EQ(lua.run("A4 = C.new('A.A.A.A') zeros = {} for i = 1, 16 do zeros[i] = 0 end"), "");
    // The weights run from the ace down: 4, 3, 2, 1 gives the hcp, 0.5 and 0.25 score N's spade
    // ace and king as 0.75, and the string weight '2' scores the four aces as 8. Weights 14 to 16
    // score nothing, even on four aces.
    expectAll({
        {"C.points(N, 4, 3, 2, 1) == C.hcp(N), C.points(S, 4, 3, 2, 1)", "true 16"},
        {"C.points(N)", "0"},
        {"C.points(N, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1)", "1"},  // the club deuce
        {"C.points(N, 0.5, 0.25)", "0.75"},
        {"C.points(A4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1)", "0"},
        {"C.points(A4, table.unpack(zeros)), C.points(A4, 0, table.unpack(zeros))", "0 0"},
        // The 17th weight meets the aces of clubs, diamonds and hearts.
        {"C.points(A4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1)", "3"},
        {"C.points(A4, '2')", "8"},
    });
}

TEST_F(CardSetLibrary, ShapeAndPatternCallTheirFunction) {
    // A second argument is called with the four numbers and its results are returned as they are,
    // whether none, several or an error. It cannot yield, and a third argument is refused.
    expectAll({
        {"C.shape(N, function(s, h, d, c) return s .. h .. d .. c end)", "3334"},
        {"C.pattern(S, function(...) return ... end)", "5 3 3 2"},
        {"C.pattern(N, math.max)", "4"},
        {"C.shape(N, function() end)", ""},
        {"N:shape(function(s) return s, 'x', s end)", "3 x 3"},
        {"C.shape(N, function() error('boom', 0) end)", "error: boom"},
        {"C.shape(N, 3)", "error: attempt to call a number value"},
        {"coroutine.wrap(function() return C.shape(N, coroutine.yield) end)()",
         "error: case:1: attempt to yield across a C-call boundary"},
        {"C.shape(N, print, 3)",
         "error: case:1: too many arguments for `shape' function, expected 1 or 2, but got 3"},
        {"C.pattern(1, 2, 3, 4)",
         "error: case:1: too many arguments for `pattern' function, expected 1 or 2, but got 4"},
    });
}

TEST_F(CardSetLibrary, ArgumentErrors) {
    // The first bad argument is reported. nt checks its bounds from the last back before the set,
    // while points checks the set before its weights. Operators report under their metamethod
    // names, and C.new parses a number as its text.
    expectAll({
        {"C.hcp(5)", "error: case:1: bad argument #1 to 'hcp' (C expected, got number)"},
        {"C.hcp()", ""},
        {"C.count(N, S, 'x', {})", "error: case:1: bad argument #3 to 'count' (C expected, got string)"},
        {"C.union(N, nil, 5)", "error: case:1: bad argument #2 to 'union' (C expected, got nil)"},
        {"C.product({})", "error: case:1: bad argument #1 to 'product' (C expected, got table)"},
        {"C.shape()", "error: case:1: bad argument #1 to 'shape' (C expected, got no value)"},
        {"C.pattern(io.stdout)", "error: case:1: bad argument #1 to 'pattern' (C expected, got userdata)"},
        {"C.points(N, 4, 'x')", "error: case:1: bad argument #3 to 'points' (number expected, got string)"},
        {"C.points(true, 'x')", "error: case:1: bad argument #1 to 'points' (C expected, got boolean)"},
        {"C.nt(5, 'x', nil)", "error: case:1: bad argument #3 to 'nt' (number expected, got nil)"},
        {"C.nt(5, 'x', 1)", "error: case:1: bad argument #2 to 'nt' (number expected, got string)"},
        {"C.hcp_in_range(5, 1, 2)", "error: case:1: bad argument #1 to 'hcp_in_range' (C expected, got number)"},
        {"C.new()", "error: case:1: bad argument #1 to 'new' (string expected, got no value)"},
        {"C.new({})", "error: case:1: bad argument #1 to 'new' (string expected, got table)"},
        {"N + 5", "error: case:1: bad argument #2 to '__add' (C expected, got number)"},
        {"5 * N", "error: case:1: bad argument #1 to '__mul' (C expected, got number)"},
        {"N - 'x'", "error: case:1: bad argument #2 to '__sub' (C expected, got string)"},
        {"N < 1", "error: case:1: bad argument #2 to '__lt' (C expected, got number)"},
        {"C.balanced(N, 1)", "error: case:1: bad argument #2 to 'balanced' (C expected, got number)"},
    });
}

TEST_F(CardSetLibrary, NewReportsTheParserMessage) {
    // Parser errors come through without a chunk prefix. As shown, '10' reads as a ten, lower case
    // is accepted, and '-' and '=xyz' each give an empty suit.
    expectAll({
        {"C.new('AKQ.JTX.876.5432')", "error: Error in \"JTX\" at position 3: unexpected character \"X\""},
        {"C.new('KK...')", "error: Error in \"KK\" at position 2: card \"K\" is already in use (in other hand or earlier in this hand)"},
        {"C.new('')", "error: Error: Unexpected end."},
        {"tostring(C.new('A10.at.-.=xyz'))", "AT.AT.."},
        {"C.new(123)", "error: Error in \"123\" at position 1: unexpected character \"1\""},
        {"C.new('AK\u00e9...')", "error: Error in \"AK\u00e9\" at position 3: unexpected character \"\u00e9\""},
    });
}

// Values given the card-set metatable through the debug library are still no
// card sets: reading them as one would touch memory they do not own.
TEST_F(CardSetLibrary, RefusesForgedCardSets) {
    // Each forgery carries the real metatable: a table, a light userdata (whose metatable is
    // shared by every light userdata), and a file handle, a full userdata of another kind.
    ASSERT_EQ(lua.run(R"(
        local mt = debug.getmetatable(N)
        forgedTable = setmetatable({}, mt)
        local up = 1
        local function f() return up end
        forgedLight = debug.upvalueid(f, 1)
        debug.setmetatable(forgedLight, mt)
        forgedFile = io.tmpfile()
        debug.setmetatable(forgedFile, mt)
    )"),
              "");
    // tostring reaches the check through __tostring with no function name, hence '?'.
    expectAll({
        {"C.hcp(forgedTable)", "error: case:1: bad argument #1 to 'hcp' (C expected, got table)"},
        {"C.hcp(forgedLight)", "error: case:1: bad argument #1 to 'hcp' (C expected, got userdata)"},
        {"C.count(N, forgedFile)", "error: case:1: bad argument #2 to 'count' (C expected, got userdata)"},
        {"C.shape(forgedLight)", "error: case:1: bad argument #1 to 'shape' (C expected, got userdata)"},
        {"C.points(forgedFile, 1)", "error: case:1: bad argument #1 to 'points' (C expected, got userdata)"},
        {"tostring(forgedFile)", "error: bad argument #1 to '?' (C expected, got userdata)"},
        {"C.nt(forgedTable, 0, 40)", "error: case:1: bad argument #1 to 'nt' (C expected, got table)"},
        {"-forgedLight", "error: case:1: bad argument #1 to '__unm' (C expected, got userdata)"},
        {"#forgedFile", "error: case:1: bad argument #1 to '__len' (C expected, got userdata)"},
    });
}

TEST_F(CardSetLibrary, HostInterface) {
    lua_State* L = lua.state();
    // pushCardSet leaves a zeroed set on top of the stack and returns its memory. The value
    // 0x1fff000000000001 then fills the spades and adds the club deuce, for 10 points.
    kestrin::CardSet* block = pushCardSet(L);
    EXPECT_EQ(*block, 0u);
    *block = 0x1fff000000000001ULL;
    // checkCardSet accepts relative and absolute indices alike and pops nothing.
    EXPECT_EQ(checkCardSet(L, -1), block);
    EXPECT_EQ(checkCardSet(L, 1), block);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_setglobal(L, "X");
    EXPECT_EQ(lua.eval("tostring(X), C.hcp(X)"), "AKQJT98765432...2 10");

    // An unnamed C function is given a number, so its error is raised inside lua_pcall and leaves
    // its message, named '?', on the stack.
    lua_pushcfunction(L, [](lua_State* state) {
        checkCardSet(state, 1);
        return 0;
    });
    lua_pushnumber(L, 1);
    ASSERT_NE(lua_pcall(L, 1, 0, 0), LUA_OK);
    EXPECT_STREQ(lua_tostring(L, -1), "bad argument #1 to '?' (C expected, got number)");
    lua_settop(L, 0);

    // Registering twice reuses the metatable: old sets stay card sets.
    registerCardSetLibrary(L);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(lua.eval("C.hcp(N), getmetatable(N) == C"), "10 true");
}

TEST(CardSetLibraryState, PushWithoutRegistration) {
    // In a bare state without the library, pushCardSet still gives a zeroed set, but with no
    // metatable.
    lua_State* L = luaL_newstate();
    kestrin::CardSet* block = pushCardSet(L);
    EXPECT_EQ(*block, 0u);
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_FALSE(lua_getmetatable(L, 1));
    lua_close(L);
}

}  // namespace
