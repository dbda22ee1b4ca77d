#pragma once
// A hand from its text ("AKQ.JT9.-.432", spades first), for test tables.
#include "kestrin/hand_notation.h"

namespace testing_support {

inline kestrin::CardSet hand(const char* text) {
    kestrin::CardSet out = 0;
    kestrin::parseCardSet(out, text, 0, true, false);
    return out;
}

}  // namespace testing_support
