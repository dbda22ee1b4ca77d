// Solver operations: make/fail tests, trick counts and per-move values.
#include <algorithm>

#include "kestrin/dd_solver.h"

namespace kestrin {

bool DDSolver::canTake(std::int8_t target, int player, const Trick* trick) {
    // True when the search reports at least target tricks for player's side.
    return nullWindowSearch(target, player, trick) >= target;
}

std::int8_t DDSolver::nullWindowSearch(std::int8_t target, int player, const Trick* trick) {
    CardSet relevant = 0;
    // The search starts from the current position within the trick, which cardsInTrick gives;
    // relevant is filled by the search but not used here.
    return search(cardsInTrick(), target, player, &relevant, trick);
}

std::int8_t DDSolver::maxTricks(int player, const Trick* trick, std::int8_t guess) {
    const int left = tricksLeft();
    if (left <= 0) return 0;
    int upper = left, lower = 0;
    // Repeated null-window searches narrow the range from lower to upper. For example, with 7
    // tricks left and no guess, g = 4. If the search returns 5, lower = 5; the next target is 6
    // because g equals lower. If that search returns 5, upper = 5 and the loop returns 5.
    int g = guess == -1 ? (left + 1) / 2 : guess;
    for (;;) {
        // When g equals lower, testing g again would prove nothing new, so the test moves up by
        // one.
        const int target = g == lower ? g + 1 : g;
        CardSet relevant = 0;
        const int v = search(cardsInTrick(), static_cast<std::int8_t>(target), player, &relevant, trick);
        if (v >= target)
            lower = v;
        else
            upper = v;
        if (upper <= lower) return static_cast<std::int8_t>(lower);
        g = v;
    }
}

Move* DDSolver::tricksForMoves(int player, const Trick* trick, Move* first, Move* last) {
    const int inTrick = cardsInTrick();
    // after is computed before the card is played. With 28 cards left and none in the trick, it is
    // 7 (the current trick included); with three cards already in the trick and 25 left, it is
    // 27/4 = 6, the tricks after this one.
    const int after = (cardsLeft + 2) / 4;
    // The first guess is about half the tricks: (28+3)/8 = 3. Each search's result then seeds the
    // next move's guess.
    int guess = (cardsLeft + 3) / 8;
    Move* best = first;
    for (Move* m = first; m != last; ++m) {
        playCard(player, m->suit, m->card);
        const Trick next = trickAfter(trick, inTrick, trump, m->suit, m->card);
        if (inTrick < 3) {
            // The next player is an opponent, and v counts that side's tricks including the
            // current one, so this side gets the rest.
            const int v = maxTricks((player + 1) & 3, &next, static_cast<std::int8_t>(guess));
            m->value = after - v;
            guess = v;
        } else {
            const int w = trickWinner(next);
            if (sameSide(w, player)) {
                // The card completes the trick, and its winner leads next. If that winner is on
                // this side, the value is its later tricks plus the trick just won; guess keeps
                // the opponents' count, so it is flipped on the way in and on the way out.
                const int v = maxTricks(w, &next, static_cast<std::int8_t>(after - guess));
                m->value = v + 1;
                guess = after - v;
            } else {
                const int v = maxTricks(w, &next, static_cast<std::int8_t>(guess));
                m->value = after - v;
                guess = v;
            }
        }
        undoCard(player, m->suit, m->card);
        // The strict comparison keeps the first of several equal moves.
        if (m->value > best->value || m == first) best = m;
    }
    return best;
}

Move* DDSolver::movesAgainstTarget(std::int8_t targetIn, int player, const Trick* trick, Move* first,
                                   Move* last, bool stopAtFirst) {
    if (first == last) return first;
    // Clamp so the opponents' target below stays a small number.
    const int target = std::clamp<int>(targetIn, 0, tricksLeft() + 1);
    if (target == 0) {
        for (Move* m = first; m != last; ++m) {
            m->value = 0;
            if (stopAtFirst) break;
        }
        return first;
    }
    const int inTrick = cardsInTrick();
    const int after = (cardsLeft + 2) / 4;
    // Opponents who take theirs tricks hold this side below target: after 7 and target 5 give 3,
    // since 3 of 7 leaves 4.
    const int theirs = after + 1 - target;
    Move* best = first;
    for (Move* m = first; m != last; ++m) {
        playCard(player, m->suit, m->card);
        const Trick next = trickAfter(trick, inTrick, trump, m->suit, m->card);
        CardSet relevant = 0;
        if (inTrick < 3) {
            m->value = after - search(inTrick + 1, static_cast<std::int8_t>(theirs), (player + 1) & 3, &relevant,
                                      &next);
        } else {
            const int w = trickWinner(next);
            if (sameSide(w, player))
                m->value = search(0, static_cast<std::int8_t>(target - 1), w, &relevant, &next) + 1;
            else
                m->value = after - search(0, static_cast<std::int8_t>(theirs), w, &relevant, &next);
        }
        undoCard(player, m->suit, m->card);
        if (stopAtFirst && m->value > target) return m;
        if (m->value > best->value) best = m;
    }
    return best;
}

Move* DDSolver::winLoseForMoves(std::int8_t targetIn, int player, const Trick* trick, Move* first, Move* last) {
    if (first == last) return first;
    const int target = std::clamp<int>(targetIn, 0, tricksLeft() + 1);
    Move* best = movesAgainstTarget(static_cast<std::int8_t>(target), player, trick, first, last, false);
    // Each value becomes 1 when the move reaches target and 0 otherwise; best still points at the
    // move with the highest trick value.
    for (Move* m = first; m != last; ++m) m->value = m->value >= target ? 1 : 0;
    return best;
}

CardSet DDSolver::movesWithTricks(int player, const Trick* trick) {
    RootMoveList list;
    const int inTrick = cardsInTrick();
    CardSet hand = remaining & hands.hands[player];
    CardSet others = remaining & ~hands.hands[player];
    if (inTrick > 0 && suitOf(hand, trick->suitLed)) {
        std::uint16_t cards = suitOf(hand, trick->suitLed);
        std::uint16_t separators = suitOf(others, trick->suitLed);
        // When the trick is being won in the suit led, the winning card separates the cards that
        // beat it from those that do not.
        if (trick->winningSuit == trick->suitLed) separators |= trick->best;
        appendSuitMoves(trick->suitLed, &list.end, &cards, separators);
    } else {
        if (inTrick > 0) others |= suitSet(trick->winningSuit, trick->best);
        switch (trump) {
        case 0: buildSuitMoves<0>(list, hand, others); break;
        case 1: buildSuitMoves<1>(list, hand, others); break;
        case 2: buildSuitMoves<2>(list, hand, others); break;
        case 3: buildSuitMoves<3>(list, hand, others); break;
        default: buildSuitMoves<4>(list, hand, others); break;
        }
    }
    // No cards give an empty set without a search.
    if (list.empty()) return 0;
    const Move* best = tricksForMoves(player, trick, list.begin(), list.end);
    CardSet result = 0;
    for (const Move* m = list.moves; m != list.end; ++m)
        if (m->value == best->value) result |= suitSet(m->suit, m->group);
    return result;
}

}  // namespace kestrin
