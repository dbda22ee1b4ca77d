#pragma once
// Builders that split playable cards into move groups. A card joins the
// current group when no separating card ("others") lies between it and the
// group's lowest card; groups are written lowest first.
#include <cstdint>

#include "kestrin/card.h"
#include "kestrin/move.h"

namespace kestrin {

namespace detail {
// Takes the lowest group of *playable (not empty) and removes it.
inline void takeLowestGroup(std::uint16_t* card, std::uint16_t* group, std::uint16_t* playable,
                            std::uint16_t others) {
    const std::uint16_t first = static_cast<std::uint16_t>(*playable & (0u - *playable));
    std::uint16_t g = first;
    std::uint16_t rest = *playable ^ first;
    // Cards below the lowest separator above `first` join the group.
    const std::uint16_t above = others & ranksAbove(first);
    const std::uint16_t stop = static_cast<std::uint16_t>(above & (0u - above));
    const std::uint16_t reach = stop ? static_cast<std::uint16_t>(stop - 1) : 0x1fff;
    g |= rest & reach;
    *card = first;
    *group = g;
    *playable &= static_cast<std::uint16_t>(~g);
}
}  // namespace detail

// Writes only the lowest group of *playable and removes its cards.
inline void firstSuitGroup(std::uint16_t* card, std::uint16_t* group, std::uint16_t* playable,
                           std::uint16_t others) {
    detail::takeLowestGroup(card, group, playable, others);
}

// All groups of *playable (not empty), lowest first; empties *playable.
inline void appendSuitMoves(std::uint8_t suit, Move** cursor, std::uint16_t* playable, std::uint16_t others) {
    do {
        Move& m = *(*cursor)++;
        detail::takeLowestGroup(&m.card, &m.group, playable, others);
        m.suit = suit;
    } while (*playable);
}

inline void appendSuitMovesAt(std::uint8_t suit, SearchMove** cursor, std::uint16_t* playable,
                              std::uint16_t others) {
    do {
        SearchMove& m = *(*cursor)++;
        detail::takeLowestGroup(&m.card, &m.group, playable, others);
        m.suit = suit;
    } while (*playable);
}

// For a player who cannot follow: the lowest group of a, b and c first, then
// the rest of a, b and c. Empty suits are skipped.
inline void appendMoveGroups(SearchMove** cursor, std::uint16_t playable[4], const std::uint16_t others[4],
                             std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const std::uint8_t order[3] = {a, b, c};
    for (std::uint8_t s : order)
        if (playable[s]) {
            SearchMove& m = *(*cursor)++;
            detail::takeLowestGroup(&m.card, &m.group, &playable[s], others[s]);
            m.suit = s;
        }
    for (std::uint8_t s : order)
        if (playable[s]) appendSuitMovesAt(s, cursor, &playable[s], others[s]);
}

}  // namespace kestrin
