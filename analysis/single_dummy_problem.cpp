/*
 * Tracks a single-dummy play. Seats 0 and 2 are known; the odd seats hold only the cards deduced
 * for them, and the rest lies in a pool of unknown cards. Each card an odd seat plays pushes a new
 * pool onto unknownCards, and each finished trick pushes its winner onto leaders, so the undo
 * functions pop exactly what playCard pushed. A pool shrinks when an odd seat plays from it, when
 * a defender shows out and when one defender's hand is filled by deduction.
 */
#include "analysis/single_dummy_problem.h"

#include <ostream>

#include "kestrin/hand_notation.h"
#include "kestrin/trick.h"

using kestrin::Card;
using kestrin::CardSet;

namespace {

constexpr int kDefaultLeader = kestrin::West;

bool isHidden(int seat) { return (seat & 1) != 0; }

CardSet wholeSuit(int suit) { return kestrin::suitSet(suit, kestrin::fullSuit); }

}  // namespace

SingleDummyProblem::SingleDummyProblem(CardSet declarer, CardSet dummy, CardSet unknown)
    : unknownCards{unknown != 0 ? unknown : kestrin::complementOf(declarer | dummy)},
      leaders{kDefaultLeader},
      hands{dummy, 0, declarer, 0},
      level(0),
      trump(kestrin::NoTrump),
      doubled(0),
      vulnerable(false),
      tricksTaken(0) {}

std::uint32_t SingleDummyProblem::cardPlayedBy(int seat) const {
    const int c = cardsInTrick();
    // offset is the seat's place after the leader, and a seat yet to play gives 0. E.g. leader 1,
    // seat 3, three cards down: offset 2, the trick's third card.
    const int offset = (seat - currentLeader()) & 3;
    if (offset >= c) return 0;
    return kestrin::packCard(played[played.size() - c + offset]);
}

std::int8_t SingleDummyProblem::cardsCount(int seat) const {
    if (!isHidden(seat)) return static_cast<std::int8_t>(kestrin::cardCount(hands[seat]));
    // Every hand starts with as many cards as declarer's.
    const int c = cardsInTrick();
    const int leader = currentLeader();
    int count = kestrin::cardCount(hands[declarerSeat]);
    // Declarer having played to this trick leaves the hidden seat one card more, and the seat
    // having played one fewer. E.g. declarer down to 5 after playing, seat yet to play: 6.
    if (((declarerSeat - leader) & 3) < c) ++count;
    if (((seat - leader) & 3) < c) --count;
    return static_cast<std::int8_t>(count);
}

int SingleDummyProblem::need(int seat) const {
    return cardsCount(seat) - kestrin::cardCount(hands[seat]);
}

CardSet SingleDummyProblem::cardsInPlay() const {
    return hands[0] | hands[1] | hands[2] | hands[3] | currentUnknown();
}

CardSet SingleDummyProblem::receivableCards(int seat) const {
    return need(seat) > 0 ? currentUnknown() : 0;
}

CardSet SingleDummyProblem::possibleCards(int seat) const {
    if (!isHidden(seat)) return hands[seat];
    return hands[seat] | receivableCards(seat);
}

bool SingleDummyProblem::canPlaySuit(int suit) const {
    const int c = cardsInTrick();
    if (c == 0) return true;
    const int led = played[played.size() - c].suit;
    if (suit == led) return true;
    const int seat = seatOnPlay();
    // A known card of the suit led forces the seat to follow.
    if (hands[seat] & wholeSuit(led)) return false;
    if (!isHidden(seat)) return true;
    // A hidden seat may discard only when it can be void in the suit led.
    return kestrin::cardCount(possibleCards(seat) & ~wholeSuit(led)) >= cardsCount(seat);
}

bool SingleDummyProblem::holdsSuit(int seat, int suit) const {
    if (hands[seat] & wholeSuit(suit)) return true;
    if (!isHidden(seat)) return false;
    // A hidden seat surely holds the suit when its possible cards outside it cannot fill its hand,
    // e.g. 3 cards to hold but only 2 possible elsewhere.
    return kestrin::cardCount(possibleCards(seat) & ~wholeSuit(suit)) < cardsCount(seat);
}

int SingleDummyProblem::lastTrickWinner() const {
    kestrin::Trick trick{};
    trick.lastOfHistory(played, trump);
    const int i = kestrin::lastIndexOf(played, kestrin::makeCard(trick.winningSuit, trick.best));
    return seatOfCard(i);
}

void SingleDummyProblem::playCard(std::uint32_t packed) {
    const Card card = kestrin::unpackCard(packed);
    const CardSet bit = kestrin::cardSetOf(card);
    const int c = cardsInTrick();
    const int seat = seatOnPlay();

    if (isHidden(seat)) {
        // The card leaves the pool; this push keeps unknownCards in step with the hidden plays
        // that takeBackLastCard pops.
        CardSet top = currentUnknown() & ~bit;
        if (c > 0) {
            const int led = played[played.size() - c].suit;
            if (card.suit != led) {
                // Shown out: the partner holds every unknown card of the suit led.
                const CardSet ledCards = top & wholeSuit(led);
                hands[(seat + 2) & 3] |= ledCards;
                top &= ~ledCards;
            }
        }
        unknownCards.push_back(top);
    }

    played.push_back(card);

    // c counts the cards before this one, so 3 means the trick is now complete; its winner leads
    // next, and tricksTaken counts only tricks won by seats 0 and 2.
    if (c == 3) {
        const int winner = lastTrickWinner();
        leaders.push_back(winner);
        if (!isHidden(winner)) ++tricksTaken;
    }

    hands[seat] &= ~bit;

    if (isHidden(seat)) {
        // A defender whose known cards fill its hand leaves the rest to the other.
        if (kestrin::cardCount(hands[kestrin::West]) == cardsCount(kestrin::West)) {
            hands[kestrin::East] |= unknownCards.back();
            unknownCards.back() = 0;
        } else if (kestrin::cardCount(hands[kestrin::East]) == cardsCount(kestrin::East)) {
            hands[kestrin::West] |= unknownCards.back();
            unknownCards.back() = 0;
        }
    }
}

void SingleDummyProblem::takeBackLastCard() {
    const Card card = played.back();
    played.pop_back();
    const int n = static_cast<int>(played.size());  // index of the card taken back
    const int seat = (currentLeader() + (n & 3)) & 3;
    hands[seat] |= kestrin::cardSetOf(card);
    if (isHidden(seat)) {
        unknownCards.pop_back();
        // Takes back the card itself if it was unknown, the cards moved on a
        // show-out and those assigned when a hand became complete.
        hands[kestrin::East] &= ~currentUnknown();
        hands[kestrin::West] &= ~currentUnknown();
    }
}

bool SingleDummyProblem::undoCard() {
    if (played.empty()) return false;
    if ((played.size() & 3) == 0) {
        // The winner and leader must be unwound before the card is taken back: lastTrickWinner
        // reads the whole trick, and takeBackLastCard finds the card's seat from the current
        // leader.
        if (!isHidden(lastTrickWinner())) --tricksTaken;
        leaders.pop_back();
    }
    takeBackLastCard();
    return true;
}

bool SingleDummyProblem::undoTrick() {
    if (!undoCard()) return false;
    while ((played.size() & 3) != 0) takeBackLastCard();
    return true;
}

bool SingleDummyProblem::undoAll() {
    if (!undoCard()) return false;
    while (!played.empty()) undoCard();
    return true;
}

void SingleDummyProblem::setFirstLeader(int seat) {
    // Play is undone first, since leaders and unknownCards keep one entry per step from the start
    // of play.
    undoAll();
    leaders.assign(1, seat);
}

void SingleDummyProblem::setUnknownCards(CardSet set) {
    undoAll();
    unknownCards.assign(1, set);
}

void SingleDummyProblem::deduceUnknownCards() {
    undoAll();
    unknownCards.assign(1, kestrin::complementOf(hands[0] | hands[1] | hands[2] | hands[3]));
}

void SingleDummyProblem::clearPlay() {
    // Drops the history without undoing it, so the hidden hands' deduced cards are wiped and only
    // the first leader and pool are kept.
    played.clear();
    hands[kestrin::East] = 0;
    hands[kestrin::West] = 0;
    tricksTaken = 0;
    leaders.resize(1);
    unknownCards.resize(1);
}

std::ostream& SingleDummyProblem::dump(std::ostream& out, const SingleDummyProblem& problem) {
    const CardSet* hands = problem.hands;
    out << kestrin::strainChar(problem.trump) << "     ";
    kestrin::writeHand(out, hands[dummySeat]) << " taken: " << static_cast<int>(problem.tricksTaken) << '\n';
    if (hands[kestrin::West] != 0 || hands[kestrin::East] != 0) {
        kestrin::writeHand(out, hands[kestrin::West]) << "   ";
        kestrin::writeHand(out, hands[kestrin::East]) << '\n';
    }
    out << "      ";
    kestrin::writeHand(out, hands[declarerSeat]) << '\n';
    out << "rest: ";
    kestrin::writeHand(out, problem.currentUnknown()) << '\n';
    return kestrin::printPlayHistory(out, problem.played);
}
