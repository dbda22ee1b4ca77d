#pragma once
// The trick in progress as a small value, and helpers that rebuild it from a
// play history (trick k at entries 4k to 4k + 3).
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "kestrin/card.h"

namespace kestrin {

using PlayHistory = std::vector<Card>;

// A following player's place in the trick.
enum class Seat { Second, Third, Fourth };

// Plain value: no constructor sets the fields; start from `Trick t{}`.
struct Trick {
    std::uint16_t best;         // rank bit of the card winning so far
    std::uint8_t winningSuit;   // suit of that card
    std::uint8_t suitLed;       // suit of the first card
    std::uint8_t followed;      // winning suit followed since it took the lead

    // Opens a trick with its first card.
    void open(int suit, std::uint16_t rank) {
        best = rank;
        winningSuit = suitLed = static_cast<std::uint8_t>(suit);
        followed = 0;
    }
    // Adds one card by the play rule (trump 4 ruffs nothing).
    void play(int trump, int suit, std::uint16_t rank) {
        if (suit == winningSuit) {
            if (rank > best) best = rank;
            followed = 1;
        } else if (suit == trump) {
            winningSuit = static_cast<std::uint8_t>(suit);
            best = rank;
            followed = 0;
        }
    }

    // Rebuilds from a range; an empty range leaves the record unchanged.
    void fromCards(int trump, const Card* first, const Card* last);
    // The trick in progress; unchanged at a trick boundary.
    void fromHistory(const PlayHistory& history, int trump);
    // The trick holding the last card played; unchanged for an empty history.
    void lastOfHistory(const PlayHistory& history, int trump);
    // Trick k (entries 4k..4k+3, cut at the end); unchanged when 4k >= size.
    void fromList(const PlayHistory& history, int trump, std::int8_t k);
    // Plays the first non-empty suit mask (spades when all are empty) as one
    // card; returns that suit in the low byte and its mask in the high 16 bits.
    std::uint32_t playFirstNonEmpty(int trump, const std::uint16_t masks[suitCount]);
    // Opens with the first player's first non-empty suit within mask taken as
    // one card, then n - 1 further players add theirs; n = 0 changes nothing.
    void fromLowestCards(int trump, const Hands& hands, CardSet mask, std::uint8_t n, int firstPlayer);
};

// The trick after a card: the card opens a new trick when none is in
// progress (cardsInTrick 0; the trick is then not read).
inline Trick trickAfter(const Trick* trick, int cardsInTrick, int trump, int suit, std::uint16_t rank) {
    Trick next{};
    if (cardsInTrick == 0) {
        next.open(suit, rank);
    } else {
        next = *trick;
        next.play(trump, suit, rank);
    }
    return next;
}

// Index of the last entry equal to card; -1 when absent.
std::int8_t lastIndexOf(const PlayHistory& history, Card card);
// Complete tricks won by each seat's card (the trick in progress is ignored).
std::uint8_t* tricksWonBySeat(const PlayHistory& history, std::uint8_t out[playerCount], int trump,
                              const Hands& hands);
// Copies the cards of the trick in progress into out[0..].
Card* currentTrickCards(const PlayHistory& history, Card* out);
// "SA S2 S5 S3|HK": a bar after every fourth card, a blank between others.
std::ostream& printPlayHistory(std::ostream& out, const PlayHistory& history);
// Suit led, "..", winning rank, winning suit, "!" when followed: "H..AS!".
std::ostream& printTrick(std::ostream& out, const Trick& trick);

}  // namespace kestrin
