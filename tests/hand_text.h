#pragma once
// Hands as text for tests: read from the dot notation ("AKQ.JT9.-.432",
// spades first) for test tables, and counted as a hand evaluator counts them.
#include <string>

#include "kestrin/hand_notation.h"

namespace testing_support {

inline kestrin::CardSet hand(const char* text) {
    kestrin::CardSet out = 0;
    kestrin::parseCardSet(out, text, 0, true, false);
    return out;
}

// High-card points of a hand in dot notation (ace 4, king 3, queen 2, jack
// 1), counted from the text, apart from the library's own count.
inline int highCardPoints(const std::string& handText) {
    int points = 0;
    for (char c : handText) points += c == 'A' ? 4 : c == 'K' ? 3 : c == 'Q' ? 2 : c == 'J' ? 1 : 0;
    return points;
}

}  // namespace testing_support
