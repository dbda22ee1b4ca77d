// trickscope: single-dummy analysis of a declarer-play problem.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <libintl.h>

#include <iterator>
#include <memory>

#include "analysis/monte_carlo_solver.h"
#include "gui/cards_widget_panel.h"
#include "gui/guarded_event_loop.h"
#include "gui/main_window.h"
#include "gui/minimum_size_scroll.h"
#include "gui/panekit/translations.h"
#include "gui/problem_dialog.h"
#include "gui/single_dummy_problem_model.h"
#include "gui/solver_choices.h"
#include "gui/suit_symbols_font.h"
#include "gui/text_widget_with_model.h"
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

    const int W = mainWindowWidth;
    const int H = mainWindowHeight;
    CardsWidgetPanel panel(0, 0, W, H, &model, &model, trickCompassLabel);
    panel.setCardWidth(mainCardWidth);

    Fl_Button more(0, 0, 0, 0), muchMore(0, 0, 0, 0), undoAll(0, 0, 0, 0), undoTrick(0, 0, 0, 0),
        undoCard(0, 0, 0, 0), setup(0, 0, 0, 0);
    struct {
        Fl_Button& button;
        const char* label;
        Fl_Callback* callback;
    } const buttons[] = {
        {more, "more calculation (1sec)", moreCalculationCallback},
        {muchMore, "much more calculation (5sec)", muchMoreCalculationCallback},
        {undoAll, "|<\nall", undoAllCallback},
        {undoTrick, "<<\ntrick", undoTrickCallback},
        {undoCard, "<\ncard", undoCardCallback},
        {setup, "problem setup", problemSetupCallback},
    };
    for (int n = 0; n < static_cast<int>(std::size(buttons)); ++n) {
        const ButtonBox box = mainButtonBox(n, W, H);
        buttons[n].button.resize(box.x, box.y, box.w, box.h);
        buttons[n].button.label(gettext(buttons[n].label));
        buttons[n].button.callback(buttons[n].callback, &model);
    }

    TextWidgetWithModel summary((2 * W) / 3, 0, W / 3, H / 6, &model);
    styleSummary(summary);

    content.endContent();
    window.end();
    window.resizable(&window);
    window.show();
    return runGuardedEventLoop();
}
