// The order in which the second, third and fourth hand try their cards to
// a spade lead in no trump. A wrong order never changes an answer, only the
// size of the search, so only a table like this one notices it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kestrin/move_ordering.h"
#include "hand_text.h"

using namespace kestrin;

namespace {

using testing_support::hand;

template <Seat Hand>
std::string orderOf(const DDSolver& solver, int h, const Trick& trick) {
    SearchMove moves[maxMoves];
    const SearchMove* end = ordering::followMoves<NoTrump, Hand>(solver, h, trick, moves);
    std::string out;
    for (const SearchMove* m = moves; m != end; ++m) out += rankChar(m->card);
    return out;
}

TEST(FollowOrder, CheapestCardThatHoldsTheTrickFirst) {
    struct Case {
        const char* name;
        const char* hands[4];  // North, East, South, West: spades only
        const char* played;    // spades played to the trick so far, West leading
        const char* order;     // first card of each group the next player tries
    };
    const Case cases[] = {
        {"second hand covers the queen with the king", {"K5...", "87...", "A2...", "QT9..."}, "Q", "K5"},
        {"second hand plays over what third hand holds",
         {"AQ5...", "K3...", "T2...", "J94..."}, "J", "AQ5"},
        {"second hand's lowest winner holds the trick", {"Q95...", "73...", "A2...", "JT84..."}, "8", "95Q"},
        {"second hand's nine would be topped by the ten", {"Q95...", "T3...", "A2...", "J84..."}, "8", "Q95"},
        {"third hand tops partner's card the fourth could beat",
         {"2...", "A4...", "K6...", "QT9..."}, "Q2", "A4"},
        {"third hand under partner's card that holds", {"2...", "Q4...", "K6...", "AT9..."}, "A2", "4Q"},
        {"third hand cannot top the fourth: lowest first", {"2...", "Q4...", "K6...", "JT9..."}, "J2", "4Q"},
        {"fourth hand wins as cheaply as possible", {"2...", "3...", "AQ5...", "JK4..."}, "J23", "Q5A"},
    };
    auto solver = std::make_unique<DDSolver>();
    for (const Case& c : cases) {
        for (int p = 0; p < playerCount; ++p) solver->hands.hands[p] = hand(c.hands[p]);
        solver->hands.prepare();
        solver->trump = NoTrump;
        solver->setPosition(solver->hands.hands.allCards());
        Trick trick{};
        int h = West;
        for (const char* r = c.played; *r; ++r, h = (h + 1) & 3) {
            const std::uint16_t rank = rankBitFromChar(*r);
            if (r == c.played)
                trick.open(Spades, rank);
            else
                trick.play(NoTrump, Spades, rank);
            solver->playCard(h, Spades, rank);
        }
        std::string got;
        switch (std::string(c.played).size()) {
        case 1: got = orderOf<Seat::Second>(*solver, h, trick); break;
        case 2: got = orderOf<Seat::Third>(*solver, h, trick); break;
        default: got = orderOf<Seat::Fourth>(*solver, h, trick); break;
        }
        EXPECT_EQ(got, c.order) << c.name;
    }
}

}  // namespace
