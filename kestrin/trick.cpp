/*
 * Rebuilds Trick records from a flat play history, where trick k takes entries 4k to 4k + 3, by
 * opening with the first card of a range and adding the rest through Trick::play. It also counts
 * complete tricks per seat, copies the trick in progress, and prints histories and tricks. Helpers
 * for a partial trick find its start by rounding the history size down to a multiple of four.
 */
#include "kestrin/trick.h"

#include <ostream>

namespace kestrin {

void Trick::fromCards(int trump, const Card* first, const Card* last) {
    if (first == last) return;
    open(first->suit, first->rank);
    for (++first; first != last; ++first) play(trump, first->suit, first->rank);
}

void Trick::fromHistory(const PlayHistory& history, int trump) {
    std::size_t n = history.size();
    // At a trick boundary, including an empty history, no trick is in progress; with n = 6 the
    // range is entries 4 and 5.
    if (n % 4 == 0) return;
    fromCards(trump, history.data() + (n & ~std::size_t{3}), history.data() + n);
}

void Trick::lastOfHistory(const PlayHistory& history, int trump) {
    std::size_t n = history.size();
    if (n == 0) return;
    // (n - 1) / 4 picks the trick of the last card: n = 8 gives start 4, the whole second trick,
    // where n & ~3 would give an empty range.
    fromCards(trump, history.data() + 4 * ((n - 1) / 4), history.data() + n);
}

void Trick::fromList(const PlayHistory& history, int trump, std::int8_t k) {
    // Unsigned so that a negative trick number is out of range too.
    unsigned start = 4u * static_cast<unsigned>(k);
    if (k < 0 || start >= history.size()) return;
    // The last trick may be cut short: with 10 entries and k = 2, start is 8 and end is 10.
    std::size_t end = start + 4 < history.size() ? start + 4 : history.size();
    Trick built = *this;
    built.fromCards(trump, history.data() + start, history.data() + end);
    *this = built;
}

std::uint32_t Trick::playFirstNonEmpty(int trump, const std::uint16_t masks[suitCount]) {
    int suit = Spades;
    for (int s = 0; s < suitCount; ++s)
        if (masks[s]) {
            suit = s;
            break;
        }
    play(trump, suit, masks[suit]);
    // The whole suit mask is passed as the rank, so it can hold several bits; suit 2 with mask
    // 0x0005 returns 0x00050002.
    return static_cast<std::uint32_t>(suit) | static_cast<std::uint32_t>(masks[suit]) << 16;
}

void Trick::fromLowestCards(int trump, const Hands& hands, CardSet mask, std::uint8_t n,
                            int firstPlayer) {
    if (n == 0) return;
    int player = firstPlayer;
    for (int i = 0; i < n; ++i, player = nextPlayer(player)) {
        // Each player's cards are limited to mask; the first player opens with the same
        // first-non-empty-suit rule that playFirstNonEmpty applies to the others.
        CardSet held = hands[player] & mask;
        std::uint16_t masks[suitCount];
        for (int s = 0; s < suitCount; ++s) masks[s] = suitOf(held, s);
        if (i == 0) {
            int suit = Spades;
            for (int s = 0; s < suitCount; ++s)
                if (masks[s]) {
                    suit = s;
                    break;
                }
            open(suit, masks[suit]);
        } else {
            playFirstNonEmpty(trump, masks);
        }
    }
}

std::int8_t lastIndexOf(const PlayHistory& history, Card card) {
    // Scans backwards so the last occurrence wins; i-- > 0 ends after index 0 without wrapping the
    // unsigned counter.
    for (std::size_t i = history.size(); i-- > 0;)
        if (history[i] == card) return static_cast<std::int8_t>(i);
    return -1;
}

std::uint8_t* tricksWonBySeat(const PlayHistory& history, std::uint8_t out[playerCount], int trump,
                              const Hands& hands) {
    for (int p = 0; p < playerCount; ++p) out[p] = 0;
    // t + 4 <= size counts only complete tricks; a trailing partial trick is skipped.
    for (std::size_t t = 0; t + 4 <= history.size(); t += 4) {
        Trick trick{};
        trick.fromCards(trump, history.data() + t, history.data() + t + 4);
        CardSet winner = suitSet(trick.winningSuit, trick.best);
        // The winning card is rebuilt as a one-card set and looked up in the hands; a card held by
        // none of North, East and West is credited to South.
        int holder = South;
        if (hands[North] & winner)
            holder = North;
        else if (hands[East] & winner)
            holder = East;
        else if (hands[West] & winner)
            holder = West;
        ++out[holder];
    }
    return out;
}

Card* currentTrickCards(const PlayHistory& history, Card* out) {
    std::size_t n = history.size();
    // Entry i goes to out[i % 4], so the trick's first card lands in out[0]; nothing is written at
    // a trick boundary.
    for (std::size_t i = n & ~std::size_t{3}; i < n; ++i) out[i % 4] = history[i];
    return out;
}

std::ostream& printPlayHistory(std::ostream& out, const PlayHistory& history) {
    for (std::size_t i = 0; i < history.size(); ++i) {
        // A separator goes before every card but the first: a bar where a new trick starts.
        if (i) out << (i % 4 == 0 ? '|' : ' ');
        out << suitChar(history[i].suit) << rankChar(history[i].rank);
    }
    return out;
}

std::ostream& printTrick(std::ostream& out, const Trick& trick) {
    out << suitChar(trick.suitLed) << ".." << rankChar(trick.best) << suitChar(trick.winningSuit);
    if (trick.followed) out << '!';
    return out;
}

}  // namespace kestrin
