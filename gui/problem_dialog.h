#pragma once
// The modal window in which the user describes a single-dummy problem and
// chooses how it is analysed; the right part shows the help page of the
// constraint language.
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/Fl_Window.H>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/cards_dealer.h"
#include "analysis/single_dummy_problem.h"
#include "gui/minimum_size_scroll.h"
#include "gui/panekit/ok_cancel_group.h"
#include "scripting/lua_memory.h"
#include "scripting/script_time_limit.h"

class SingleDummySolver;

// The HTML page shown beside the fields (one catalogue message).
extern const char* const constraintsHelpText;

class ProblemDealDialog : public Fl_Window {
public:
    ProblemDealDialog();
    ~ProblemDealDialog() override;

    // Shown first fitted to the screen where it was placed.
    using Fl_Window::show;
    void show() override;

    // Undoes the play of p (pass a copy), then shows it.
    void setProblem(SingleDummyProblem& p);
    void showProblem(const SingleDummyProblem& p);
    // Selects the remembered solver, and the estimator and constraint that
    // the factory stands for; a null factory only selects the solver.
    void setDealerFactory(CardsDealer::Factory* factory);
    // 52 "fast", -1 "accurate", 0 "very accurate"; other values change nothing.
    void selectEstimator(signed char quickCards);
    // The editor's text, or "" when it holds nothing but white space.
    std::string constraintsText() const;

    // Reads one card field, refusing the cards of used and adding its own.
    kestrin::CardSet parseHand(Fl_Input& field, kestrin::CardSet& used);
    // Checks the fields (alerting the first fault), fills `problem` and
    // tries the constraint; true when the dialog may close.
    bool validate();
    // A heap copy of `problem`; the caller owns it.
    SingleDummyProblem* newProblem() const;
    std::shared_ptr<CardsDealer::Factory> createDealerFactory();
    // A new estimator over newProblem(); the caller owns both and takes the
    // problem back from the estimator. Remembers the chosen solver.
    SingleDummySolver* createSolver();

    static void okCallback(Fl_Widget*, void* dialog);
    static void cancelCallback(Fl_Widget*, void* dialog);

    // The solver of the last accepted dialog; 0 at start, never reset.
    static int lastSolverChoice;
    // CPU seconds the constraint test (compiling included) may run the
    // constraint before it is stopped and refused.
    double constraintTestSeconds = constraintRunSeconds;
    // Bytes the constraint test's Lua state may hold.
    std::size_t constraintTestMemoryBytes = constraintMemoryBytes;

    // Holds leftPane and helpView; below the designed size the labels no
    // longer fit left of their fields and the editor loses its lines.
    MinimumSizeScroll frame;
    Fl_Group leftPane;
    Fl_Input dummyInput;
    Fl_Input leftOpponentInput;
    Fl_Input rightOpponentInput;
    Fl_Input declarerInput;
    Fl_Input unknownInput;
    Fl_Choice levelChoice;
    Fl_Choice strainChoice;
    Fl_Choice doublingChoice;
    Fl_Choice vulnerabilityChoice;
    Fl_Choice leaderChoice;
    Fl_Choice tricksChoice;
    Fl_Choice solverChoice;
    Fl_Choice estimatorChoice;
    Fl_Text_Buffer constraintsBuffer;  // outlives the editor that shows it
    Fl_Text_Editor constraintsEditor;
    Fl_Help_View helpView;
    std::vector<std::function<SingleDummySolver*(SingleDummyProblem&)>> solverFactories;
    std::vector<std::function<std::shared_ptr<CardsDealer::Factory>(const std::string&)>>
        estimatorFactories;
    OKCancelGroup okCancel;
    SingleDummyProblem problem;

private:
    void fillChoices();
};

// The main window's "problem setup" button; data is the SingleDummyProblemModel.
void problemSetupCallback(Fl_Widget*, void* model);
