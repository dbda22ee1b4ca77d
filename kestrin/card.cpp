#include "kestrin/card.h"

namespace kestrin {

const char playerLetters[] = "NESW";
const char suitLetters[] = "CDHS";
const char strainLetters[] = "CDHSN";
const char rankLetters[] = "23456789TJQKA";

// Index = character - 'A'; the range 'A'..'t' holds both cases of T J Q K A.
const std::uint16_t rankLetterTable[rankLetterTableSize] = {
    rankAce, 0, 0, 0, 0, 0, 0, 0, 0, rankJack, rankKing, 0, 0,   // A..M
    0, 0, 0, rankQueen, 0, 0, rankTen, 0, 0, 0, 0, 0, 0,         // N..Z
    0, 0, 0, 0, 0, 0,                                            // [ \ ] ^ _ `
    rankAce, 0, 0, 0, 0, 0, 0, 0, 0, rankJack, rankKing, 0, 0,   // a..m
    0, 0, 0, rankQueen, 0, 0, rankTen,                           // n..t
};

std::string rankText(RankBit bit) {
    if (bit == rankTen) return "10";
    return std::string(1, rankChar(bit));
}

const char* suitSymbol(int suit) {
    static const char* const symbols[suitCount] = {"\u2663", "\u2666", "\u2665", "\u2660"};
    return symbols[suit];
}

}  // namespace kestrin
