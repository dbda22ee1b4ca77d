// The program's message boxes: they fit a 1024-pixel screen whatever they
// show, lose nothing of a text that fits their height, and answer Enter and
// Escape as FLTK's boxes do.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/fl_ask.H>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "analysis/lua_dealers.h"
#include "analysis/monte_carlo_solver.h"
#include "box_watch.h"
#include "gui/offscreen.h"
#include "gui/panekit/message_box.h"
#include "gui/panekit/message_boxes.h"
#include "gui/panekit/text_wrap.h"
#include "gui/problem_dialog.h"
#include "gui/single_dummy_problem_model.h"
#include "hand_text.h"
#include "ui_language.h"

namespace {

using testing_support::hand;

// One unit a byte: the widths of the cases below are easy to count.
int bytes(std::string_view s) { return static_cast<int>(s.size()); }

TEST(WrapText, BreaksAtSpacesAndInsideOverLongWordsOnly) {
    const struct {
        const char* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 5, {""}},
        {"short", 5, {"short"}},
        {"aaa bbb ccc", 7, {"aaa bbb", "ccc"}},
        {"aaa bbb ccc", 6, {"aaa", "bbb", "ccc"}},
        {"one\ntwo three", 5, {"one", "two", "three"}},    // its own breaks stay
        {"first line\n\nthird", 20, {"first line", "", "third"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},          // no space: cut where it must
        {"ab cdefghij", 4, {"ab", "cdef", "ghij"}},
        {"ab  cd", 3, {"ab ", "cd"}},                        // a second space stays
        {"\xc4\x85\xc4\x85\xc4\x85", 3, {"\xc4\x85", "\xc4\x85", "\xc4\x85"}},  // whole characters
        {"x \xc4\x85\xc4\x85", 1, {"x", "\xc4\x85", "\xc4\x85"}},  // one at least, however wide
    };
    for (const auto& c : cases) {
        const WrappedText wrapped = wrapText(c.text, c.width, 100, bytes);
        EXPECT_EQ(wrapped.lines, c.lines) << '"' << c.text << "\" in " << c.width;
        EXPECT_FALSE(wrapped.cut) << c.text;
    }
}

// A text of any length costs the lines kept: a word of a million bytes
// wrapped into three lines takes a few dozen measurements.
TEST(WrapText, StopsAfterTheLinesKept) {
    int measured = 0;
    const TextWidth counting = [&](std::string_view s) {
        ++measured;
        return bytes(s);
    };
    const WrappedText word = wrapText(std::string(1000000, 'x'), 100, 3, counting);
    EXPECT_EQ(word.lines, std::vector<std::string>(3, std::string(100, 'x')));
    EXPECT_TRUE(word.cut);
    EXPECT_LT(measured, 100);
    const WrappedText words = wrapText("a b c d", 1, 2, bytes);
    EXPECT_EQ(words.lines, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(words.cut);
    const struct {
        const char* text;
        std::vector<std::string> lines;
        bool cut;
    } atTheLimit[] = {
        {"a b", {"a", "b"}, false},
        {"a\nb\n", {"a", "b"}, false},  // the last line break starts no line
        {"a\nb\n\n", {"a", "b"}, true},
        {"a\nb\nc", {"a", "b"}, true},
    };
    for (const auto& c : atTheLimit) {
        const WrappedText wrapped = wrapText(c.text, 1, 2, bytes);
        EXPECT_EQ(wrapped.lines, c.lines) << '"' << c.text << '"';
        EXPECT_EQ(wrapped.cut, c.cut) << '"' << c.text << '"';
    }
}

// The long messages of the program, in both languages, with the real
// boxes: each fits, and reads as written, line by line.
struct SlowFactory : CardsDealer::Factory {
    CardsDealer* create(const SingleDummyProblem& p, std::mt19937_64& rng) override {
        return new LuaCardsDealer(p, rng, "local s = string.rep('x', 1e6) return false", 0.05);
    }
};

TEST(MessageBox, TheProgramsLongMessagesFitTheScreen) {
    REQUIRE_DISPLAY();
    for (const char* language : {"en", "pl"}) {
        UiLanguage ui(language);
        BoxWatch watch;
        SingleDummyProblem problem{hand("AKQJT.Q43.KJT.32"), hand("98765.AK2.A98.AQ"), 0};
        problem.playCard(kestrin::packCard(kestrin::Clubs, kestrin::rankBitFromChar('4')));
        MonteCarloSolver solver(&problem, std::make_shared<SlowFactory>(), 1);
        SingleDummyProblemModel model{&problem, &solver};
        model.moreCalculation();  // a deal too slow for the calculation

        ProblemDealDialog dialog;
        dialog.dummyInput.value("98765.AK2.A98.AQ");
        dialog.declarerInput.value("AKQJT.Q43.KJT.32");
        dialog.constraintTestSeconds = 0.05;
        dialog.constraintsBuffer.text("while true do end");
        EXPECT_FALSE(dialog.validate());  // the dialog's test too slow

        ASSERT_EQ(watch.seen.size(), 2u) << language;
        const std::string deal = language == std::string("en")
                                     ? "Drawing one deal took the constraints function more than 0.05 seconds of CPU "
                                       "time, and the calculation was stopped: the constraints function is too "
                                       "slow, or it may never return."
                                     : "Wylosowanie jednego rozdania zajęło funkcji ograniczeń ponad 0.05 s czasu "
                                       "procesora i obliczenia przerwano: funkcja ograniczeń jest zbyt wolna albo "
                                       "może się nigdy nie kończyć.";
        const std::string test = language == std::string("en")
                                     ? "The test of 100000 deals took more than 0.05 seconds of CPU time and was "
                                       "stopped: the constraints function is too slow, or it may never return."
                                     : "Test na 100000 rozdaniach trwał ponad 0.05 s czasu procesora i został "
                                       "przerwany: funkcja ograniczeń jest zbyt wolna albo może się nigdy nie "
                                       "kończyć.";
        // The box breaks the lines, at spaces.
        std::vector<std::string> read = watch.texts();
        for (std::string& text : read) std::replace(text.begin(), text.end(), '\n', ' ');
        EXPECT_EQ(read, (std::vector<std::string>{deal, test})) << language;
        for (const BoxWatch::Seen& box : watch.seen)
            EXPECT_LE(box.w, messageBoxMaxWidth) << language << ": " << box.label;
    }
}

std::string without(std::string text, char gone) {
    text.erase(std::remove(text.begin(), text.end(), gone), text.end());
    return text;
}

// Any text: a long line wraps at its spaces, a word without any is cut where
// it must, and nothing is lost; a text too long for the height ends with a
// mark, the box still on the screen.
TEST(MessageBox, AnyTextFitsAndLosesNothingThatFits) {
    REQUIRE_DISPLAY();
    std::string sentence;
    for (int i = 0; i < 40; ++i) sentence += "[string \"filter\"]:1: attempt to index a nil value ";
    const std::string word = "x@" + std::string(1500, 'w');
    const std::string polish = std::string(30, ' ') + "Zażółć gęślą jaźń " + std::string(200, 'z');
    for (const std::string& text : {sentence, word, polish}) {
        BoxWatch watch;
        alertText(text);
        ASSERT_EQ(watch.seen.size(), 1u);
        EXPECT_LE(watch.seen[0].w, messageBoxMaxWidth) << text.substr(0, 40);
        EXPECT_LE(watch.seen[0].h, messageBoxMaxHeight) << text.substr(0, 40);
        const std::string shown = watch.texts()[0];
        EXPECT_NE(shown.find('\n'), std::string::npos) << "wrapped: " << text.substr(0, 40);
        if (text.find(' ') == std::string::npos)
            EXPECT_EQ(without(shown, '\n'), text);
        else
            EXPECT_EQ(without(without(shown, '\n'), ' '), without(text, ' '));
    }
    BoxWatch watch;
    const bool yes = askYesNo(std::string(20000, 'q') + "?");
    EXPECT_TRUE(yes) << "Enter";
    ASSERT_EQ(watch.seen.size(), 1u);
    EXPECT_LE(watch.seen[0].w, messageBoxMaxWidth);
    EXPECT_LE(watch.seen[0].h, messageBoxMaxHeight);
    const std::string cut = watch.texts()[0];
    EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026") << "the mark of a cut text";
}

// Control characters show as FLTK draws them, a zero byte included; an
// empty first line stays.
TEST(MessageBox, ControlCharactersShowAsFltkDrawsThem) {
    REQUIRE_DISPLAY();
    BoxWatch watch;
    alertText(std::string("\na\tb\0c\x7f", 7));
    ASSERT_EQ(watch.seen.size(), 1u);
    EXPECT_EQ(watch.texts()[0], "\na       b^@c^?");
}

// An error let out while a box opened inside another is open waits until
// the outer box has closed too: shown when the inner one closes, it would
// stand over the outer box that is still waiting for its answer.
TEST(MessageBox, ErrorsWaitUntilTheOuterOfNestedBoxesCloses) {
    REQUIRE_DISPLAY();
    static std::vector<std::string> events;
    events.clear();
    const AlertHandler saved = setAlertHandler([](const std::string& text) {
        events.push_back(text);
        if (text == "late") return;  // the queued error: noted, no box
        runMessageBox(MessageKind::alert, text, fl_close);
        events.push_back(text + " closed");
    });
    struct Steps {
        static void closeTopBox(void*) {
            if (Fl_Window* box = Fl::modal()) box->hide();
        }
        static void throwThenClose(void*) {
            Fl::add_timeout(0.0, closeTopBox);
            throw std::runtime_error("late");
        }
        // Runs inside the outer box: the inner box, whose loop lets the
        // error out; then the outer box closes.
        static void openInner(void*) {
            Fl::add_timeout(0.0, throwThenClose);
            alertText("inner");
            Fl::add_timeout(0.0, closeTopBox);
        }
    };
    Fl::add_timeout(0.0, Steps::openInner);
    alertText("outer");
    setAlertHandler(saved);
    EXPECT_EQ(events, (std::vector<std::string>{"outer", "inner", "inner closed", "outer closed",
                                                "late"}));
}

// Enter presses the default button, Escape the other answer; the buttons
// carry FLTK's labels of the language in use.
TEST(MessageBox, AnswersAndLabelsAsFltksBoxes) {
    REQUIRE_DISPLAY();
    for (const char* language : {"en", "pl"}) {
        UiLanguage ui(language);
        for (const int key : {FL_Enter, FL_Escape}) {
            BoxWatch watch(key);
            EXPECT_EQ(askYesNo("Continue?"), key == FL_Enter) << language << " " << key;
            EXPECT_EQ(watch.texts(), std::vector<std::string>{"Continue?"});
        }
        struct Labels {
            static void look(void* data) {
                auto* labels = static_cast<std::vector<std::string>*>(data);
                if (Fl_Window* box = Fl::modal()) {
                    for (int i = 0; i < box->children(); ++i)
                        if (auto* b = dynamic_cast<Fl_Button*>(box->child(i))) labels->push_back(b->label());
                    box->hide();
                } else {
                    Fl::repeat_timeout(0.02, look, data);
                }
            }
        };
        std::vector<std::string> alertLabels, questionLabels;
        Fl::add_timeout(0.02, Labels::look, &alertLabels);
        alertText("x");
        Fl::add_timeout(0.02, Labels::look, &questionLabels);
        askYesNo("y");
        EXPECT_EQ(alertLabels, std::vector<std::string>{fl_close}) << language;
        EXPECT_EQ(questionLabels, (std::vector<std::string>{fl_yes, fl_no})) << language;
    }
}

}  // namespace
