#include "dealer/deal_printers.h"

#include <iostream>

#include "kestrin/deal_writers.h"
#include "kestrin/hand_notation.h"

namespace {

// Blank runs of the short layout: North and South stand over West's start,
// East follows West's text after a fixed gap.
constexpr const char* kShortIndent = "           ";  // 11 blanks
constexpr const char* kShortGap = "      ";          // 6 blanks

}  // namespace

void printNone(const kestrin::Hands&) {}

void printNESW(const kestrin::Hands& deal) {
    std::ostream& os = std::cout;
    kestrin::writeHand(os, deal[0]) << ' ';
    kestrin::writeHand(os, deal[1]) << ' ';
    kestrin::writeHand(os, deal[2]) << ' ';
    kestrin::writeHand(os, deal[3]) << std::endl;
}

void printShort(const kestrin::Hands& deal) {
    std::ostream& os = std::cout;
    kestrin::writeHand(os << kShortIndent, deal[0]) << '\n';
    kestrin::writeHand(os, deal[3]) << kShortGap;
    kestrin::writeHand(os, deal[1]) << '\n';
    kestrin::writeHand(os << kShortIndent, deal[2]) << '\n';
    os << std::endl;
}

void printFull(const kestrin::Hands& deal) {
    kestrin::printDiagram(std::cout, deal) << std::endl;
}

void printPBN(const kestrin::Hands& deal) {
    deal.writePBNDeal(std::cout, 0, kestrin::fullPack) << std::endl;
}
