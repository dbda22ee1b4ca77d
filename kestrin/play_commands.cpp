/*
 * Reads the cards of play commands, with rank and suit in either order and x for the lowest card,
 * and finds which one of four players holds a card; a card that cannot be played is reported as a
 * parser error.
 */
#include "kestrin/play_commands.h"

#include <ostream>

#include "kestrin/card.h"

namespace kestrin {

cant_play_card::cant_play_card(const char* text, int position) : parser_error(text, position) {}

std::ostream& cant_play_card::print(std::ostream& out) const {
    return printPrefix(out) << "can't play chosen card";
}

bool readRankOrX(const char*& cursor, std::uint16_t& rank) {
    // A zero bit means no rank token was read, so the x / X letter is tried next.
    if (const RankBit bit = readRankToken(&cursor)) {
        rank = bit;
        return true;
    }
    if (*cursor == 'x' || *cursor == 'X') {
        ++cursor;
        rank = 0;
        return true;
    }
    return false;
}

const char* readCardOrX(const char* cursor, std::uint16_t& rank, int& suit) {
    if (readRankOrX(cursor, rank)) {
        // The suit letter after a rank is optional: without one, suit stays negative and the
        // cursor stays put, so "a" gives suit -1 and "10s" consumes the s.
        suit = suitFromChar(*cursor);
        if (suit >= 0) ++cursor;
        return cursor;
    }
    suit = suitFromChar(*cursor);
    if (suit < 0) return nullptr;
    ++cursor;
    // After a suit letter a rank, an x or nothing: the latter two both mean
    // the lowest card of the suit.
    if (!readRankOrX(cursor, rank)) rank = 0;
    return cursor;
}

int ownerOfCard(const std::uint16_t masks[4], std::uint16_t bit) {
    int owner = -1;
    for (int i = 0; i < 4; ++i) {
        if (!(masks[i] & bit)) continue;
        // A second holder ends the search at once with -1.
        if (owner >= 0) return -1;
        owner = i;
    }
    return owner;
}

}  // namespace kestrin
