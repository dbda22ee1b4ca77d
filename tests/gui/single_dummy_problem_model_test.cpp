/*
 * Tests SingleDummyProblemModel, which turns a problem and a solver into card rows, a trick view
 * and a summary text, and forwards clicks and undos to both. A FakeSolver counts the resets and
 * calculations the model asks for, and a Watch records the order in which the cards, trick and
 * text listeners hear of a change. The calculation tests swap the solver during the event pass,
 * nest calculations inside one another, and feed real Monte Carlo solvers Lua constraints that
 * hang, throw, run out of memory or return odd weights. In each case they check that the samples
 * and the problem stay and that a single alert is shown. The last tests cover the trick in
 * progress, the summary text and the estimator names.
 */
#include "gui/single_dummy_problem_model.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/lua_dealers.h"
#include "analysis/monte_carlo_solver.h"
#include "gui/cards_widget.h"
#include "gui/panekit/message_boxes.h"
#include "gui/panekit/wait_cursor.h"
#include "gui/strain_markup.h"
#include "hand_text.h"
#include "offscreen.h"
#include "test_scale.h"
#include "ui_language.h"

namespace {

using kestrin::packCard;

// Answers from fixed values and counts what the model asks of it.
class FakeSolver : public SingleDummySolver {
public:
    explicit FakeSolver(const SingleDummyProblem* problem,
                        std::shared_ptr<CardsDealer::Factory> factory = nullptr)
        : SingleDummySolver(problem, std::move(factory)) {}
    std::string name() const override { return "Fake solver"; }
    std::string samplesText() const override { return "Sample size: " + std::to_string(samples); }
    // The value text is "v" followed by the packed card's low eight bits, so tests can tell which
    // card a value belongs to.
    std::string cardValueText(std::uint32_t card) const override {
        return "v" + std::to_string(card & 0xff);
    }
    kestrin::CardSet bestCards() const override { return best; }
    // Only counts; no samples or values change, so the model's calls can be checked alone.
    void calculate(TimerBase&) override { ++calculations; }
    void reset() override { ++resets; }

    kestrin::CardSet best = 0;
    int calculations = 0;
    int resets = 0;
    unsigned samples = 0;
};

using testing_support::hand;

// Suit 0 is clubs and 3 is spades in these tests; rank is a rank bit.
std::uint32_t card(int suit, kestrin::RankBit rank) { return packCard(suit, rank); }

// The program's default problem: the left-hand opponent leads.
struct ModelTest : testing::Test {
    // Declarer's hand first, dummy's second, leader 0. In the model, seat 0 shows dummy, 2
    // declarer, 3 the left opponent and 1 the right.
    SingleDummyProblem problem{hand("AKQJT.Q43.KJT.32"), hand("98765.AK2.A98.AQ"), 0};
    FakeSolver solver{&problem};
    SingleDummyProblemModel model{&problem, &solver};

    // Labels of one seat's suit row, in display order.
    std::vector<std::string> rowLabels(int seat, int row) const {
        std::vector<std::string> labels;
        for (int i = 0; i < model.cardsInRow(seat, row); ++i)
            labels.push_back(model.cardView(seat, row, i).label);
        return labels;
    }
};

TEST_F(ModelTest, RowsAreSuitsFromSpadesDown) {
    // Spade and club rows share one caption colour, and heart and diamond rows share another.
    const int colours[] = {56, 88, 88, 56};
    for (int row = 0; row < 4; ++row) {
        const RowCaption caption = model.rowCaption(1, row);
        // Row 0 is spades, so captions run through strainMarkup in reverse.
        EXPECT_EQ(caption.caption, strainMarkup[3 - row]) << row;
        EXPECT_EQ(caption.colour, colours[row]) << row;
        EXPECT_EQ(model.rowCount(row), 4);
    }
    EXPECT_EQ(rowLabels(0, 0), (std::vector<std::string>{"9", "8", "7", "6", "5"}));
    // The ten is labelled "10".
    EXPECT_EQ(rowLabels(2, 0), (std::vector<std::string>{"A", "K", "Q", "J", "10"}));
    EXPECT_EQ(rowLabels(2, 3), (std::vector<std::string>{"3", "2"}));
    // Row 3 is clubs, and index 1 is dummy's second club, the queen.
    EXPECT_EQ(model.cardAt(0, 3, 1), card(0, kestrin::rankQueen));
}

TEST_F(ModelTest, DefenderOnPlayShowsEveryCardHeCouldHold) {
    // Unknown cards are those held by neither declarer nor dummy. Spades: 13 - 5 - 5 = 3; hearts:
    // 13 - 3 - 3 = 7; diamonds: 13 - 3 - 3 = 7; clubs: 13 - 2 - 2 = 9. That makes 26.
    const int expected[] = {3, 7, 7, 9};  // unknown spades, hearts, diamonds, clubs
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(model.cardsInRow(3, row), expected[row]) << row;
        EXPECT_EQ(model.cardsInRow(1, row), 0) << row;  // not on play: known cards only
        for (int i = 0; i < expected[row]; ++i) EXPECT_TRUE(model.cardView(3, row, i).playable);
    }
    EXPECT_EQ(rowLabels(3, 0), (std::vector<std::string>{"4", "3", "2"}));
    // With West on play, dummy's and declarer's cards are not playable.
    EXPECT_FALSE(model.cardView(0, 0, 0).playable);
    EXPECT_FALSE(model.cardView(2, 0, 0).playable);
}

TEST_F(ModelTest, CardViewsCarryValuesAndBestOnlyWhenPlayable) {
    // Every card is "best" for the solver, yet only playable ones may be framed.
    solver.best = kestrin::fullPack;
    const CardView dummy = model.cardView(0, 0, 0);
    EXPECT_EQ(dummy.text, "v3");  // every shown card gets its value text
    EXPECT_FALSE(dummy.best);
    EXPECT_FALSE(dummy.hidden);
    EXPECT_TRUE(model.cardView(3, 0, 0).best);
    // Narrowed to the spade four, index 0 of West's spade row (4, 3, 2), so the three at index 1
    // is not framed.
    solver.best = kestrin::cardSetOf(kestrin::unpackCard(card(3, 0x0004)));  // the spade four
    EXPECT_TRUE(model.cardView(3, 0, 0).best);
    EXPECT_FALSE(model.cardView(3, 0, 1).best);
}

TEST_F(ModelTest, NoProblemShowsNothing) {
    // No problem and no solver: every query returns empty, and undoCard must not fail.
    SingleDummyProblemModel empty(nullptr, nullptr);
    EXPECT_EQ(empty.rowCount(0), 0);
    EXPECT_FALSE(empty.hasCard(0));
    EXPECT_EQ(empty.text(), "");
    empty.undoCard();
}

// Records the order in which the views are told.
struct ViewLog : CardsModelListener {
    std::vector<std::string> calls;
    void cardsChanged() override { calls.push_back("cards"); }
};

// Collects the three notification channels into one list, so their relative order is visible.
struct Watch {
    ViewLog log;
    tinyslot::connection<TrickModel*> trick;
    tinyslot::connection<TextModel&> text;
    struct Note : tinyslot::sconnection<TrickModel*> {
        std::vector<std::string>* calls;
        void operator()(TrickModel*) override { calls->push_back("trick"); }
    };
    struct TextNote : tinyslot::sconnection<TextModel&> {
        std::vector<std::string>* calls;
        void operator()(TextModel&) override { calls->push_back("text"); }
    };
    explicit Watch(SingleDummyProblemModel& model) : model(model) {
        model.addListener(&log);
        auto* n = new Note;
        n->calls = &log.calls;
        // The model has two "changed" signals, one from TrickModel and one from TextModel, so each
        // is named through its base.
        trick = model.TrickModel::changed.connect(n);
        auto* t = new TextNote;
        t->calls = &log.calls;
        text = model.TextModel::changed.connect(t);
    }
    // Detaches all three before the Watch's log goes away, so the model cannot call into it later.
    ~Watch() {
        model.removeListener(&log);
        model.TrickModel::changed.disconnect(trick);
        model.TextModel::changed.disconnect(text);
    }
    SingleDummyProblemModel& model;
};

TEST_F(ModelTest, ClickPlaysResetsCalculatesAndNotifiesInOrder) {
    Watch watch(model);
    // Seat 3's widget, the left opponent who is on play.
    CardsWidget west(0, 0, 300, 400, &model, 3);
    // Row 1 is hearts; the top unknown heart is the jack, since declarer holds Q43 and dummy AK2.
    model.cardClicked(&west, 1, 0);  // the highest unknown heart: the jack
    ASSERT_EQ(problem.played.size(), 1u);
    EXPECT_EQ(kestrin::packCard(problem.played[0]), card(2, kestrin::rankJack));
    EXPECT_EQ(solver.resets, 1);
    EXPECT_EQ(solver.calculations, 1);
    // The views hear of the play in this order: cards first, then the trick, then the text.
    EXPECT_EQ(watch.log.calls, (std::vector<std::string>{"cards", "trick", "text"}));
}

TEST_F(ModelTest, UndoWithNothingPlayedDoesNothing) {
    Watch watch(model);
    // With nothing played, each undo leaves the solver and the listeners untouched.
    model.undoCard();
    model.undoTrick();
    model.undoAll();
    EXPECT_EQ(solver.calculations, 0);
    EXPECT_EQ(solver.resets, 0);
    EXPECT_TRUE(watch.log.calls.empty());
    // A card played straight on the problem is still undone by the model, with one reset and one
    // new calculation.
    problem.playCard(card(3, 0x0004));
    model.undoCard();
    EXPECT_TRUE(problem.played.empty());
    EXPECT_EQ(solver.resets, 1);
    EXPECT_EQ(solver.calculations, 1);
}

TEST_F(ModelTest, MoreCalculationAddsSamplesWithoutReset) {
    model.moreCalculation();
    model.muchMoreCalculation();
    // Both kinds of further calculation only add samples: two calculations and no resets.
    EXPECT_EQ(solver.calculations, 2);
    EXPECT_EQ(solver.resets, 0);
}

// An event handled during the calculation's event pass may replace the
// estimator; the calculation must use the one in place after it.
TEST_F(ModelTest, CalculationUsesTheEstimatorInPlaceAfterTheEventPass) {
    FakeSolver replacement(&problem);
    // Static because the timeout callback is a lambda without captures.
    static SingleDummyProblemModel* target;
    static FakeSolver* next;
    target = &model;
    next = &replacement;
    // A zero timeout fires during the event pass that moreCalculation runs, and swaps the model's
    // solver.
    Fl::add_timeout(0.0, [](void*) { target->solver = next; });
    model.moreCalculation();
    EXPECT_EQ(solver.calculations, 0);
    EXPECT_EQ(replacement.calculations, 1);
    // Points the fixture's model back at its own solver before the replacement is destroyed.
    model.solver = &solver;
}

// Clicks handled in a calculation's event pass start calculations of their
// own; the window stays busy until the outermost one ends.
TEST_F(ModelTest, WaitCursorStaysUntilTheLastNestedCalculationEnds) {
    REQUIRE_DISPLAY();
    static std::vector<std::string>* changes;
    std::vector<std::string> log;
    changes = &log;
    const WaitCursor::CursorSetter saved = WaitCursor::setCursor;
    // Records cursor changes instead of setting them on the window.
    WaitCursor::setCursor = [](Fl_Window&, Fl_Cursor c) {
        changes->push_back(c == FL_CURSOR_WAIT ? "wait" : "default");
    };
    Fl_Window window(100, 50);
    window.end();
    window.show();
    // Each calculate starts another moreCalculation until three have run, so calculations nest
    // three deep.
    struct Nesting : FakeSolver {
        using FakeSolver::FakeSolver;
        SingleDummyProblemModel* model = nullptr;
        void calculate(TimerBase& timer) override {
            FakeSolver::calculate(timer);
            // The nested call comes before the log entry, so "calculated" is logged innermost
            // first.
            if (calculations < 3) model->moreCalculation();
            changes->push_back("calculated");
        }
    } nesting(&problem);
    nesting.model = &model;
    model.solver = &nesting;
    model.moreCalculation();
    // The solver and cursor setter are restored before the checks, so a failure cannot leave them
    // replaced.
    model.solver = &solver;
    WaitCursor::setCursor = saved;
    EXPECT_EQ(nesting.calculations, 3);
    // One "wait" at the start and one "default" after the outermost calculation; the inner ones do
    // not touch the cursor.
    EXPECT_EQ(log, (std::vector<std::string>{"wait", "calculated", "calculated", "calculated", "default"}));
}

// A constraint that stops answering in the middle of a calculation: the
// calculation ends with what it has, the views show it, and the user is told
// why instead of the program freezing or ending.
TEST(ModelCalculation, ConstraintStoppedByItsTimeLimitKeepsTheSamples) {
    struct StuckLuaFactory : CardsDealer::Factory {
        // The script counts calls in a Lua global and loops forever from the sixth call on, with a
        // 0.05-second limit.
        CardsDealer* create(const SingleDummyProblem& p, std::mt19937_64& rng) override {
            return new LuaCardsDealer(p, rng, "n = (n or 0) + 1 if n > 5 then while true do end end return true",
                                      0.05);
        }
    };
    SingleDummyProblem problem{hand("AKQJT.Q43.KJT.32"), hand("98765.AK2.A98.AQ"), 0};
    // The left opponent leads the club four, which puts dummy on play.
    problem.playCard(card(kestrin::Clubs, kestrin::rankBitFromChar('4')));
    MonteCarloSolver solver(&problem, std::make_shared<StuckLuaFactory>(), 1);
    SingleDummyProblemModel model{&problem, &solver};
    Watch watch(model);
    std::vector<std::string> alerts;
    const AlertHandler saved = setAlertHandler([&](const std::string& text) { alerts.push_back(text); });
    EXPECT_NO_THROW(model.moreCalculation());
    setAlertHandler(saved);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("0.05 seconds"), std::string::npos) << alerts[0];
    // The five deals accepted before the sixth call hung are kept.
    EXPECT_EQ(solver.samples, 5u);
    EXPECT_EQ(watch.log.calls, (std::vector<std::string>{"cards", "trick", "text"}));
    // The model keeps its problem, with the club four still played.
    EXPECT_EQ(model.problem, &problem);
    EXPECT_EQ(problem.played.size(), 1u);
}

// Whatever leaves a calculation becomes an alert with its text once the
// window is no longer busy, and the problem and the samples so far stay.
TEST(ModelCalculation, EveryExceptionOfACalculationBecomesAnAlert) {
    struct FailingFactory : CardsDealer::Factory {
        explicit FailingFactory(std::string script) : script(std::move(script)) {}
        CardsDealer* create(const SingleDummyProblem& p, std::mt19937_64& rng) override {
            // An empty script makes the factory itself throw, outside Lua.
            if (script.empty()) throw std::bad_alloc();
            return new LuaCardsDealer(p, rng, script, testing_support::generousLimitSeconds);
        }
        std::string script;
    };
    const struct {
        const char* script;  // empty: the factory fails to allocate
        const char* alert;   // part of the alert
        unsigned samples;
    } cases[] = {
        // Code after the filter that fails only in the dealers' states.
        {"return true end error('late', 0) local function _()", "late", 0},
        {"n = (n or 0) + 1 if n > 4 then local s = string.rep('x', 1e9) end return true", "not enough memory",
         4},
        {"", "std::bad_alloc", 0},
    };
    for (const auto& c : cases) {
        // A fresh problem and solver per case, so samples and alerts do not carry over.
        SingleDummyProblem problem{hand("AKQJT.Q43.KJT.32"), hand("98765.AK2.A98.AQ"), 0};
        problem.playCard(card(kestrin::Clubs, kestrin::rankBitFromChar('4')));
        MonteCarloSolver solver(&problem, std::make_shared<FailingFactory>(c.script), 1);
        SingleDummyProblemModel model{&problem, &solver};
        Watch watch(model);
        std::vector<std::string> alerts;
        const AlertHandler saved = setAlertHandler([&](const std::string& text) { alerts.push_back(text); });
        EXPECT_NO_THROW(model.moreCalculation()) << c.script;
        setAlertHandler(saved);
        ASSERT_EQ(alerts.size(), 1u) << c.script;
        EXPECT_NE(alerts[0].find(c.alert), std::string::npos) << c.script << ": " << alerts[0];
        EXPECT_EQ(solver.samples, c.samples) << c.script;
        EXPECT_EQ(watch.log.calls, (std::vector<std::string>{"cards", "trick", "text"})) << c.script;
        EXPECT_EQ(problem.played.size(), 1u) << c.script;
    }
}

// A constraint that fails on every try refuses every deal: the calculation
// goes on, and the first error is shown once after it, as the dialog's test
// shows it. A deal's tries are one run of the limit, which would take
// seconds, sanitized: the test is not about the limit.
TEST(ModelCalculation, ConstraintFailingOnEveryTryIsShownOnceAfterwards) {
    SingleDummyProblem problem{hand("AKQJT.Q43.KJT.32"), hand("98765.AK2.A98.AQ"), 0};
    problem.playCard(card(kestrin::Clubs, kestrin::rankBitFromChar('4')));
    // error(..., 0) gives Lua's message without a position, so the alert is the text alone.
    auto failing = std::make_shared<LuaCardsDealer::Factory>("error('West has no spades', 0)",
                                                             testing_support::generousLimitSeconds);
    MonteCarloSolver solver(&problem, failing, 1);
    SingleDummyProblemModel model{&problem, &solver};
    std::vector<std::string> alerts;
    const AlertHandler saved = setAlertHandler([&](const std::string& text) { alerts.push_back(text); });
    model.moreCalculation();
    EXPECT_EQ(alerts, std::vector<std::string>{"West has no spades"});
    // Refused deals do not end the calculation; samples still accumulate.
    EXPECT_GT(solver.samples, 0u) << "every deal refused, not the calculation";
    // A working constraint afterwards shows nothing.
    alerts.clear();
    // Swapped on the same solver: a constraint that works leaves no alert from the earlier
    // failure.
    solver.factory = std::make_shared<LuaCardsDealer::Factory>("return true", testing_support::generousLimitSeconds);
    model.moreCalculation();
    EXPECT_TRUE(alerts.empty());
    setAlertHandler(saved);
}

// A weight the sums could not hold is the constraint's error, shown as its
// other errors are; every other weight leaves the cards numbers, and the
// frame on the best of them.
TEST(ModelCalculation, CardsShowNumbersWhateverTheConstraintWeighs) {
    // Only math.huge is expected to alert; the largest finite doubles do not.
    const std::string notFinite = "The constraints function returned inf: a deal's weight must be a finite number.";
    const struct {
        const char* constraint;
        std::vector<std::string> alerts;
    } cases[] = {
        {"return 1e308", {}},
        {"return 1.7976931348623157e308", {}},
        // West holds none of the defenders' honours in some deals.
        {"return E:hcp() / W:hcp()", {}},
        {"return math.huge", {notFinite}},
    };
    for (const auto& c : cases) {
        SingleDummyProblem problem{hand("AKQJT.Q43.KJT.32"), hand("98765.AK2.A98.AQ"), 0};
        problem.playCard(card(kestrin::Clubs, kestrin::rankBitFromChar('4')));
        MonteCarloSolver solver(
            &problem, std::make_shared<LuaCardsDealer::Factory>(c.constraint, testing_support::generousLimitSeconds),
            1);
        SingleDummyProblemModel model{&problem, &solver};
        std::vector<std::string> alerts;
        const AlertHandler saved = setAlertHandler([&](const std::string& text) { alerts.push_back(text); });
        model.moreCalculation();
        setAlertHandler(saved);
        EXPECT_EQ(alerts, c.alerts) << c.constraint;
        // Dummy is on play with the club ace and queen.
        double bestValue = -1;
        // Value and frame of each card dummy can play.
        std::vector<std::pair<double, bool>> playable;
        for (int row = 0; row < 4; ++row)
            for (int i = 0; i < model.cardsInRow(kestrin::North, row); ++i) {
                const CardView view = model.cardView(kestrin::North, row, i);
                if (!view.playable) continue;
                // The shown value text must parse as a finite number, whatever the constraint
                // returned.
                const double value = std::stod(view.text);
                EXPECT_TRUE(std::isfinite(value)) << c.constraint << ": " << view.label << " " << view.text;
                playable.emplace_back(value, view.best);
                bestValue = std::max(bestValue, value);
            }
        // Following a club, dummy can only play the club ace or queen.
        ASSERT_EQ(playable.size(), 2u) << c.constraint;
        // Values shown alike may still differ past their two decimals.
        EXPECT_TRUE(playable[0].second || playable[1].second) << c.constraint << ": no card framed";
        for (const auto& [value, best] : playable) {
            // A framed card must carry the highest value of the two.
            EXPECT_TRUE(!best || value == bestValue) << c.constraint << ": a lesser card framed";
        }
    }
}

// A constraint that is slow on every deal is told apart from one that never
// returns, in the user's language.
TEST(ModelCalculation, SlowConstraintSaysWhatTookTooLong) {
    struct SlowFactory : CardsDealer::Factory {
        CardsDealer* create(const SingleDummyProblem& p, std::mt19937_64& rng) override {
            // Every call builds a megabyte string and then refuses the deal, so one deal's tries
            // run past the 0.05-second limit.
            return new LuaCardsDealer(p, rng, "local s = string.rep('x', 1e6) return false", 0.05);
        }
    };
    SingleDummyProblem problem{hand("AKQJT.Q43.KJT.32"), hand("98765.AK2.A98.AQ"), 0};
    problem.playCard(card(kestrin::Clubs, kestrin::rankBitFromChar('4')));
    MonteCarloSolver solver(&problem, std::make_shared<SlowFactory>(), 1);
    SingleDummyProblemModel model{&problem, &solver};
    std::vector<std::string> alerts;
    const AlertHandler saved = setAlertHandler([&](const std::string& text) { alerts.push_back(text); });
    model.moreCalculation();
    {
        // Scoped: the second calculation alerts in Polish, and the language returns once the scope
        // ends.
        UiLanguage polish("pl");
        model.moreCalculation();
    }
    setAlertHandler(saved);
    EXPECT_EQ(alerts, (std::vector<std::string>{
                          "Drawing one deal took the constraints function more than 0.05 seconds of CPU time, "
                          "and the calculation was stopped: the constraints function is too slow, "
                          "or it may never return.",
                          "Wylosowanie jednego rozdania zajęło funkcji ograniczeń ponad 0.05 s czasu procesora "
                          "i obliczenia przerwano: funkcja ograniczeń jest zbyt wolna "
                          "albo może się nigdy nie kończyć."}));
}

TEST_F(ModelTest, TrickShowsCardsOfTheTrickInProgressAndTheLastCompleteOne) {
    for (int p = 0; p < 4; ++p) EXPECT_FALSE(model.hasCard(p));
    // In these trick views, position 3 is West, 0 North, 1 East and 2 South.
    const std::uint32_t plays[] = {card(3, 0x0004), card(3, 0x0080), card(3, 0x0002),
                                   card(3, kestrin::rankAce)};  // W 4, N 9, E 3, S A
    const std::vector<std::vector<bool>> shown = {
        {false, false, false, true},
        {true, false, false, true},
        {true, true, false, true},
        {true, true, true, true},
    };
    // The winner so far after each card: West's four, then North's nine, which East's three does
    // not beat, then South's ace.
    const int winner[] = {3, 0, 0, 2};
    for (int k = 0; k < 4; ++k) {
        problem.playCard(plays[k]);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(model.hasCard(p), shown[k][p]) << "after card " << k << " position " << p;
            if (shown[k][p]) {
                EXPECT_EQ(model.cardView(p).best, p == winner[k]) << k << " " << p;
            }
        }
    }
    EXPECT_EQ(model.cardView(2).label, "A");
    EXPECT_EQ(model.cardView(3).label, "4");
    EXPECT_EQ(model.cardView(3).text, "@C000;@symbolsafefont;\u2660@n;@n;");
    // With the trick complete, declarer's lead starts a new one, and only that card remains shown.
    problem.playCard(card(2, kestrin::rankQueen));  // declarer leads the next trick
    for (int p = 0; p < 4; ++p) EXPECT_EQ(model.hasCard(p), p == 2);
    EXPECT_EQ(model.cardView(2).text, "@CF00;@CF00;@symbolsafefont;\u2665@n;@n;");
    EXPECT_TRUE(model.cardView(2).best);
}

struct SummaryCase {
    int level, trump, doubled;
    bool vulnerable;
    int taken;
    std::string contract, tricks;
};

TEST_F(ModelTest, SummaryText) {
    const SummaryCase cases[] = {
        {0, 4, 0, false, 0, "1NT@n;@Cffe7ba; non-vul", "0@n;, @Cffe7ba;7@n;/@Cffe7ba;13"},
        {6, 4, 0, false, 0, "7NT@n;@Cffe7ba; non-vul", "0@n;, @Cffe7ba;13@n;/@Cffe7ba;13"},
        {0, 0, 1, true, 10, "1@C000;@symbolsafefont;\u2663@n;@n;@Cffe7ba;x vul",
         "10@n;, @Cffe7ba;-3@n;/@Cffe7ba;13"},
        {3, 2, 2, false, 2, "4@C000;@CF00;@symbolsafefont;\u2665@n;@n;@Cffe7ba;xx non-vul",
         "2@n;, @Cffe7ba;8@n;/@Cffe7ba;13"},
    };
    // The sample count feeds "Sample size" through the fake's samplesText.
    solver.samples = 12;
    for (const SummaryCase& c : cases) {
        problem.level = std::int8_t(c.level);
        problem.trump = c.trump;
        problem.doubled = c.doubled;
        problem.vulnerable = c.vulnerable;
        problem.tricksTaken = std::int8_t(c.taken);
        EXPECT_EQ(model.text(), "Contract: @Cffe7ba;" + c.contract +
                                    "@n;\nTricks taken, needed/left: @Cffe7ba;" + c.tricks +
                                    "@n;\n\nSolver: @Cffe7ba;Fake solver\n"
                                    "Probability estimator: none\nSample size: 12")
            << c.contract;
    }
}

TEST_F(ModelTest, TricksLeftCountATrickInProgress) {
    // With one card of the first trick played, 13 tricks are still shown as left.
    problem.playCard(card(3, 0x0004));
    const std::string text = model.text();
    EXPECT_NE(text.find("/@Cffe7ba;13@n;"), std::string::npos) << text;
}

TEST(EstimatorName, ByFactoryKindAndQuickCards) {
    EXPECT_STREQ(estimatorName(nullptr), "none");
    CardsDealer::SimpleFactory<SimpleW1Dealer> plain;
    EXPECT_STREQ(estimatorName(&plain), "none");
    // Quick counts 52, -1 and 0 name fast, accurate and very accurate; any other count, such as 5,
    // names none. The same mapping holds for weighted and Lua history factories.
    const std::pair<int, const char*> cases[] = {
        {52, "fast"}, {-1, "accurate"}, {0, "very accurate"}, {5, "none"}};
    for (const auto& [quick, name] : cases) {
        CardsDealer::WeightFactory<WFromHistoryDealer> weighted{std::int8_t(quick)};
        EXPECT_STREQ(estimatorName(&weighted), name) << quick;
        LuaCardsWFromHistoryDealer::Factory lua{"return true", std::int8_t(quick)};
        EXPECT_STREQ(estimatorName(&lua), name) << "Lua " << quick;
    }
    LuaCardsDealer::Factory luaPlain{"return true"};
    EXPECT_STREQ(estimatorName(&luaPlain), "none");
}

}  // namespace
