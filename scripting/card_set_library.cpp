#include "scripting/card_set_library.h"

#include <algorithm>
#include <string>

#include "kestrin/hand_notation.h"
#include "kestrin/suit_tables.h"

using kestrin::CardSet;

namespace {

// One bit in each of the four 16-bit suit lanes.
constexpr CardSet everyLane = 0x0001000100010001ULL;
constexpr CardSet rankMask(kestrin::RankBit rank) { return everyLane * rank; }

constexpr CardSet aceMask = rankMask(kestrin::rankAce);
constexpr CardSet kingMask = rankMask(kestrin::rankKing);
constexpr CardSet queenMask = rankMask(kestrin::rankQueen);
constexpr CardSet jackMask = rankMask(kestrin::rankJack);

// Library entries that push one result per argument also push the new set's
// metatable and may raise an argument error, which needs a few more slots.
constexpr int spareStackSlots = 5;
// Longest dot text: 52 ranks, three dots and the terminating zero.
constexpr int handTextBufferSize = kestrin::packSize + 3 + 1;
// The longest text C.new reads. A hand in any of its forms, blanks and all,
// is far shorter; the parser copies its text several times outside the
// state's memory budget, so a longer one is refused before any copy.
constexpr size_t longestCardSetText = 4096;

// A lane is masked to its 13 ranks first, so that a block filled with stray
// high bits never counts them.
template <int suit>
int lengthOf(CardSet set) {
    return kestrin::suitLength(kestrin::suitOf(set, suit) & kestrin::fullSuit);
}

// Number of suit lanes in which set and mask meet. Every mask used here holds
// at most one bit per lane, so this is a population count.
int lanesHit(CardSet set, CardSet mask) { return kestrin::bitCount(set & mask); }

int highCardPoints(CardSet set) {
    return 4 * lanesHit(set, aceMask) + 3 * lanesHit(set, kingMask) +
           2 * lanesHit(set, queenMask) + lanesHit(set, jackMask);
}

int controls(CardSet set) { return 2 * lanesHit(set, aceMask) + lanesHit(set, kingMask); }

// ---------------------------------------------------------------------------
// Argument checks

[[noreturn]] void cardSetExpected(lua_State* L, int arg, int type) {
    luaL_argerror(L, arg, lua_pushfstring(L, "%s expected, got %s", cardSetMetatableName,
                                          lua_typename(L, type)));
    __builtin_unreachable();
}

// The card set at arg, checked against the registered metatable, which was
// pushed right after the arguments at the absolute index metatable (so an
// argument at or above it was not given). A table or light userdata given
// that metatable through the debug library, or a userdata of another size,
// is refused: reading it as a card set would touch memory it does not own.
CardSet cardSetAt(lua_State* L, int arg, int metatable) {
    int type = arg < metatable ? lua_type(L, arg) : LUA_TNONE;
    if (type == LUA_TUSERDATA && lua_rawlen(L, arg) == sizeof(CardSet) &&
        lua_getmetatable(L, arg)) {
        bool registered = lua_rawequal(L, -1, metatable);
        lua_pop(L, 1);
        if (registered) return *static_cast<CardSet*>(lua_touserdata(L, arg));
    }
    // The error's message handler runs above this frame: it finds no metatable here.
    lua_settop(L, metatable - 1);
    cardSetExpected(L, arg, type);
}

// The metatable is also kept under this private key, which no script can
// write: a script may replace the registry's "C" through the debug library,
// and a set pushed with anything but a table as its metatable would crash.
const char metatableKey = 0;

// Pushes the registered metatable above the arguments; returns its index.
// It is nil before registration, and then no argument passes the checks.
int pushMetatable(lua_State* L) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &metatableKey);
    return lua_gettop(L);
}

// Gives the userdata on top the metatable at index metatable, when that is
// a table; otherwise the set has none and is refused by every check.
void setMetatable(lua_State* L, int metatable) {
    if (!lua_istable(L, metatable)) return;
    lua_pushvalue(L, metatable);
    lua_setmetatable(L, -2);
}

CardSet checkedSet(lua_State* L, int arg) {
    int metatable = pushMetatable(L);
    CardSet set = cardSetAt(L, arg, metatable);
    lua_pop(L, 1);
    return set;
}

void pushNewSet(lua_State* L, CardSet set, int metatable) {
    auto* block = static_cast<CardSet*>(lua_newuserdata(L, sizeof(CardSet)));
    *block = set;
    setMetatable(L, metatable);
}

// ---------------------------------------------------------------------------
// Per-argument results: one result per argument, in argument order.

using SetResult = void (*)(lua_State* L, CardSet set, int metatable);

template <int (*measure)(CardSet)>
void pushMeasure(lua_State* L, CardSet set, int) {
    lua_pushnumber(L, measure(set));
}

template <bool (*test)(const CardSet&)>
void pushTest(lua_State* L, CardSet set, int) {
    lua_pushboolean(L, test(set));
}

template <CardSet (*transform)(CardSet)>
void pushTransform(lua_State* L, CardSet set, int metatable) {
    pushNewSet(L, transform(set), metatable);
}

template <SetResult result>
int perArgument(lua_State* L) {
    int count = lua_gettop(L);
    luaL_checkstack(L, count + spareStackSlots, "too many arguments");
    int metatable = pushMetatable(L);
    for (int arg = 1; arg <= count; ++arg) result(L, cardSetAt(L, arg, metatable), metatable);
    return count;
}

// The same for the first argument only (the unary metamethods, which Lua
// calls with the operand twice).
template <SetResult result>
int firstArgument(lua_State* L) {
    int metatable = pushMetatable(L);
    result(L, cardSetAt(L, 1, metatable), metatable);
    return 1;
}

template <int suit>
CardSet onlySuit(CardSet set) { return kestrin::suitSet(suit, kestrin::suitOf(set, suit)); }
CardSet complement(CardSet set) { return kestrin::complementOf(set); }

constexpr SetResult pushCount = pushMeasure<kestrin::cardCount>;

// ---------------------------------------------------------------------------
// Folds over all arguments into one new set.

CardSet unite(CardSet a, CardSet b) { return a | b; }
CardSet intersect(CardSet a, CardSet b) { return a & b; }
CardSet differ(CardSet a, CardSet b) { return a ^ b; }

template <CardSet (*combine)(CardSet, CardSet), CardSet start>
int fold(lua_State* L) {
    int count = lua_gettop(L);
    int metatable = pushMetatable(L);
    CardSet result = start;
    for (int arg = 1; arg <= count; ++arg) result = combine(result, cardSetAt(L, arg, metatable));
    pushNewSet(L, result, metatable);
    return 1;
}

// ---------------------------------------------------------------------------
// Two-operand metamethods

template <CardSet (*combine)(CardSet, CardSet)>
int binarySet(lua_State* L) {
    int metatable = pushMetatable(L);
    CardSet a = cardSetAt(L, 1, metatable);
    CardSet b = cardSetAt(L, 2, metatable);
    pushNewSet(L, combine(a, b), metatable);
    return 1;
}

template <bool (*relation)(CardSet, CardSet)>
int binaryTest(lua_State* L) {
    int metatable = pushMetatable(L);
    CardSet a = cardSetAt(L, 1, metatable);
    CardSet b = cardSetAt(L, 2, metatable);
    lua_pushboolean(L, relation(a, b));
    return 1;
}

CardSet without(CardSet a, CardSet b) { return a & ~b; }
bool equal(CardSet a, CardSet b) { return a == b; }
bool subset(CardSet a, CardSet b) { return (a & ~b) == 0; }
bool properSubset(CardSet a, CardSet b) { return subset(a, b) && a != b; }

// ---------------------------------------------------------------------------
// The remaining library functions

int newSet(lua_State* L) {
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    luaL_argcheck(L, length <= longestCardSetText, 1,
                  lua_pushfstring(L, "card set text of %f bytes, longer than %d", static_cast<lua_Number>(length),
                                  static_cast<int>(longestCardSetText)));
    CardSet* block = pushCardSet(L);
    const bool parsed = runCaught(L, [&] {
        kestrin::parseCardSet(*block, std::string(text, length), kestrin::emptySet, true, false);
    });
    if (!parsed) return lua_error(L);  // the parser's message
    return 1;
}

int toString(lua_State* L) {
    CardSet set = checkedSet(L, 1);
    char text[handTextBufferSize];
    char* end = text;
    for (int suit = kestrin::Spades; suit >= kestrin::Clubs; --suit) {
        if (suit != kestrin::Spades) *end++ = '.';
        end = kestrin::writeSuitRanks(kestrin::suitOf(set, suit) & kestrin::fullSuit, end, false);
    }
    lua_pushlstring(L, text, static_cast<size_t>(end - text));
    return 1;
}

int points(lua_State* L) {
    CardSet set = checkedSet(L, 1);
    int top = lua_gettop(L);
    lua_Number sum = 0;
    // Past the 13th weight the mask walks through the empty lane bits and,
    // from the 17th, into the top ranks of the next lower suit.
    CardSet mask = aceMask;
    for (int arg = 2; arg <= top; ++arg) {
        lua_Number weight = luaL_checknumber(L, arg);
        sum += weight * lanesHit(set, mask);
        mask >>= 1;
    }
    lua_pushnumber(L, sum);
    return 1;
}

// The four lengths, then with a second argument the results of calling it
// with them (unprotected, so its errors reach the script).
int pushLengths(lua_State* L, const char* name, bool sorted) {
    int top = lua_gettop(L);
    if (top > 2)
        return luaL_error(L,
                          "too many arguments for `%s' function, expected 1 or 2, but got %d",
                          name, top);
    CardSet set = checkedSet(L, 1);
    int lengths[kestrin::suitCount] = {lengthOf<kestrin::Spades>(set),
                                      lengthOf<kestrin::Hearts>(set),
                                      lengthOf<kestrin::Diamonds>(set),
                                      lengthOf<kestrin::Clubs>(set)};
    if (sorted) std::sort(lengths, lengths + kestrin::suitCount, [](int a, int b) { return a > b; });
    if (top == 2) lua_pushvalue(L, 2);
    for (int length : lengths) lua_pushnumber(L, length);
    if (top < 2) return kestrin::suitCount;
    lua_callk(L, kestrin::suitCount, LUA_MULTRET, 0, nullptr);
    return lua_gettop(L) - top;
}

int shape(lua_State* L) { return pushLengths(L, "shape", false); }
int pattern(lua_State* L) { return pushLengths(L, "pattern", true); }

// hcp_in_range and nt read max, then min, then the set.
template <bool needsBalance>
int hcpRange(lua_State* L) {
    lua_Number max = luaL_checknumber(L, 3);
    lua_Number min = luaL_checknumber(L, 2);
    CardSet set = checkedSet(L, 1);
    lua_Number hcp = highCardPoints(set);
    bool inRange = min <= hcp && hcp <= max;  // false for a NaN bound
    lua_pushboolean(L, inRange && (!needsBalance || isBalanced(set)));
    return 1;
}

// ---------------------------------------------------------------------------
// Registration tables

constexpr lua_CFunction countFunction = perArgument<pushCount>;
constexpr lua_CFunction hcpFunction = perArgument<pushMeasure<highCardPoints>>;
constexpr lua_CFunction spadesFunction = perArgument<pushMeasure<lengthOf<kestrin::Spades>>>;
constexpr lua_CFunction heartsFunction = perArgument<pushMeasure<lengthOf<kestrin::Hearts>>>;
constexpr lua_CFunction diamondsFunction =
    perArgument<pushMeasure<lengthOf<kestrin::Diamonds>>>;
constexpr lua_CFunction clubsFunction = perArgument<pushMeasure<lengthOf<kestrin::Clubs>>>;
constexpr lua_CFunction unionFunction = fold<unite, kestrin::emptySet>;
constexpr lua_CFunction productFunction = fold<intersect, kestrin::fullPack>;
constexpr lua_CFunction xorFunction = fold<differ, kestrin::emptySet>;

constexpr int libraryEntryCount = 29;
const luaL_Reg libraryEntries[libraryEntryCount + 1] = {
    {"new", newSet},
    {"count", countFunction},
    {"cardsCount", countFunction},
    {"spades", spadesFunction},
    {"hearts", heartsFunction},
    {"diamonds", diamondsFunction},
    {"clubs", clubsFunction},
    {"Scount", spadesFunction},
    {"HCount", heartsFunction},
    {"DCount", diamondsFunction},
    {"CCount", clubsFunction},
    {"hcp", hcpFunction},
    {"miltons", hcpFunction},
    {"controls", perArgument<pushMeasure<controls>>},
    {"S", perArgument<pushTransform<onlySuit<kestrin::Spades>>>},
    {"H", perArgument<pushTransform<onlySuit<kestrin::Hearts>>>},
    {"D", perArgument<pushTransform<onlySuit<kestrin::Diamonds>>>},
    {"C", perArgument<pushTransform<onlySuit<kestrin::Clubs>>>},
    {"union", unionFunction},
    {"product", productFunction},
    {"xor", xorFunction},
    {"complement", perArgument<pushTransform<complement>>},
    {"points", points},
    {"shape", shape},
    {"pattern", pattern},
    {"balanced", perArgument<pushTest<isBalanced>>},
    {"semiBalanced", perArgument<pushTest<isSemiBalanced>>},
    {"hcp_in_range", hcpRange<false>},
    {"nt", hcpRange<true>},
    {nullptr, nullptr},
};

constexpr int metamethodCount = 10;
const luaL_Reg metamethods[metamethodCount + 1] = {
    {"__tostring", toString},
    {"__add", unionFunction},
    {"__mul", productFunction},
    {"__pow", xorFunction},
    {"__sub", binarySet<without>},
    {"__unm", firstArgument<pushTransform<complement>>},
    {"__eq", binaryTest<equal>},
    {"__lt", binaryTest<properSubset>},
    {"__le", binaryTest<subset>},
    {"__len", firstArgument<pushCount>},
    {nullptr, nullptr},
};

void setField(lua_State* L, int table, const char* name, int value) {
    lua_pushstring(L, name);
    lua_pushvalue(L, value);
    lua_rawset(L, table);
}

}  // namespace

bool isBalanced(const CardSet& set) {
    int spades = lengthOf<kestrin::Spades>(set);
    int hearts = lengthOf<kestrin::Hearts>(set);
    int diamonds = lengthOf<kestrin::Diamonds>(set);
    int clubs = lengthOf<kestrin::Clubs>(set);
    int doubletons = (spades == 2) + (hearts == 2) + (diamonds == 2) + (clubs == 2);
    return spades >= 2 && spades <= 4 && hearts >= 2 && hearts <= 4 && diamonds >= 2 &&
           diamonds <= 5 && clubs >= 2 && clubs <= 5 && doubletons != 2;
}

bool isSemiBalanced(const CardSet& set) {
    int spades = lengthOf<kestrin::Spades>(set);
    int hearts = lengthOf<kestrin::Hearts>(set);
    int diamonds = lengthOf<kestrin::Diamonds>(set);
    int clubs = lengthOf<kestrin::Clubs>(set);
    return spades >= 2 && spades <= 5 && hearts >= 2 && hearts <= 5 && diamonds >= 2 &&
           diamonds <= 6 && clubs >= 2 && clubs <= 6;
}

void registerCardSetLibrary(lua_State* L) {
    lua_createtable(L, 0, libraryEntryCount);
    int library = lua_gettop(L);
    luaL_setfuncs(L, libraryEntries, 0);
    luaL_newmetatable(L, cardSetMetatableName);
    int metatable = lua_gettop(L);
    luaL_setfuncs(L, metamethods, 0);
    setField(L, metatable, "__index", library);
    setField(L, metatable, "__metatable", library);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &metatableKey);
    lua_setglobal(L, "C");
}

CardSet* pushCardSet(lua_State* L) {
    int metatable = pushMetatable(L);
    pushNewSet(L, kestrin::emptySet, metatable);
    lua_remove(L, metatable);
    return static_cast<CardSet*>(lua_touserdata(L, -1));
}

int pushCardSetMetatable(lua_State* L) { return pushMetatable(L); }

CardSet* pushCardSetWith(lua_State* L, int metatable) {
    pushNewSet(L, kestrin::emptySet, lua_absindex(L, metatable));
    return static_cast<CardSet*>(lua_touserdata(L, -1));
}

CardSet* checkCardSet(lua_State* L, int arg) {
    arg = lua_absindex(L, arg);
    int metatable = pushMetatable(L);
    cardSetAt(L, arg, metatable);
    lua_pop(L, 1);
    return static_cast<CardSet*>(lua_touserdata(L, arg));
}
