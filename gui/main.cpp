// trickscope: single-dummy analysis of a declarer-play problem.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <memory>

#include "analysis/monte_carlo_solver.h"
#include "gui/guarded_event_loop.h"
#include "gui/main_window.h"
#include "gui/minimum_size_scroll.h"
#include "gui/panekit/translations.h"
#include "gui/single_dummy_problem_model.h"
#include "gui/solver_choices.h"
#include "gui/suit_symbols_font.h"
#include "kestrin/program_path.h"

namespace {

// Frees the problem and estimator in use when main ends (problem setup may
// have replaced the first pair); declared so that the views go first.
struct CurrentAnalysisRelease {
    SingleDummyProblemModel& model;
    ~CurrentAnalysisRelease() {
        delete model.solver;
        delete model.problem;
        model.solver = nullptr;
        model.problem = nullptr;
    }
};

}  // namespace

int main(int argc, char** argv) {
    initTranslations("trickscope", kestrin::programPath(argc > 0 ? argv[0] : nullptr).c_str());
    registerSuitSymbolsSafeFont();

    Fl_Window window(mainWindowWidth, mainWindowHeight, mainWindowTitle);
    // Every widget below goes into the scroll's content.
    MinimumSizeScroll content(window, mainWindowMinimumSize());

    SingleDummyProblem* problem = newDefaultProblem();
    auto factory = std::make_shared<CardsDealer::SimpleFactory<SimpleW1Dealer>>();
    SingleDummySolver* solver = new MonteCarloSolver(problem, factory, estimatorThreadCount());
    SingleDummyProblemModel model(problem, solver);
    CurrentAnalysisRelease release{model};
    factory.reset();

    // No view exists yet: the window opens with these results.
    solver->calculateFor(startupCalculationMs);

    MainTable table(model);

    content.endContent();
    window.end();
    window.resizable(&window);
    content.fitWorkArea();
    window.show();
    return runGuardedEventLoop();
}
