// The problem dialog's checks and the "problem setup" hand-over, with the
// alert and question boxes answered by the tests.
#include <gtest/gtest.h>

#include <FL/Fl.H>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/dual_swap.h"
#include "analysis/lua_dealers.h"
#include "analysis/monte_carlo_solver.h"
#include "analysis/problem_fixtures.h"
#include "event_wait.h"
#include "gui/constraint_test.h"
#include "gui/offscreen.h"
#include "gui/panekit/message_boxes.h"
#include "gui/problem_dialog.h"
#include "gui/single_dummy_problem_model.h"
#include "gui/solver_choices.h"
#include "kestrin/parser_error.h"
#include "scripting/filter.h"
#include "scripting/lua_memory.h"
#include "ui_language.h"

namespace {

using fixtures::hand;

// Records every alert and question, with the widget focused when it came.
struct MessageLog {
    struct Entry {
        std::string text;
        Fl_Widget* focus;
    };
    std::vector<Entry> alerts, questions;
    bool answer = false;
    // The real boxes take the focus away; the dialog must get it back.
    Fl_Widget* stealFocusTo = nullptr;

    MessageLog() {
        oldAlert = setAlertHandler([this](const std::string& text) {
            alerts.push_back({text, Fl::focus()});
            if (stealFocusTo) Fl::focus(stealFocusTo);
        });
        oldQuestion = setQuestionHandler([this](const std::string& text) {
            questions.push_back({text, Fl::focus()});
            if (stealFocusTo) Fl::focus(stealFocusTo);
            return answer;
        });
    }
    ~MessageLog() {
        setAlertHandler(oldAlert);
        setQuestionHandler(oldQuestion);
    }
    AlertHandler oldAlert;
    QuestionHandler oldQuestion;
};

struct Fields {
    const char* dummy;
    const char* left;
    const char* right;
    const char* declarer;
    const char* unknown;
};

void fill(ProblemDealDialog& dialog, const Fields& f) {
    dialog.dummyInput.value(f.dummy);
    dialog.leftOpponentInput.value(f.left);
    dialog.rightOpponentInput.value(f.right);
    dialog.declarerInput.value(f.declarer);
    dialog.unknownInput.value(f.unknown);
}

struct ChecksTest : ::testing::Test {
    void SetUp() override {
        REQUIRE_DISPLAY();
        ProblemDealDialog::lastSolverChoice = 0;
        dialog = std::make_unique<ProblemDealDialog>();
        ASSERT_TRUE(showDrawn(*dialog));
    }
    void TearDown() override {
        if (dialog) dialog->hide();
        Fl::check();
    }
    std::unique_ptr<ProblemDealDialog> dialog;
};

using Target = Fl_Input ProblemDealDialog::*;

// Each case is one input fault: validate must refuse it, raise exactly one alert, ask no question,
// and leave the focus on the field it blames, both while the alert is up and after it closes.
TEST_F(ChecksTest, EachFaultAlertsAndMovesTheFocus) {
    // The two cases where the unknown field holds fewer cards than the defenders lack share this
    // message; neither moves the focus.
    const char* const fewer =
        "Declarer line has different number of cards than defenders.";
    const struct Case {
        const char* name;
        Fields fields;
        std::string alert;
        Target focus;  // null: the focus stays where it was
    } cases[] = {
        {"all empty", {"", "", "", "", ""}, "Cards are required.", &ProblemDealDialog::dummyInput},
        {"declarer short",
         {"98765.AK2.A98.AQ", "", "", "AKQJT.Q43.KJT.3", ""},
         "Dummy and declarer should have the same number of cards.\n"
         "Dummy has 13, and declarer has 12 cards.",
         &ProblemDealDialog::declarerInput},
        {"dummy short",
         {"98765.AK2.A98.A", "", "", "AKQJT.Q43.KJT.32", ""},
         "Dummy and declarer should have the same number of cards.\n"
         "Dummy has 12, and declarer has 13 cards.",
         &ProblemDealDialog::dummyInput},
        {"card in two fields",
         {"98765.AK2.A98.AQ", "", "", "AKQJT.Q43.KJT.A2", ""},
         "", &ProblemDealDialog::declarerInput},
        {"left opponent too long",
         {"AK...", "QJT...", "", "32...", ""},
         "Left hand oponent can't has more cards than declarer has.\n"
         "LHO has 3, and declarer has 2 cards.",
         &ProblemDealDialog::leftOpponentInput},
        {"right opponent too long",
         {"AK...", "", "QJT...", "32...", ""},
         "Right hand oponent can't has more cards than declarer has.\n"
         "RHO has 3, and declarer has 2 cards.",
         &ProblemDealDialog::rightOpponentInput},
        {"double dummy with unknown cards",
         {"AKQJT...", "98765...", ".AKQJT..", "..AKQJT.", "...AK"},
         "Problem looks for double dummy, but 2 unkown cards found.",
         &ProblemDealDialog::unknownInput},
        {"nothing to deduce from",
         {"AKQJT...", "", "", ".AKQJT..", ""},
         "Can't deduce unknown oponents cards. This is possible only when both, dummy and "
         "declarer have 13 cards each.\nDummy has 5, and declarer has 5 cards.",
         &ProblemDealDialog::unknownInput},
        {"unknown one short",
         {"AKQJT...", "98...", "", ".AKQJT..", "..AKQJT."},
         fewer, nullptr},
        {"unknown cards fewer than the defenders'",
         {"AKQJT98765432...", "", "", ".AKQJT98765432..", "..AKQJT98765432."},
         fewer, nullptr},
        {"bad notation",
         {"AKX...", "", "", "", ""},
         "", &ProblemDealDialog::dummyInput},
    };
    // A fresh MessageLog per case makes the counts start at zero and puts the previous handlers
    // back at the end of each iteration.
    for (const Case& c : cases) {
        MessageLog log;
        fill(*dialog, c.fields);
        // The focus starts on a widget that no case blames, so the cases with a null target can
        // tell "stayed" from "moved".
        dialog->levelChoice.take_focus();
        Fl_Widget* before = Fl::focus();
        // Imitates a real box taking the focus to Cancel. A dialog that only set the focus before
        // the alert would pass the first focus check but fail the second.
        log.stealFocusTo = &dialog->okCancel.cancelButton;
        EXPECT_FALSE(dialog->validate()) << c.name;
        ASSERT_EQ(log.alerts.size(), 1u) << c.name;
        // An empty expected text means the parser supplies the message, so only the count and the
        // focus are checked here.
        if (!c.alert.empty()) {
            EXPECT_EQ(log.alerts[0].text, c.alert) << c.name;
        }
        // The member pointer is applied to this dialog to get the blamed input. A null target
        // falls back to the widget focused before validate.
        Fl_Widget* expected = c.focus ? &((*dialog).*c.focus) : before;
        EXPECT_EQ(log.alerts[0].focus, expected) << c.name << ": focus during the alert";
        EXPECT_EQ(Fl::focus(), expected) << c.name << ": focus after the alert closed";
        EXPECT_TRUE(log.questions.empty()) << c.name;
    }
}

// The last suit's ace appears in both the dummy line and the declarer line. The alert must be
// exactly what parseCardSet throws when it parses the declarer line with the dummy's cards already
// taken.
TEST_F(ChecksTest, NotationErrorsShowTheParserMessage) {
    MessageLog log;
    fill(*dialog, {"98765.AK2.A98.AQ", "", "", "AKQJT.Q43.KJT.A2", ""});
    EXPECT_FALSE(dialog->validate());
    ASSERT_EQ(log.alerts.size(), 1u);
    // Only the exception text matters; the parsed set is discarded.
    kestrin::CardSet out = 0;
    std::string expected;
    try {
        kestrin::parseCardSet(out, "AKQJT.Q43.KJT.A2", hand("98765.AK2.A98.AQ"), true, false);
    } catch (const std::exception& e) {
        expected = e.what();
    }
    // Stops the test if the parser accepted the line, since the text comparison would then prove
    // nothing.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(log.alerts[0].text, expected);
}

TEST_F(ChecksTest, AcceptedProblemsAreStored) {
    // In the first case dummy and declarer hold 13 cards each, so the unknown set is the
    // complement of their 26 cards. The second case takes the typed unknown field as it is. The
    // third case has all four hands given, so no unknown cards remain.
    const struct Case {
        const char* name;
        Fields fields;
        kestrin::CardSet unknown;
    } cases[] = {
        {"deduced unknown set",
         {"98765.AK2.A98.AQ", "", "", "AKQJT.Q43.KJT.32", ""},
         kestrin::complementOf(hand("98765.AK2.A98.AQ") | hand("AKQJT.Q43.KJT.32"))},
        {"left opponent known in part",
         {"AKQJT...", "98...", "", ".AKQJT..", "..AKQJT.JT9"},
         hand("..AKQJT.JT9")},
        {"double dummy",
         {"AKQJT...", "98765...", ".AKQJT..", "..AKQJT.", ""},
         0},
    };
    for (const Case& c : cases) {
        MessageLog log;
        fill(*dialog, c.fields);
        // The chosen indices go straight into the problem: level 2, trump 3, doubled 1, vulnerable
        // true and tricksTaken 4, as the checks below expect.
        dialog->levelChoice.value(2);
        dialog->strainChoice.value(3);
        dialog->doublingChoice.value(1);
        dialog->vulnerabilityChoice.value(1);
        dialog->tricksChoice.value(4);
        EXPECT_TRUE(dialog->validate()) << c.name;
        // Printing the first alert makes a failure show which check refused.
        EXPECT_TRUE(log.alerts.empty()) << c.name << ": " << (log.alerts.empty() ? "" : log.alerts[0].text);
        const SingleDummyProblem& p = dialog->problem;
        EXPECT_EQ(p.currentUnknown(), c.unknown) << c.name;
        // validate leaves exactly one unknown-card entry and no cards played.
        EXPECT_EQ(p.unknownCards.size(), 1u);
        EXPECT_EQ(p.hands[dummySeat], hand(c.fields.dummy)) << c.name;
        EXPECT_EQ(p.hands[declarerSeat], hand(c.fields.declarer)) << c.name;
        EXPECT_EQ(p.level, 2);
        EXPECT_EQ(p.trump, 3);
        EXPECT_EQ(p.doubled, 1);
        EXPECT_TRUE(p.vulnerable);
        EXPECT_EQ(p.tricksTaken, 4);
        EXPECT_TRUE(p.played.empty());
    }
}

// The leader choice items, in order, stand for West, dummy, East and declarer. Each item must
// leave exactly that one seat in leaders.
TEST_F(ChecksTest, LeaderItemsMapToSeats) {
    MessageLog log;
    fill(*dialog, {"98765.AK2.A98.AQ", "", "", "AKQJT.Q43.KJT.32", ""});
    const int seats[] = {kestrin::West, dummySeat, kestrin::East, declarerSeat};
    for (int item = 0; item < 4; ++item) {
        dialog->leaderChoice.value(item);
        ASSERT_TRUE(dialog->validate());
        EXPECT_EQ(dialog->problem.leaders, std::vector<int>{seats[item]}) << item;
    }
}

// validate runs the constraint script over test deals. A script that accepts is silent, one that
// refuses every deal asks a question, and one that fails raises an alert.
TEST_F(ChecksTest, ConstraintsAreTriedBeforeAcceptance) {
    fill(*dialog, {"98765.AK2.A98.AQ", "", "", "AKQJT.Q43.KJT.32", ""});
    // Any finite weight above 0 accepts, the largest and the smallest double too.
    for (const char* accepting : {"return W:hcp() >= 0", "return 1.7976931348623157e308",
                                  "return 4.9406564584124654e-324"}) {
        // Each script gets its own log, so a question from one would not be counted against
        // another.
        MessageLog log;
        dialog->constraintsBuffer.text(accepting);
        EXPECT_TRUE(dialog->validate()) << accepting;
        EXPECT_TRUE(log.alerts.empty()) << accepting;
        EXPECT_TRUE(log.questions.empty()) << accepting << ": a constraint that accepts asks nothing";
    }
    {
        MessageLog log;
        dialog->constraintsBuffer.text("return false");
        // The focus is put elsewhere first, so the move to the editor after "no" can be seen.
        dialog->levelChoice.take_focus();
        // Answering no makes validate refuse and return the user to the constraint.
        log.answer = false;
        EXPECT_FALSE(dialog->validate());
        ASSERT_EQ(log.questions.size(), 1u);
        EXPECT_EQ(log.questions[0].text,
                  "Tests of constraints function show that it doesn't accept (almost?) any deal.\n"
                  "It returns 0 (false) for all, 100000 deals using in tests.\n\n"
                  "Do you want to continue and use this function anyway?\n"
                  "(answering `no' allows to change constraints function)");
        EXPECT_EQ(Fl::focus(), &dialog->constraintsEditor) << "No returns to the editor";
        // The same refusing script is accepted once the question is answered yes.
        log.answer = true;
        EXPECT_TRUE(dialog->validate()) << "Yes accepts";
    }
    // Each failing script must produce one alert containing the given words, and no question.
    const struct {
        const char* script;
        const char* words;  // part of Lua's message
    } failing[] = {
        {"return (", "unexpected symbol"},
        {"return nil + 1", "arithmetic"},
        // Lua's line numbers are the constraint's own, at its end too.
        {"\n\nreturn (", "]:3: unexpected symbol near 'end'"},
        // Finalizers run outside the time limit, native code could remove it.
        {"setmetatable({}, {__gc = function() while true do end end}) return true",
         "__gc is not available to constraints"},
        {"return package.loadlib('liblua5.2.so.0', 'luaopen_debug') ~= nil", "package.loadlib is not available"},
        // West holds none of the defenders' four honours in some deals.
        {"return E:hcp() / W:hcp()", "returned inf: a deal's weight must be a finite number."},
        {"return -math.huge", "returned -inf: a deal's weight must be a finite number."},
        {"return 0/0", "returned nan: a deal's weight must be a finite number."},
    };
    for (const auto& f : failing) {
        MessageLog log;
        dialog->constraintsBuffer.text(f.script);
        EXPECT_FALSE(dialog->validate()) << f.script;
        ASSERT_EQ(log.alerts.size(), 1u) << f.script;
        EXPECT_NE(log.alerts[0].text.find(f.words), std::string::npos) << log.alerts[0].text;
        EXPECT_TRUE(log.questions.empty());
    }
    // A message of eight million bytes is shown cut, at once.
    const std::string mark = kestrin::cutTextMark;
    // The expected text is made of whole two-character pairs, backslash then zero, which is how
    // each NUL byte shows in the alert. A pair is added only if it fits in messageTextBytes less
    // the mark's length, so the text never runs past the limit and never ends in half a pair.
    std::string zeros;
    while (zeros.size() + 2 <= kestrin::messageTextBytes - mark.size()) zeros += "\\0";
    MessageLog log;
    // The script builds 2^23 = 8388608 NUL bytes. Level 0 in error adds no position prefix, so the
    // message is only those bytes.
    dialog->constraintsBuffer.text("error(string.rep('\\0', 2^23), 0)");
    EXPECT_FALSE(dialog->validate());
    ASSERT_EQ(log.alerts.size(), 1u);
    // The alert is exactly the whole pairs that fit, followed by the cut mark.
    EXPECT_EQ(log.alerts[0].text, zeros + mark);
}

// A constraint that never returns, in its body or after it, or that is
// merely too slow for the test (one long library call per deal), is
// stopped by the test's time limit: an alert says what took too long and
// the dialog stays open with everything as typed.
TEST_F(ChecksTest, ConstraintThatNeverReturnsIsStoppedAndRefused) {
    fill(*dialog, {"98765.AK2.A98.AQ", "", "", "AKQJT.Q43.KJT.32", ""});
    // A short CPU limit keeps the test quick; the alert quotes this value as 0.05.
    dialog->constraintTestSeconds = 0.05;
    // The third script closes, with end, the body the constraint is placed in, so its loop runs
    // after that body. Others hide the loop inside pcall, an xpcall handler or coroutines, or
    // spend the time in long string library calls.
    for (const char* script : {"while true do end", "if W:hcp() > 30 then return true end while true do end",
                               "end while true do end local function rest()",
                               "local s = string.rep('x', 1e6) return #s > 0",
                               "pcall(debug.sethook) while true do end",
                               "xpcall(function() while true do end end, function() while true do end end)",
                               "pcall(coroutine.wrap(function() while true do end end)) "
                               "while true do pcall(function() while true do end end) end",
                               "coroutine.wrap(function() for i = 1, 1e9 do local s = string.rep('x', 1e7) end end)()",
                               "local s = string.rep('x', 1e7) for i = 1, 1e9 do s:find('y', 1, true) end"}) {
        MessageLog log;
        dialog->constraintsBuffer.text(script);
        // Every script must give one alert with the fixed too-slow text and no question. The dummy
        // field and the constraint text must be left exactly as typed.
        EXPECT_FALSE(dialog->validate()) << script;
        ASSERT_EQ(log.alerts.size(), 1u) << script;
        EXPECT_EQ(log.alerts[0].text,
                  "The test of 100000 deals took more than 0.05 seconds of CPU time and was stopped: "
                  "the constraints function is too slow, or it may never return.")
            << script;
        EXPECT_TRUE(log.questions.empty()) << script;
        // The dialog's fields are untouched after the refusal.
        EXPECT_STREQ(dialog->dummyInput.value(), "98765.AK2.A98.AQ");
        EXPECT_EQ(dialog->constraintsText(), script);
    }
}

TEST_F(ChecksTest, TooSlowMessageInPolish) {
    fill(*dialog, {"98765.AK2.A98.AQ", "", "", "AKQJT.Q43.KJT.32", ""});
    // The quoted limit in the Polish text comes from this value too.
    dialog->constraintTestSeconds = 0.05;
    dialog->constraintsBuffer.text("while true do end");
    MessageLog log;
    {
        // The language is switched only while validate runs, so the alert is formed in Polish and
        // the setting reverts when this scope ends.
        UiLanguage polish("pl");
        EXPECT_FALSE(dialog->validate());
    }
    ASSERT_EQ(log.alerts.size(), 1u);
    EXPECT_EQ(log.alerts[0].text,
              "Test na 100000 rozdaniach trwał ponad 0.05 s czasu procesora i został przerwany: "
              "funkcja ograniczeń jest zbyt wolna albo może się nigdy nie kończyć.");
}

// The test's Lua state has a memory budget: a constraint that asks for more
// fails at once with Lua's memory error; the dialog stays open.
TEST_F(ChecksTest, ConstraintPastItsMemoryBudgetIsRefusedAtOnce) {
    fill(*dialog, {"98765.AK2.A98.AQ", "", "", "AKQJT.Q43.KJT.32", ""});
    dialog->constraintTestSeconds = 60;  // the budget, not the time limit, stops them
    // The first case makes one huge string under the default budget. The second grows a table
    // until 8 << 20 = 8388608 bytes is passed. The third keeps a global across deals, so its
    // memory grows deal by deal.
    const struct {
        const char* script;
        std::size_t budget;
    } cases[] = {
        {"local s = string.rep('x', 1e9) return #s > 0", constraintMemoryBytes},
        {"local t = {} for i = 1, 1e9 do t[i] = i end return true", std::size_t{8} << 20},
        {"kept = kept or {} kept[#kept + 1] = string.rep('x', 1000) return true", std::size_t{8} << 20},
    };
    for (const auto& c : cases) {
        MessageLog log;
        dialog->constraintTestMemoryBytes = c.budget;
        dialog->constraintsBuffer.text(c.script);
        EXPECT_FALSE(dialog->validate()) << c.script;
        ASSERT_EQ(log.alerts.size(), 1u) << c.script;
        // The alert is exactly Lua's memory error text, with nothing added.
        EXPECT_EQ(log.alerts[0].text, "not enough memory") << c.script;
        // The refused script stays in the editor as typed.
        EXPECT_EQ(dialog->constraintsText(), c.script);
    }
}

// Hooks belong to the time limit: a constraint that sets one is refused
// with a message that says so.
TEST_F(ChecksTest, ConstraintSettingAHookIsRefused) {
    fill(*dialog, {"98765.AK2.A98.AQ", "", "", "AKQJT.Q43.KJT.32", ""});
    dialog->constraintTestSeconds = 0.05;
    // Both forms of the hook call must be refused: with no arguments, and with a function, an
    // empty mask and a count.
    for (const char* script :
         {"debug.sethook() while true do end", "debug.sethook(function() end, '', 1000) while true do end"}) {
        MessageLog log;
        dialog->constraintsBuffer.text(script);
        EXPECT_FALSE(dialog->validate()) << script;
        ASSERT_EQ(log.alerts.size(), 1u) << script;
        EXPECT_NE(log.alerts[0].text.find("debug.sethook is not available"), std::string::npos)
            << log.alerts[0].text;
    }
}

// A comment may end a constraint, as the help page's examples do.
TEST_F(ChecksTest, ConstraintEndingInACommentIsAccepted) {
    fill(*dialog, {"98765.AK2.A98.AQ", "", "", "AKQJT.Q43.KJT.32", ""});
    // Two forms are tried: a comment after the return on the same line, and a comment on its own
    // last line.
    for (const char* script : {"return W:hcp() >= 0 -- West opened", "return true\n-- nothing else"}) {
        MessageLog log;
        dialog->constraintsBuffer.text(script);
        EXPECT_TRUE(dialog->validate()) << script;
        EXPECT_TRUE(log.alerts.empty()) << script << ": " << (log.alerts.empty() ? "" : log.alerts[0].text);
    }
}

// The best value is the largest weight bestFilterValue finds over 200 sampled completions of the
// default problem. Negative numbers and false count as 0, and true as 1.
TEST(ConstraintTest, BestValueOverCompletions) {
    SingleDummyProblem p = fixtures::defaultProblem();
    const struct {
        const char* script;
        double best;
    } cases[] = {
        {"return false", 0.0},
        {"return -3", 0.0},
        {"return 0.5", 0.5},
        {"return true", 1.0},
        // West holds all 26 unknown cards' share: 13 cards in every deal.
        {"return #W == 13 and #E == 13", 1.0},
        {"return #(W + E) ~= 26", 0.0},
    };
    for (const auto& c : cases) {
        // Each script gets a new Lua state, closed after its check.
        lua_State* L = luaL_newstate();
        loadFilterScript(L, c.script);
        // The fixed seed makes the sampled completions the same on every run.
        std::mt19937_64 rng(7);
        EXPECT_EQ(bestFilterValue(L, p, rng, 200), c.best) << c.script;
        lua_close(L);
    }
}

// Runs the "problem setup" button's callback, acting in the dialog once it is open.
void runSetup(SingleDummyProblemModel& model, std::function<void(ProblemDealDialog&)> act) {
    // Pending lives on this stack frame. The timeout reads it inside problemSetupCallback, before
    // this function returns, so the pointer stays valid.
    struct Pending {
        std::function<void(ProblemDealDialog&)> act;
        bool done = false;
    } pending{std::move(act)};
    // A zero-delay timeout runs on the first event-loop pass, which takes place inside the
    // dialog's modal wait.
    Fl::add_timeout(0.0, [](void* data) {
        auto* p = static_cast<Pending*>(data);
        // Fl::modal gives the window currently holding modal input, which must be the problem
        // dialog.
        auto* dialog = dynamic_cast<ProblemDealDialog*>(Fl::modal());
        // An ASSERT in this callback returns only from the lambda; done then stays false, and the
        // EXPECT after the callback reports it.
        ASSERT_NE(dialog, nullptr) << "the dialog is open and modal";
        p->done = true;
        p->act(*dialog);
    }, &pending);
    // Returns only after act has closed the dialog, with OK, Cancel or hide.
    problemSetupCallback(nullptr, &model);
    // False here means the dialog never became modal, or the timeout never fired.
    EXPECT_TRUE(pending.done);
}

// The problem and solver are raw heap objects given to the model. OK may replace them, so TearDown
// deletes whichever pair the model holds at the end.
struct SetupTest : ::testing::Test {
    void SetUp() override {
        REQUIRE_DISPLAY();
        ProblemDealDialog::lastSolverChoice = 0;
        problem = new SingleDummyProblem(fixtures::defaultProblem());
        solver = new MonteCarloSolver(
            problem, std::make_shared<CardsDealer::SimpleFactory<SimpleW1Dealer>>(), 1);
        model = std::make_unique<SingleDummyProblemModel>(problem, solver);
        window = std::make_unique<Fl_Window>(100, 100, "main");
        window->end();
        // The main window must be shown before the setup callback opens the dialog.
        ASSERT_TRUE(showDrawn(*window));
    }
    void TearDown() override {
        // Deleting through the model covers both the original pair and a pair installed by OK. The
        // tests null their own copies after a hand-over because the originals are gone then.
        if (model) {
            delete model->solver;
            delete model->problem;
        }
        window.reset();
    }
    SingleDummyProblem* problem = nullptr;
    SingleDummySolver* solver = nullptr;
    std::unique_ptr<SingleDummyProblemModel> model;
    std::unique_ptr<Fl_Window> window;
};

TEST_F(SetupTest, FailedCheckAndCancelLeaveTheModelAlone) {
    MessageLog log;
    // A card is played first, so the test can show that a refused check followed by Cancel keeps
    // the existing play.
    fixtures::play(*problem, {"C5"});
    const SingleDummyProblem before = *problem;
    runSetup(*model, [&](ProblemDealDialog& dialog) {
        EXPECT_STREQ(dialog.dummyInput.value(), "98765.AK2.A98.AQ");
        // A 12-card dummy against the 13-card declarer makes the check fail.
        dialog.dummyInput.value("98765.AK2.A98");
        // The solver choice is changed before the refusal, so the test shows Cancel does not store
        // it.
        dialog.solverChoice.value(6);
        // do_callback runs OK's handler as a click would.
        dialog.okCancel.okButton.do_callback();
        ASSERT_EQ(log.alerts.size(), 1u);
        EXPECT_TRUE(dialog.shown()) << "a failed check keeps the dialog open";
        EXPECT_STREQ(dialog.dummyInput.value(), "98765.AK2.A98") << "fields stay as typed";
        dialog.okCancel.cancelButton.do_callback();
    });
    EXPECT_EQ(model->problem, problem);
    EXPECT_EQ(model->solver, solver);
    // The model must keep the same objects, still holding the played card.
    EXPECT_TRUE(fixtures::sameProblem(*model->problem, before)) << "play kept, nothing changed";
    EXPECT_EQ(ProblemDealDialog::lastSolverChoice, 0) << "Cancel remembers nothing";
}

TEST_F(SetupTest, OkHandsTheNewPairToTheModel) {
    MessageLog log;
    runSetup(*model, [&](ProblemDealDialog& dialog) {
        // Dummy and declarer have 3 cards each, not 13, so the unknown cards cannot be deduced and
        // are typed instead: 6 cards, the 3 plus 3 held by the defenders.
        dialog.dummyInput.value("AQ2...");
        dialog.declarerInput.value("543...");
        dialog.unknownInput.value("KJT987...");
        // Leader item 3 is the declarer's seat, as LeaderItemsMapToSeats checks.
        dialog.leaderChoice.value(3);
        // Solver item 7 is odd, which selects a win/lose method. The checks below expect a
        // DualSolverSwap using winLoseMethod and a history-weighted dealer factory.
        dialog.solverChoice.value(7);
        dialog.estimatorChoice.value(2);
        dialog.okCancel.okButton.do_callback();
    });
    EXPECT_TRUE(log.alerts.empty());
    ASSERT_NE(model->solver, solver);
    ASSERT_NE(model->problem, problem);
    // OK deletes the old pair, so these pointers must not reach TearDown.
    problem = nullptr;  // deleted by the hand-over
    solver = nullptr;
    EXPECT_EQ(model->solver->problem, model->problem);
    EXPECT_NE(dynamic_cast<DualSolverSwap*>(model->solver), nullptr);
    EXPECT_EQ(static_cast<DualSolverSwap*>(model->solver)->method, &DualSolverSD::winLoseMethod);
    auto* weighted =
        dynamic_cast<CardsDealer::WeightFactory<WFromHistoryDealer>*>(model->solver->factory.get());
    ASSERT_NE(weighted, nullptr);
    EXPECT_EQ(weighted->quickCards, -1);
    EXPECT_EQ(model->problem->hands[dummySeat], hand("AQ2..."));
    EXPECT_EQ(model->problem->leaders, std::vector<int>{declarerSeat});
    EXPECT_EQ(ProblemDealDialog::lastSolverChoice, 7);
    // The new solver has already taken samples by the time the dialog has closed.
    EXPECT_NE(model->solver->samplesText(), "Sample size: 0") << "the new problem was analysed";

    // The next dialog shows the remembered solver; Cancel there keeps it.
    runSetup(*model, [&](ProblemDealDialog& dialog) {
        // The reopened dialog shows the remembered solver, the estimator and the unknown text.
        EXPECT_EQ(dialog.solverChoice.value(), 7);
        EXPECT_EQ(dialog.estimatorChoice.value(), 2);
        EXPECT_STREQ(dialog.unknownInput.value(), "KJT987...");
        dialog.solverChoice.value(1);
        // The cancel handler is called directly, with the dialog as its data, as the button would
        // call it.
        dialog.cancelCallback(nullptr, &dialog);
    });
    EXPECT_EQ(ProblemDealDialog::lastSolverChoice, 7);
    runSetup(*model, [&](ProblemDealDialog& dialog) {
        EXPECT_EQ(dialog.solverChoice.value(), 7);
        // Hiding the window takes the Cancel path, so the remembered choice stays 7.
        dialog.hide();  // closing the window is a Cancel
    });
    EXPECT_EQ(ProblemDealDialog::lastSolverChoice, 7);
}

// Answering yes to the refusal question must still install a plain Lua dealer factory holding the
// script.
TEST_F(SetupTest, RefusingConstraintAcceptedOnYesInstallsTheLuaFactory) {
    MessageLog log;
    log.answer = true;
    runSetup(*model, [&](ProblemDealDialog& dialog) {
        dialog.constraintsBuffer.text("return false");
        dialog.okCancel.okButton.do_callback();
    });
    EXPECT_EQ(log.questions.size(), 1u);
    ASSERT_NE(model->solver, solver);
    problem = nullptr;
    solver = nullptr;
    auto* lua = dynamic_cast<LuaCardsDealer::Factory*>(model->solver->factory.get());
    ASSERT_NE(lua, nullptr);
    EXPECT_EQ(lua->script, "return false");
    // The Lua factory must not be the history-weighted Lua variant.
    EXPECT_EQ(dynamic_cast<LuaCardsWFromHistoryDealer::Factory*>(lua), nullptr);
}

TEST_F(SetupTest, SyntaxErrorChangesNothing) {
    MessageLog log;
    runSetup(*model, [&](ProblemDealDialog& dialog) {
        // The unclosed call is a syntax error, caught at OK with one alert.
        dialog.constraintsBuffer.text("return W:hcp( > 3");
        dialog.okCancel.okButton.do_callback();
        EXPECT_EQ(log.alerts.size(), 1u);
        dialog.okCancel.cancelButton.do_callback();
    });
    // After the failed OK and the Cancel, the model holds the very same objects.
    EXPECT_EQ(model->problem, problem);
    EXPECT_EQ(model->solver, solver);
}

// createSolver gives the solver factory a copy of the problem. When the factory throws, the
// exception reaches the caller.
TEST_F(ChecksTest, FailingEstimatorLeavesNoProblemBehind) {
    MessageLog log;
    fill(*dialog, {"98765.AK2.A98.AQ", "", "", "AKQJT.Q43.KJT.32", ""});
    // validate first fills dialog->problem, which createSolver copies.
    ASSERT_TRUE(dialog->validate());
    const SingleDummyProblem* given = nullptr;
    dialog->solverChoice.value(4);
    // The factory at item 4 is replaced by one that records what it receives and then throws.
    dialog->solverFactories[4] = [&](SingleDummyProblem& p) -> SingleDummySolver* {
        given = &p;
        throw std::runtime_error("no estimator");
    };
    // The sanitizer build's leak check sees the problem when it is not freed.
    EXPECT_THROW(dialog->createSolver(), std::runtime_error);
    EXPECT_NE(given, nullptr);
    // A different address from dialog->problem shows the factory got a copy.
    EXPECT_NE(given, &dialog->problem) << "the estimator gets a copy";
}

// The first two items are Monte Carlo solvers and the rest are dual solvers. An odd index selects
// the win/lose evaluation.
TEST(SolverChoices, EveryItemMakesItsEstimator) {
    SingleDummyProblem problem = fixtures::defaultProblem();
    ProblemDealDialog::lastSolverChoice = 0;
    auto factory = std::make_shared<CardsDealer::SimpleFactory<SimpleW1Dealer>>();
    for (int i = 0; i < solverChoiceCount; ++i) {
        // create returns a new solver, owned here through unique_ptr.
        std::unique_ptr<SingleDummySolver> solver(solverChoices[i].create(problem, factory, 1));
        ASSERT_NE(solver, nullptr) << solverChoices[i].text;
        // Unlike createSolver, create keeps the pointer it was given: the solver refers to this
        // very problem and shares the factory.
        EXPECT_EQ(solver->problem, &problem);
        EXPECT_EQ(solver->factory, factory);
        const bool winLose = i % 2 == 1;
        if (i < 2) {
            auto* mc = dynamic_cast<MonteCarloSolver*>(solver.get());
            ASSERT_NE(mc, nullptr) << solverChoices[i].text;
            EXPECT_EQ(mc->evaluate == MonteCarloSolver::winLoseValue, winLose);
        } else {
            auto* dual = dynamic_cast<DualSolverSD*>(solver.get());
            ASSERT_NE(dual, nullptr) << solverChoices[i].text;
            EXPECT_EQ(dual->method == &DualSolverSD::winLoseMethod, winLose)
                << solverChoices[i].text;
        }
    }
}

}  // namespace
