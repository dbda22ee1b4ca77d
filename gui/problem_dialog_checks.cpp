// What the problem dialog does when a button is pressed: checking the
// fields, trying the constraint, building the new problem and estimator.
#include <FL/Fl.H>
#include <libintl.h>

#include <boost/format.hpp>
#include <memory>
#include <random>

#include "analysis/single_dummy_solver.h"
#include "gui/constraint_test.h"
#include "gui/panekit/message_boxes.h"
#include "gui/panekit/modal_exec.h"
#include "gui/problem_dialog.h"
#include "gui/single_dummy_problem_model.h"
#include "kestrin/hand_notation.h"
#include "kestrin/parser_error.h"
#include "scripting/filter.h"
#include "scripting/lua_memory.h"
#include "scripting/script_time_limit.h"

namespace {

// With 13 cards each for dummy and declarer, the defenders hold 52 - 26 = 26.
constexpr int hiddenCards = 26;  // the defenders' cards at the start of play

const char* const refusesEveryDealQuestion =
    "Tests of constraints function show that it doesn't accept (almost?) any deal.\n"
    "It returns 0 (false) for all, 100000 deals using in tests.\n\n"
    "Do you want to continue and use this function anyway?\n"
    "(answering `no' allows to change constraints function)";

// %1% the number of deals, %2% the seconds of the limit.
const char* const testTooSlowMessage =
    "The test of %1% deals took more than %2% seconds of CPU time and was stopped: "
    "the constraints function is too slow, or it may never return.";

// Deleter for the test's unique_ptr: it closes the Lua state on every exit, including the
// exceptions caught at the end of validate.
struct LuaStateCloser {
    void operator()(lua_State* L) const { closeLuaState(L); }
};

}  // namespace

kestrin::CardSet ProblemDealDialog::parseHand(Fl_Input& field, kestrin::CardSet& used) {
    const std::string text = field.value();
    // An empty field gives the empty set and adds nothing to used.
    if (text.empty()) return kestrin::emptySet;
    kestrin::CardSet hand = kestrin::emptySet;
    try {
        kestrin::parseCardSet(hand, text, used, true, false);
    } catch (const kestrin::parser_error&) {
        // Focus goes to the faulty field, and validate's catch shows the parser's message.
        field.take_focus();
        throw;
    }
    // Later fields then refuse these cards, so a card typed twice is reported at its second field.
    used |= hand;
    return hand;
}

// Every refusal focuses the field concerned, alerts, and returns false, which leaves the dialog
// open.
bool ProblemDealDialog::validate() {
    try {
        kestrin::CardSet used = kestrin::emptySet;
        // The left-hand opponent sits after declarer, West; the right-hand one East.
        problem.hands[dummySeat] = parseHand(dummyInput, used);
        problem.hands[kestrin::West] = parseHand(leftOpponentInput, used);
        problem.hands[kestrin::East] = parseHand(rightOpponentInput, used);
        problem.hands[declarerSeat] = parseHand(declarerInput, used);
        const int d = kestrin::cardCount(problem.hands[dummySeat]);
        const int s = kestrin::cardCount(problem.hands[declarerSeat]);
        const int l = kestrin::cardCount(problem.hands[kestrin::West]);
        const int r = kestrin::cardCount(problem.hands[kestrin::East]);

        if (d != s) {
            (d == kestrin::handSize ? declarerInput : dummyInput).take_focus();
            alertf("Dummy and declarer should have the same number of cards.\n"
                   "Dummy has %d, and declarer has %d cards.",
                   d, s);
            return false;
        }
        if (l > d) {
            leftOpponentInput.take_focus();
            alertf("Left hand oponent can't has more cards than declarer has.\n"
                   "LHO has %d, and declarer has %d cards.",
                   l, d);
            return false;
        }
        if (r > d) {
            rightOpponentInput.take_focus();
            alertf("Right hand oponent can't has more cards than declarer has.\n"
                   "RHO has %d, and declarer has %d cards.",
                   r, d);
            return false;
        }

        // Parsed last, against the cards of all four fields, so no unknown card can repeat a known
        // one.
        problem.setUnknownCards(parseHand(unknownInput, used));
        int u = kestrin::cardCount(problem.currentUnknown());
        // Both opponents holding as many cards as declarer means a double-dummy problem, which
        // leaves no room for unknown cards.
        const bool full = l == d && r == d;
        if (u > 0 && full) {
            unknownInput.take_focus();
            alertf("Problem looks for double dummy, but %d unkown cards found.", u);
            return false;
        }
        if (u == 0 && !full) {
            if (d != kestrin::handSize) {
                unknownInput.take_focus();
                alertf("Can't deduce unknown oponents cards. This is possible only when both, "
                       "dummy and declarer have 13 cards each.\n"
                       "Dummy has %d, and declarer has %d cards.",
                       d, d);
                return false;
            }
            // Deduction runs only with 13 cards each. Then l + r + u must be 26; for example, l =
            // 3 and r = 2 need u = 21.
            problem.deduceUnknownCards();
            u = kestrin::cardCount(problem.currentUnknown());
            if (l + r + u != hiddenCards) {
                alertf("Declarer line has different number of cards than defenders.");
                return false;
            }
        } else if (u + l + r != 2 * d) {
            alertf("Declarer line has different number of cards than defenders.");
            return false;
        } else if (d == 0) {
            dummyInput.take_focus();
            alertf("Cards are required.");
            return false;
        }

        problem.undoAll();
        problem.trump = strainChoice.value();
        problem.level = static_cast<std::int8_t>(levelChoice.value());
        problem.vulnerable = vulnerabilityChoice.value() != 0;
        problem.doubled = doublingChoice.value();
        // The inverse of showProblem's mapping: item 1, dummy, becomes seat 0.
        problem.setFirstLeader((leaderChoice.value() + 3) % 4);
        problem.tricksTaken = static_cast<std::int8_t>(tricksChoice.value());

        const std::string constraint = constraintsText();
        if (!constraint.empty()) {
            std::unique_ptr<lua_State, LuaStateCloser> state(newLimitedLuaState(constraintTestMemoryBytes));
            // A null state is reported through the std::exception catch below, as bad_alloc's
            // message.
            if (!state) throw std::bad_alloc();
            // The limit is set before loading, so compiling the script counts against it too.
            setTimeLimit(state.get(), constraintTestSeconds);
            loadFilterScript(state.get(), constraint);
            std::mt19937_64 rng(calculationSeed());
            // 0.0 means no test deal was accepted. The user may still keep the constraint, and
            // "no" returns to the editor.
            if (bestFilterValue(state.get(), problem, rng, constraintTestDeals) == 0.0 &&
                !askYesNo(refusesEveryDealQuestion)) {
                constraintsEditor.take_focus();
                return false;
            }
        }
        return true;
    } catch (const ScriptTimeout& timeout) {
        // The message gives the number of test deals and the limit in seconds.
        boost::format message(gettext(testTooSlowMessage));
        alertText((message % constraintTestDeals % timeout.seconds()).str());
        return false;
    } catch (const std::exception& e) {
        alertText(e.what());
        return false;
    }
}

SingleDummyProblem* ProblemDealDialog::newProblem() const { return new SingleDummyProblem(problem); }

std::shared_ptr<CardsDealer::Factory> ProblemDealDialog::createDealerFactory() {
    // at() throws if the menu index has no factory; problemSetupCallback catches that and alerts.
    return estimatorFactories.at(estimatorChoice.value())(constraintsText());
}

SingleDummySolver* ProblemDealDialog::createSolver() {
    // Freed here when the estimator cannot be made.
    std::unique_ptr<SingleDummyProblem> created(newProblem());
    // Set before creating the solver, so the choice is remembered even when creation throws.
    lastSolverChoice = solverChoice.value();
    SingleDummySolver* solver = solverFactories.at(lastSolverChoice)(*created);
    // Released only after the factory returned, because the problem now belongs to the solver.
    created.release();
    return solver;
}

void ProblemDealDialog::okCallback(Fl_Widget*, void* dialog) {
    auto* self = static_cast<ProblemDealDialog*>(dialog);
    // On a failed validation the dialog stays open with the focus on the faulty field.
    if (self->validate()) makeExecReturn(self, true);
}

void ProblemDealDialog::cancelCallback(Fl_Widget*, void* dialog) {
    makeExecReturn(static_cast<ProblemDealDialog*>(dialog), false);
}

void problemSetupCallback(Fl_Widget*, void* data) {
    auto& model = *static_cast<SingleDummyProblemModel*>(data);
    // The dialog lives on the stack, and the solver factories use it, so createSolver must run
    // before it goes.
    ProblemDealDialog dialog;
    if (model.problem) {
        // A copy, because setProblem undoes the play of what it is given.
        SingleDummyProblem copy(*model.problem);
        dialog.setProblem(copy);
    }
    dialog.setDealerFactory(model.solver ? model.solver->factory.get() : nullptr);
    // Cancel or closing the window leaves the model untouched.
    if (!exec(dialog, nullptr, false)) return;

    SingleDummySolver* solver = nullptr;
    try {
        solver = dialog.createSolver();
    } catch (const std::exception& e) {
        alertText(e.what());  // the current problem and estimator stay
        return;
    }
    // The old solver and problem are deleted only after the new solver exists, so a failure above
    // keeps them.
    delete model.solver;
    delete model.problem;
    // Made non-const by createSolver; the estimator only reads it.
    model.problem = const_cast<SingleDummyProblem*>(solver->problem);
    model.solver = solver;
    model.moreCalculation();
}
