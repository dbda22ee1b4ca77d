// Random card sets against a plain reference, and random calls with random
// arguments that must answer or raise a Lua error, never crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "kestrin/hand_notation.h"
#include "lua_session.h"
#include "scripting/filter.h"
#include "test_scale.h"

namespace {

using kestrin::CardSet;
using testing_support::LuaSession;
using testing_support::scaled;

// Each suit takes 16 bits of the set, with its 13 ranks in the low bits, so suit 2 is bits 32 to
// 44.
int length(CardSet set, int suit) { return kestrin::bitCount((set >> (16 * suit)) & 0x1fff); }

// Counts the suits holding this rank index by reading the same bit in each 16-bit suit field.
int rankCount(CardSet set, int rankIndex) {
    int count = 0;
    for (int suit = 0; suit < 4; ++suit) count += (set >> (16 * suit + rankIndex)) & 1;
    return count;
}

// The reference point count weights rank indices 12 down to 9 by 4, 3, 2 and 1.
int hcp(CardSet set) {
    return 4 * rankCount(set, 12) + 3 * rankCount(set, 11) + 2 * rankCount(set, 10) +
           rankCount(set, 9);
}

// For a 13-card hand: 4-3-3-3, 4-4-3-2, or 5-3-3-2 with the five in a minor.
bool balancedHand(CardSet set) {
    // Lengths go from suit 3 down to suit 0, so lengths[2] and lengths[3] are suits 1 and 0, the
    // suits that may hold the five.
    std::vector<int> lengths{length(set, 3), length(set, 2), length(set, 1), length(set, 0)};
    std::vector<int> sorted = lengths;
    // Reverse iterators sort in descending order, so lengths 3, 5, 2, 3 become 5, 3, 3, 2.
    std::sort(sorted.rbegin(), sorted.rend());
    if (sorted == std::vector<int>{4, 3, 3, 3} || sorted == std::vector<int>{4, 4, 3, 2}) return true;
    return sorted == std::vector<int>{5, 3, 3, 2} && (lengths[2] == 5 || lengths[3] == 5);
}

CardSet randomHand(std::mt19937_64& random) {
    std::vector<int> cards(52);
    for (int i = 0; i < 52; ++i) cards[i] = i;
    std::shuffle(cards.begin(), cards.end(), random);
    CardSet hand = 0;
    // Shuffling all 52 card numbers and keeping the first 13 gives 13 distinct cards. Card c goes
    // to suit c / 13 and rank c % 13, so card 27 lands in suit 2, rank 1.
    for (int i = 0; i < 13; ++i) hand |= CardSet{1} << (16 * (cards[i] / 13) + cards[i] % 13);
    return hand;
}

std::string number(int value) { return std::to_string(value); }
std::string boolean(bool value) { return value ? "true" : "false"; }

TEST(LuaFuzz, RandomSetsMatchTheReference) {
    LuaSession lua;
    std::mt19937_64 random(20261215);
    for (int round = 0; round < scaled(400); ++round) {
        CardSet a = random() & kestrin::fullPack;
        // Masking keeps only real card bits. Two draws and-ed give each bit a chance of one
        // quarter, so B is sparser than A, and subset and difference cases see both outcomes.
        CardSet b = random() & random() & kestrin::fullPack;
        CardSet h = randomHand(random);
        lua.setCardSet("A", a);
        lua.setCardSet("B", b);
        lua.setCardSet("H", h);
        // Each case pairs a Lua expression with the text eval should return, several results
        // separated by spaces. The expected side is computed by the C++ reference functions above.
        const std::pair<std::string, std::string> cases[] = {
            {"#A, C.count(B)", number(kestrin::bitCount(a)) + " " + number(kestrin::bitCount(b))},
            {"C.hcp(A, B)", number(hcp(a)) + " " + number(hcp(b))},
            {"C.controls(A)", number(2 * rankCount(a, 12) + rankCount(a, 11))},
            {"C.shape(A)", number(length(a, 3)) + " " + number(length(a, 2)) + " " +
                               number(length(a, 1)) + " " + number(length(a, 0))},
            {"tostring(A)", kestrin::cardSetText(a, false)},
            {"C.new(tostring(B)) == B", "true"},
            {"tostring(A + B), tostring(A * B)",
             kestrin::cardSetText(a | b, false) + " " + kestrin::cardSetText(a & b, false)},
            {"tostring(A ^ B), tostring(A - B)",
             kestrin::cardSetText(a ^ b, false) + " " + kestrin::cardSetText(a & ~b, false)},
            {"-A == C.product(C.complement(A)), #(-A) + #A", "true 52"},
            {"A * B <= A, A <= A + B, A < B", "true true " + boolean((a & ~b) == 0 && a != b)},
            {"C.balanced(H), C.nt(H, 12, 14)",
             boolean(balancedHand(h)) + " " +
                 boolean(balancedHand(h) && hcp(h) >= 12 && hcp(h) <= 14)},
            {"C.points(H, 4, 3, 2, 1) == C.hcp(H), C.hcp_in_range(H, 10, 12)",
             "true " + boolean(hcp(h) >= 10 && hcp(h) <= 12)},
            {"select(2, C.pattern(H)) <= select(1, C.pattern(H))", "true"},
        };
        for (const auto& [expression, expected] : cases)
            ASSERT_EQ(lua.eval(expression), expected)
                << expression << " with A=" << a << " B=" << b << " H=" << h;
        // Each round must leave the Lua stack empty.
        ASSERT_EQ(lua_gettop(lua.state()), 0);
    }
}

const char* const functions[] = {
    "C.new",      "C.count",    "C.cardsCount", "C.spades",       "C.hearts",  "C.diamonds",
    "C.clubs",    "C.Scount",   "C.HCount",     "C.DCount",       "C.CCount",  "C.hcp",
    "C.miltons",  "C.controls", "C.S",          "C.H",            "C.D",       "C.C",
    "C.union",    "C.product",  "C.xor",        "C.complement",   "C.points",  "C.shape",
    "C.pattern",  "C.balanced", "C.semiBalanced", "C.hcp_in_range", "C.nt",    "mt.__tostring",
    "mt.__add",   "mt.__mul",   "mt.__pow",     "mt.__sub",       "mt.__unm",  "mt.__eq",
    "mt.__lt",    "mt.__le",    "mt.__len",     "tostring",
};

// N appears twice so it is drawn more often. forged and light carry the card-set metatable without
// being card sets.
const char* const values[] = {
    "N", "N", "S", "C.new('-.-.-.-')", "C.product()", "5", "0/0", "-1e308", "'AKQ.JT9.876.5432'",
    "'12'", "''", "nil", "true", "{}", "type", "math.max", "io.stdout", "forged", "light",
    "coroutine.create(print)", "function(...) return ... end", "function() error({}) end",
};

TEST(LuaFuzz, RandomCallsNeverCrash) {
    LuaSession lua;
    // debug.setmetatable on a light userdata sets the metatable for that whole type, so light
    // passes a metatable check that a real card set would.
    ASSERT_EQ(lua.run(R"(
        N = C.new("AKQ.JT9.876.5432")
        S = C.new("A9876.Q2.AKQ.J54")
        mt = debug.getmetatable(N)
        forged = setmetatable({}, mt)
        local up
        light = debug.upvalueid(function() return up end, 1)
        debug.setmetatable(light, mt)
    )"),
              "");
    std::mt19937_64 random(7);
    const int functionCount = sizeof functions / sizeof *functions;
    const int valueCount = sizeof values / sizeof *values;
    for (int round = 0; round < scaled(20000); ++round) {
        std::string call = functions[random() % functionCount];
        call += "(";
        // Zero to four arguments, each drawn on its own from values.
        int arguments = static_cast<int>(random() % 5);
        for (int i = 0; i < arguments; ++i) {
            if (i) call += ", ";
            call += values[random() % valueCount];
        }
        call += ")";
        std::string answer = lua.eval(call);
        // A call may answer or raise an error. Only an answer starting with compile: fails, since
        // each generated call should parse.
        ASSERT_EQ(answer.rfind("compile:", 0), std::string::npos) << call;
        ASSERT_EQ(lua_gettop(lua.state()), 0) << call;
    }
    // After all the random calls, N and S must still hold their cards: 10 points and 13 cards.
    EXPECT_EQ(lua.eval("C.hcp(N), #S"), "10 13");
}

TEST(LuaFuzz, RandomTextsForNew) {
    LuaSession lua;
    std::mt19937_64 random(11);
    // Every fourth round uses arbitrary bytes, and the rest draw from card-notation characters.
    const std::string alphabet = "AKQJT98765432akqjt10x-=. \n\t.";
    for (int round = 0; round < scaled(5000); ++round) {
        std::string text;
        int size = static_cast<int>(random() % 24);
        for (int i = 0; i < size; ++i)
            text += round % 4 == 0 ? static_cast<char>(random() % 256)
                                   : alphabet[random() % alphabet.size()];
        lua_getglobal(lua.state(), "C");
        lua_getfield(lua.state(), -1, "new");
        lua_pushlstring(lua.state(), text.data(), text.size());
        // C.new is called through lua_pcall so that a raised error stays on the stack as the
        // message to compare.
        int status = lua_pcall(lua.state(), 1, 1, 0);
        CardSet parsed = 0;
        bool parses = true;
        std::string message;
        try {
            // The parser is the reference here: C.new must succeed exactly when it does, with the
            // same set or the same message.
            kestrin::parseCardSet(parsed, text, kestrin::emptySet, true, false);
        } catch (const std::exception& error) {
            parses = false;
            message = error.what();
        }
        ASSERT_EQ(status == LUA_OK, parses) << text;
        if (parses)
            ASSERT_EQ(*checkCardSet(lua.state(), -1), parsed) << text;
        else
            ASSERT_EQ(lua_tostring(lua.state(), -1), message) << text;
        lua_settop(lua.state(), 0);
    }
}

// Fragments that need not form valid code. Up to three are joined, so bodies fail to compile,
// raise, replace filter, C or N, or return odd values.
const char* const bodyParts[] = {
    "return true",   "return 0.5",       "return '2'",        "error('x')",     "error(nil)",
    "return N:hcp()", "return C.hcp(5)", "filter = nil",      "return",         "(",
    "end",           "local t = {} ",    "return t.x.y",      "return #N + #E", "C = nil",
    "return C.shape(S, function(...) return ... end)",        "N = 3 ",         "\n",
};

TEST(LuaFuzz, RandomFilterBodies) {
    std::mt19937_64 random(3);
    const int partCount = sizeof bodyParts / sizeof *bodyParts;
    const kestrin::Hands deal{{0x1c0003800070000fULL, 0x0200000000000000ULL, 0x0000180010001000ULL,
                               0x0100040000000000ULL}};
    for (int round = 0; round < scaled(300); ++round) {
        std::string body;
        int parts = static_cast<int>(random() % 4);
        for (int i = 0; i < parts; ++i) body += std::string(bodyParts[random() % partCount]) + " ";
        lua_State* L = luaL_newstate();
        try {
            loadFilterScript(L, body);
            // Three calls reach bodies whose first call changed globals. Runtime errors are
            // expected, but any other exception or a non-empty stack fails the test.
            for (int call = 0; call < 3; ++call) {
                try {
                    callFilterOnHands(L, deal);
                } catch (const std::runtime_error&) {
                }
                ASSERT_EQ(lua_gettop(L), 0) << body;
            }
        } catch (const std::invalid_argument&) {
        }
        ASSERT_EQ(lua_gettop(L), 0) << body;
        lua_close(L);
    }
}

}  // namespace
