// Readers of a prepared deal: the deal readers, then the prepare step.
#include <istream>

#include "kestrin/prepared_hands.h"

namespace kestrin {

std::istream& PreparedHands::readNextHand(std::istream& in, const char* order, bool complete, bool lineWords) {
    if (hands.readNextHand(in, order, complete, lineWords) == 3) prepare();
    return in;
}

std::istream& PreparedHands::readHands(std::istream& in, const char* order, bool complete, bool lineWords) {
    clear();
    // A hand read without cards leaves its seat empty, and the next word is
    // read into the same seat; every read consumes input or throws at its end.
    while (hands.firstEmptyHand(order) >= 0) readNextHand(in, order, complete, lineWords);
    return in;
}

std::istream& PreparedHands::readDiagram(std::istream& in, bool complete, bool skipJunk) {
    hands.readDiagram(in, complete, skipJunk);
    prepare();
    return in;
}

std::istream& PreparedHands::readPBNDeal(std::istream& in) {
    hands.readPBNDeal(in);
    prepare();
    return in;
}

int PreparedHands::readLINDeal(const char* text) {
    const int dealer = hands.readLINDeal(text);
    prepare();
    return dealer;
}

int PreparedHands::readLINDealFromStream(std::istream& in) {
    const int dealer = hands.readLINDealFromStream(in);
    prepare();
    return dealer;
}

std::istream& operator>>(std::istream& in, PreparedHands& hands) {
    return hands.readHands(in, "NESW", true, false);
}

}  // namespace kestrin
