#include "dealer/deal_printers.h"

#include <cerrno>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>

#include "dealer/deal_print_queue.h"
#include "dealer/stop_signals.h"
#include "kestrin/deal_writers.h"
#include "kestrin/hand_notation.h"

namespace {

// Blank runs of the short layout: North and South stand over West's start,
// East follows West's text after a fixed gap.
constexpr const char* kShortIndent = "           ";  // 11 blanks
constexpr const char* kShortGap = "      ";          // 6 blanks

// A deal's text, gathered in memory and handed to standard output in one
// write: whatever stops the program (a signal, a closed pipe), the output
// ends between two deals, never inside one (stop_signals.h keeps a terminal
// from taking a part of that write only). The line ends that flush on
// the way (std::endl of the diagram writer) stay in here. One per thread,
// and its room is kept, so printing allocates nothing after the first deal.
class DealText : public std::streambuf {
public:
    // Empty, and in a good state whatever became of the last deal.
    std::ostream& stream() {
        text.clear();
        out.clear();
        return out;
    }
    // A deal the stream could not take whole (its buffer could not grow) is
    // not written at all.
    void writeOut() {
        if (!out) throw outputError(ENOMEM);
        writeStandardOutput(text.data(), text.size());
    }

private:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) text.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        text.append(s, static_cast<std::size_t>(n));
        return n;
    }

    std::string text;
    std::ostream out{this};
};

DealText& dealText() {
    thread_local DealText text;
    return text;
}

// Writes one deal with write(stream) and hands it to standard output. Memory
// that runs out while the writer itself allocates fails the deal as well.
template <class Write>
void printDeal(Write write) {
    DealText& text = dealText();
    try {
        write(text.stream());
    } catch (const std::bad_alloc&) {
        throw outputError(ENOMEM);
    }
    text.writeOut();
}

}  // namespace

void printNone(const kestrin::Hands&) {}

void printNESW(const kestrin::Hands& deal) {
    printDeal([&](std::ostream& os) {
        kestrin::writeHand(os, deal[0]) << ' ';
        kestrin::writeHand(os, deal[1]) << ' ';
        kestrin::writeHand(os, deal[2]) << ' ';
        kestrin::writeHand(os, deal[3]) << '\n';
    });
}

void printShort(const kestrin::Hands& deal) {
    printDeal([&](std::ostream& os) {
        kestrin::writeHand(os << kShortIndent, deal[0]) << '\n';
        kestrin::writeHand(os, deal[3]) << kShortGap;
        kestrin::writeHand(os, deal[1]) << '\n';
        kestrin::writeHand(os << kShortIndent, deal[2]) << '\n';
        os << '\n';
    });
}

void printFull(const kestrin::Hands& deal) {
    printDeal([&](std::ostream& os) { kestrin::printDiagram(os, deal) << '\n'; });
}

void printPBN(const kestrin::Hands& deal) {
    printDeal([&](std::ostream& os) { deal.writePBNDeal(os, 0, kestrin::fullPack) << '\n'; });
}
