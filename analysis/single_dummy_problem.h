#pragma once
// The declarer-play problem: known hands, unknown cards, contract and play.
//
// Seats: 0 dummy (North), 1 right-hand opponent (East), 2 declarer (South),
// 3 left-hand opponent (West). The odd seats are the hidden defenders.
#include <cstdint>
#include <iosfwd>
#include <random>
#include <vector>

#include "kestrin/card.h"

namespace kestrin {
class DDSolver;
}

// Seats by role, in the engine's seat numbers; the defenders are kestrin::East
// and kestrin::West.
constexpr int dummySeat = kestrin::North;
constexpr int declarerSeat = kestrin::South;

class SingleDummyProblem {
public:
    // The book and one: a contract at level 1 needs seven tricks.
    static constexpr int bookPlusOne = 7;

    // Stack of unknown-card sets; the top is the current set of cards that lie
    // in one of the hidden hands, not settled in which. One entry more for every
    // card a hidden seat has played. Never empty.
    std::vector<kestrin::CardSet> unknownCards;
    // Entry t: the seat leading trick t. Never empty.
    std::vector<int> leaders;
    std::vector<kestrin::Card> played;
    // Known cards per seat (whole hand for dummy and declarer); played cards removed.
    kestrin::CardSet hands[kestrin::playerCount];
    std::int8_t level;       // contract level minus one
    int trump;               // strain 0-4
    int doubled;             // 0, 1 doubled, 2 redoubled
    bool vulnerable;
    std::int8_t tricksTaken; // by declarer's side, before the problem and since

    // An empty unknown set means every card in neither given hand.
    SingleDummyProblem(kestrin::CardSet declarer, kestrin::CardSet dummy, kestrin::CardSet unknown);

    // --- seat views
    int currentLeader() const { return leaders.back(); }
    int cardsInTrick() const { return static_cast<int>(played.size() & 3); }
    int seatOnPlay() const { return (currentLeader() + cardsInTrick()) & 3; }
    // Seat that played card i of the history.
    int seatOfCard(int i) const { return (leaders[i >> 2] + i) & 3; }
    kestrin::CardSet currentUnknown() const { return unknownCards.back(); }
    // Tricks declarer's side still needs: the book of six plus the contract
    // level (stored minus one, hence seven) less the tricks taken. 8-bit as
    // the problem stores its counts: 0 or negative once the contract is made.
    std::int8_t tricksNeeded() const { return static_cast<std::int8_t>(bookPlusOne + level - tricksTaken); }

    // Card of the seat in the current trick, packed; 0 when it has not played.
    std::uint32_t cardPlayedBy(int seat) const;
    std::int8_t cardsCount(int seat) const;
    // Unknown cards the seat still receives (0 for dummy and declarer).
    int need(int seat) const;
    kestrin::CardSet cardsInPlay() const;
    kestrin::CardSet receivableCards(int seat) const;
    kestrin::CardSet possibleCards(int seat) const;
    bool canPlaySuit(int suit) const;
    bool holdsSuit(int seat, int suit) const;

    // --- play and set-up
    void playCard(std::uint32_t card);
    bool undoCard();
    bool undoTrick();
    bool undoAll();
    void setFirstLeader(int seat);
    void setUnknownCards(kestrin::CardSet set);
    void deduceUnknownCards();
    void clearPlay();
    static std::ostream& dump(std::ostream& out, const SingleDummyProblem& problem);

    // --- dealing and loading (the problem itself stays unchanged)
    void dealHidden(kestrin::CardSet& west, kestrin::CardSet& east, std::mt19937_64& rng) const;
    void dealHands(kestrin::Hands& out, std::mt19937_64& rng) const;
    kestrin::CardSet dealSeat(int seat, std::mt19937_64& rng) const;
    // Exchanges one random unknown card of a with one of b; leaves both as they
    // are when either holds no card of the current unknown set.
    void swapRandomCards(kestrin::CardSet& a, kestrin::CardSet& b, std::mt19937_64& rng) const;
    void loadPosition(kestrin::DDSolver& solver) const;
    void loadPositionAt(kestrin::DDSolver& solver, std::int8_t k) const;
    void dealInto(kestrin::DDSolver& solver, std::mt19937_64& rng) const;
    void dealIntoAt(kestrin::DDSolver& solver, std::mt19937_64& rng, std::int8_t k) const;
    void dealFromHands(kestrin::DDSolver& solver, const kestrin::Hands& hands, std::mt19937_64& rng) const;
    // Adds played cards [first, end) to their players' hands.
    void returnPlayedCards(kestrin::Hands& hands, int first, int end) const;
    // A random problem with k cards in dummy and declarer (no card played).
    void randomize(std::mt19937_64& rng, int k);

    // Likelihood of the defenders' plays in the solver's deal, which must stand
    // at the start of play; leaves the solver at the current position.
    long double historyWeight(kestrin::DDSolver& solver, std::int8_t quickCards) const;

private:
    // Winner of the trick holding the last played card.
    int lastTrickWinner() const;
    // Returns the last played card to its hand (and the unknown cards to their
    // state before it); the trick count and leaders are the caller's.
    void takeBackLastCard();
    // Loads the solver's deal (current hands, with played cards from `from` on
    // returned) so that the position starts right before card `from`.
    void loadFrom(kestrin::DDSolver& solver, int from) const;
};
