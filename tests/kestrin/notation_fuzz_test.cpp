// Every reader of notation fed random text: each one reads it or throws a
// std::exception, and always ends. The sanitizer build checks the memory.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "kestrin/card.h"
#include "kestrin/hand_notation.h"
#include "kestrin/interactive_solver.h"
#include "kestrin/pbn_parser.h"
#include "kestrin/prepared_hands.h"
#include "test_scale.h"

using namespace kestrin;

namespace {

// Mostly the characters the readers look at, so that the texts get deep into
// them, with a share of arbitrary bytes.
std::string randomText(std::mt19937_64& random) {
    static const std::string notation = "AKQJT98765432akqjtx10.-=SHDCNEWshdcnew:,|  \t\n\r[]{};%\"*utU";
    // Texts are 0 to 119 bytes long. About one byte in eight is any value, zero and bytes above
    // 0x7f included, and the rest come from the notation alphabet.
    const std::size_t length = random() % 120;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        if (random() % 8 == 0)
            text.push_back(static_cast<char>(random()));
        else
            text.push_back(notation[random() % notation.size()]);
    }
    return text;
}

template <class Read>
void readsOrThrows(const std::string& text, Read&& read) {
    try {
        // Only std::exception is caught, so any other exception, a crash or an endless loop fails
        // the test; SUCCEED attaches the text to the record.
        read();
    } catch (const std::exception&) {
    }
    SUCCEED() << text;
}

// Every callback does nothing, so only the parser's own reading is exercised.
class NullHandler : public PBNParser::Handler {
    void tag(PBNParser&, const std::string&, const std::string&, const std::string&) override {}
    void sectionData(PBNParser&, const std::string&) override {}
    void escapeLine(PBNParser&, const std::string&) override {}
    void comment(PBNParser&, const std::string&) override {}
    void gameEnd(PBNParser&) override {}
    void dataEnd(PBNParser&) override {}
};

TEST(NotationFuzz, HandAndDealReadersEndOnAnyText) {
    // A fixed seed feeds the same texts on every run, so a failing text can be reproduced.
    std::mt19937_64 random(7331);
    const char* const orders[] = {"NESW", "ESWN", "SWNE", "WNES"};
    auto prepared = std::make_unique<PreparedHands>();
    // The round count passes through testing_support::scaled, and one PreparedHands object serves
    // every round.
    for (int round = 0; round < testing_support::scaled(3000); ++round) {
        const std::string text = randomText(random);
        const bool flag = random() & 1;
        const char* order = orders[random() % 4];
        CardSet set = 0;
        Hands hands{};
        // Each reader gets its own stream over the same text. The shared flag and player order are
        // drawn once per round, while the last bit is drawn afresh inside each call.
        readsOrThrows(text, [&] { parseCardSet(set, text, 0, flag, random() & 1); });
        readsOrThrows(text, [&] {
            std::istringstream in(text);
            hands.readHands(in, order, flag, random() & 1);
        });
        readsOrThrows(text, [&] {
            std::istringstream in(text);
            hands.readDiagram(in, flag, random() & 1);
        });
        readsOrThrows(text, [&] {
            std::istringstream in(text);
            hands.readPBNDeal(in);
        });
        readsOrThrows(text, [&] { hands.readLINDeal(text.c_str()); });
        readsOrThrows(text, [&] {
            std::istringstream in(text);
            hands.readLINDealFromStream(in);
        });
        readsOrThrows(text, [&] {
            std::istringstream in(text);
            prepared->readHands(in, order, flag, random() & 1);
        });
        readsOrThrows(text, [&] {
            std::istringstream in(text);
            prepared->readDiagram(in, flag, random() & 1);
        });
        readsOrThrows(text, [&] {
            std::istringstream in(text);
            in >> *prepared;
        });
    }
}

TEST(NotationFuzz, PlayCommandsEndOnAnyText) {
    std::mt19937_64 random(4242);
    auto solver = std::make_unique<InteractiveDDSolver>();
    std::istringstream deal("AKQJ.T98.765.432 T98.765.432.AKQJ 765.432.AKQJ.T98");
    // The deal is read once. Each round then picks a leader from 0 to 3 and a trump from 0 to 4
    // and calls reset before running the commands.
    solver->hands.readHands(deal, "NESW", true, false);
    for (int round = 0; round < testing_support::scaled(2000); ++round) {
        const std::string text = randomText(random);
        solver->leader = static_cast<int>(random() % 4);
        solver->trump = static_cast<int>(random() % 5);
        solver->reset();
        readsOrThrows(text, [&] { solver->executeCommands(text.c_str(), random() & 1); });
        // Whatever the commands, the play history must never hold more than 52 entries.
        EXPECT_LE(solver->history.size(), 52u) << text;
    }
}

TEST(NotationFuzz, PbnReaderEndsOnAnyText) {
    std::mt19937_64 random(99);
    NullHandler handler;
    for (int round = 0; round < testing_support::scaled(3000); ++round) {
        const std::string text = randomText(random);
        // A fresh parser for each text, so no state carries over from an earlier round.
        PBNParser parser(&handler);
        readsOrThrows(text, [&] {
            // Fed in random pieces, as a file is read.
            std::size_t at = 0;
            while (at < text.size()) {
                // Pieces of 1 to 16 bytes, so tokens are split across parse calls before finish
                // closes the data.
                const std::size_t piece = 1 + random() % 16;
                const std::size_t end = std::min(text.size(), at + piece);
                parser.parse(text.data() + at, text.data() + end);
                at = end;
            }
            parser.finish();
        });
    }
}

}  // namespace
