// The built program in a virtual X server of its own, driven like a user
// drives it: it starts, shows the table, plays and takes back a card, opens
// and cancels the problem dialog, analyses a problem typed into it and ends
// with status 0 when its window is closed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analysis/problem_fixtures.h"
#include "gui/main_window.h"
#include "poll_until.h"
#include "proc_stat.h"
#include "window_manager.h"

namespace {

TEST(MainWindow, ButtonsFillTheCornersOfTheTable) {
    const struct {
        int n;
        ButtonBox box;
    } cases[] = {
        {0, {0, 500, 300, 50}},   {1, {0, 550, 300, 50}},   {2, {600, 500, 100, 100}},
        {3, {700, 500, 100, 100}}, {4, {800, 500, 100, 100}}, {5, {0, 0, 300, 100}},
    };
    for (const auto& c : cases) {
        const ButtonBox b = mainButtonBox(c.n, mainWindowWidth, mainWindowHeight);
        EXPECT_EQ(b.x, c.box.x) << c.n;
        EXPECT_EQ(b.y, c.box.y) << c.n;
        EXPECT_EQ(b.w, c.box.w) << c.n;
        EXPECT_EQ(b.h, c.box.h) << c.n;
    }
    // Integer divisions in the written order: a 1000 x 700 window.
    const ButtonBox undoCard = mainButtonBox(4, 1000, 700);
    EXPECT_EQ(undoCard.x, 666 + 222);
    EXPECT_EQ(undoCard.y, 583);
    EXPECT_EQ(mainButtonBox(1, 1000, 700).y, 583 + 58);
}

TEST(MainWindow, DefaultProblem) {
    std::unique_ptr<SingleDummyProblem> p(newDefaultProblem());
    EXPECT_TRUE(fixtures::sameProblem(*p, fixtures::defaultProblem()));
    EXPECT_EQ(p->hands[2], fixtures::hand("AKQJT.Q43.KJT.32"));
    EXPECT_EQ(p->hands[0], fixtures::hand("98765.AK2.A98.AQ"));
    EXPECT_EQ(kestrin::cardCount(p->currentUnknown()), 26);
    EXPECT_EQ(p->seatOnPlay(), 3);
    EXPECT_EQ(p->trump, 4);
    EXPECT_EQ(p->level, 0);
}

using namespace std::chrono_literals;

struct Rgb {
    unsigned char r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
constexpr Rgb white{255, 255, 255}, tableGreen{0x34, 0x72, 0x35};

// A screenshot in window coordinates, read from a binary PPM.
class Shot {
public:
    explicit Shot(const std::string& ppm) {
        std::ifstream in(ppm, std::ios::binary);
        std::string magic;
        int maxValue = 0;
        in >> magic >> w_ >> h_ >> maxValue;
        in.get();
        if (magic != "P6" || maxValue != 255 || w_ <= 0 || h_ <= 0) {
            w_ = h_ = 0;
            return;
        }
        pixels_.resize(std::size_t(w_) * h_);
        in.read(reinterpret_cast<char*>(pixels_.data()), std::streamsize(pixels_.size() * 3));
        if (!in) w_ = h_ = 0;
    }
    bool valid() const { return w_ > 0; }
    bool operator==(const Shot& o) const {
        return w_ == o.w_ && h_ == o.h_ && pixels_ == o.pixels_;
    }
    bool operator!=(const Shot& o) const { return !(*this == o); }
    Rgb at(int x, int y) const { return pixels_[std::size_t(y) * w_ + x]; }
    int count(const std::function<bool(Rgb)>& test, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1 && y < h_; ++y)
            for (int x = x0; x < x1 && x < w_; ++x) n += test(at(x, y));
        return n;
    }
    int count(Rgb colour, int x0, int y0, int x1, int y1) const {
        return count([&](Rgb c) { return c == colour; }, x0, y0, x1, y1);
    }
    // Bounding box of the pixels passing the test, {x0, y0, x1, y1}; empty when none.
    std::vector<int> box(const std::function<bool(Rgb)>& test, int x0, int y0, int x1,
                         int y1) const {
        std::vector<int> b;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (test(at(x, y))) {
                    if (b.empty()) b = {x, y, x, y};
                    b[0] = std::min(b[0], x), b[1] = std::min(b[1], y);
                    b[2] = std::max(b[2], x), b[3] = std::max(b[3], y);
                }
        return b;
    }

private:
    int w_ = 0, h_ = 0;
    std::vector<Rgb> pixels_;
};

bool isRed(Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool isBlue(Rgb c) { return c.b > 150 && c.r < 100 && c.g < 100; }

// Regions of the 900 x 600 window.
struct Region {
    int x0, y0, x1, y1;
};
constexpr int captionWidth = 45;  // card width: the caption column of each hand
constexpr Region dummyCards{300 + captionWidth, 0, 600, 200};
constexpr Region declarerCards{300 + captionWidth, 400, 600, 600};
constexpr Region leftHand{0, 100, 300, 500};
constexpr Region rightHand{600, 100, 900, 500};
constexpr Region trick{300, 200, 600, 400};
constexpr Region dummyHand{300, 0, 600, 200};
constexpr Region declarerHand{300, 400, 600, 600};

bool toolAvailable(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        const char* binaryDir = std::getenv("KESTRIN_BINARY_DIR");
        if (!binaryDir) GTEST_SKIP() << "KESTRIN_BINARY_DIR not set";
        binary = std::string(binaryDir) + "/bin/trickscope";
        if (access(binary.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << binary;
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (!toolAvailable(tool)) GTEST_SKIP() << "no " << tool;
        const char* scratch = std::getenv("TEST_TMPDIR");
        shotPath = (scratch ? std::string(scratch) : std::string(binaryDir) + "/") + "startup_test_" +
                   std::to_string(getpid()) + ".ppm";
        startServer();
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    }

    void TearDown() override {
        if (program > 0) {
            kill(program, SIGKILL);
            waitpid(program, nullptr, 0);
        }
        manager.reset();
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        std::remove(shotPath.c_str());
    }

    // Its own server: no other test's windows or pointer moves get in the way.
    // It never resets: a server resets when its last client leaves, and
    // refuses a client that comes during the reset (a manager after a
    // look at the screen, say).
    void startServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        server = fork();
        if (server == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display = ":" + number;
    }

    // "i3" (tiling) or "openbox" (stacking); success once it manages windows.
    testing::AssertionResult startManager(const std::string& name) {
        manager = std::make_unique<WindowManager>(name, display, shotPath);
        return manager->start();
    }

    // CPU time, user and system, that the program has used so far.
    double cpuSeconds() const {
        const std::vector<std::string> f = testing_support::statFields("/proc/" + std::to_string(program) + "/stat");
        if (f.size() < 13) return 0;
        return (std::stod(f[11]) + std::stod(f[12])) / double(sysconf(_SC_CLK_TCK));
    }

    // The share of a core that the program uses while nobody touches it.
    double idleShare(std::chrono::milliseconds span) const {
        const double before = cpuSeconds();
        std::this_thread::sleep_for(span);
        return (cpuSeconds() - before) / (span.count() / 1000.0);
    }

    // Turns the mouse wheel over a point of the window, down and right to
    // the content's far corner, or back up and left to its start; true once
    // the view has moved and come to rest (two screenshots in a row agree).
    bool scroll(const std::string& window, int px, int py, bool toEnd) {
        const std::string down = toEnd ? " 5" : " 4", right = toEnd ? " 7" : " 6";
        const Shot before = shoot(window);
        x("xdotool mousemove --window " + window + " " + std::to_string(px) + " " +
          std::to_string(py) + " click --repeat 40 --delay 5" + down + " click --repeat 40 --delay 5" +
          right);
        return movedAndStill(window, before).valid();
    }

    // Screenshots until the view differs from `before` and two in a row
    // agree; the last one, invalid when the limit passed first.
    Shot movedAndStill(const std::string& window, const Shot& before) {
        Shot last = before;
        const bool still = eventually([&] {
            Shot now = shoot(window);
            const bool same = now.valid() && now != before && now == last;
            last = std::move(now);
            return same;
        });
        return still ? last : Shot("");
    }

    // Polls until the condition holds; false when the limit passed first.
    bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit = testing_support::faultDeadline) {
        return testing_support::pollUntil(condition, limit, 100ms);
    }

    // The program's windows on the screen, its menus and message boxes too.
    int visibleWindows() {
        const std::string ids = x("xdotool search --onlyvisible --pid " + std::to_string(program));
        return ids.empty() ? 0 : 1 + static_cast<int>(std::count(ids.begin(), ids.end(), '\n'));
    }

    // Opens the choice at a point of the window and moves `down` items down
    // by the keyboard, waiting for its menu to open and to close.
    void choose(const std::string& window, int px, int py, int down) {
        const int windows = visibleWindows();
        click(window, px, py);
        ASSERT_TRUE(eventually([&] { return visibleWindows() > windows; })) << "the choice's menu";
        std::string keys;
        for (int i = 0; i < down; ++i) keys += " Down";
        x("xdotool key" + keys + " Return");
        ASSERT_TRUE(eventually([&] { return visibleWindows() == windows; })) << "the menu closes";
    }

    // language: "" for the texts as written, "pl" for the Polish catalogue;
    // path: how the program is started (the binary itself when empty).
    void startProgram(const char* language = "", const std::string& path = "") {
        const std::string start = path.empty() ? binary : path;
        program = fork();
        if (program == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("LANG", "C.UTF-8", 1);
            if (*language)
                setenv("LANGUAGE", language, 1);
            else
                unsetenv("LANGUAGE");
            unsetenv("LC_ALL");
            execl(start.c_str(), start.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    std::string x(const std::string& command) {
        return output("DISPLAY=" + display + " timeout 30 " + command + " 2>/dev/null");
    }

    // The visible windows with this title, waiting for one; empty when none
    // came in time.
    std::string findWindow(const char* title) {
        return findWindows(std::string("--onlyvisible --name '") + title + "'");
    }

    // The windows that an xdotool search finds, waiting for one. A search
    // ends with nothing when a window it looks at goes meanwhile (as the
    // program's window for asking the manager goes): it is made again.
    std::string findWindows(const std::string& search) {
        std::string ids;
        eventually([&] { return !(ids = x("xdotool search " + search)).empty(); });
        return ids;
    }

    // Whether no visible window with this title is left, waiting for the
    // last one to go.
    bool windowGone(const char* title) {
        const std::string search = std::string("xdotool search --onlyvisible --name '") + title + "'";
        return eventually([&] { return x(search).empty(); });
    }

    void click(const std::string& window, int px, int py) {
        x("xdotool mousemove --window " + window + " " + std::to_string(px) + " " +
          std::to_string(py) + " click 1");
    }

    // TRICKSCOPE_SCREENSHOTS=folder keeps the README's pictures there.
    void keepPicture(const std::string& window, const char* name) {
        if (const char* folder = std::getenv("TRICKSCOPE_SCREENSHOTS"))
            x("import -window " + window + " " + folder + "/" + name);
    }

    Shot shoot(const std::string& window) {
        x("import -window " + window + " -depth 8 ppm:" + shotPath);
        return Shot(shotPath);
    }

    // Screenshots until the condition holds on two in a row that agree; the
    // last one. The server may take a picture between two of the program's
    // drawing requests, so one alone may show a view half drawn.
    Shot waitFor(const std::string& window, const std::function<bool(const Shot&)>& condition,
                 std::chrono::seconds limit = testing_support::faultDeadline) {
        Shot shot(""), last("");
        testing_support::pollUntil(
            [&] {
                shot = shoot(window);
                const bool settled = shot.valid() && shot == last && condition(shot);
                last = shot;
                return settled;
            },
            limit, 200ms);
        return shot;
    }

    // Exit status, or -1 when the program does not end in time.
    int waitExit(std::chrono::seconds limit) {
        int status = 0;
        if (!testing_support::pollUntil([&] { return waitpid(program, &status, WNOHANG) == program; }, limit, 100ms))
            return -1;
        program = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Leads the left-hand opponent's top club; the view once dummy shows a best card.
    Shot leadTopClub(const std::string& window, const Shot& start);
    // West, whose hand lies in `west` of the content (W x H, `shown` of it in
    // view), leads his top spade; "<\ncard" at the content's lower right
    // corner, scrolled into view, takes it back; the view scrolls back.
    void leadAndTakeBackAtTheFarCorner(const std::string& window, const Shot& shot, Region west,
                                       int W, int H, const std::vector<int>& shown);

    // The window's size as the X server has it, {width, height}.
    std::vector<int> size(const std::string& window) {
        const std::string geometry = x("xdotool getwindowgeometry " + window);
        int w = 0, h = 0;
        const std::size_t at = geometry.find("Geometry: ");
        if (at != std::string::npos) std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &w, &h);
        return {w, h};
    }
    // Asks for a size; the size the window then takes, waiting a while for
    // the one expected (a window may grow back at its next event pass).
    std::vector<int> resizeTo(const std::string& window, int w, int h,
                              const std::vector<int>& expected) {
        x("xdotool windowsize " + window + " " + std::to_string(w) + " " + std::to_string(h));
        std::vector<int> now;
        testing_support::pollUntil(
            [&] {
                now = size(window);
                return now == expected;
            },
            10s, 100ms);
        return now;
    }

    std::string binary, shotPath, display;
    std::string screen = "1280x1024x24";
    pid_t server = -1, program = -1;
    std::unique_ptr<WindowManager> manager;
};

// A screen smaller than the main window's minimum size.
class SmallScreen : public Program {
protected:
    void SetUp() override {
        screen = "800x500x24";
        Program::SetUp();
    }
};

// An idle window wakes for nothing; the odd redraw stays far below this.
constexpr double idleCpuLimit = 0.05;

// What the content shows of itself in a window of that size, scroll bars
// left out: a bar stands wherever the content is larger than the window,
// and takes room from the other direction.
std::vector<int> shownPart(const std::vector<int>& window, WindowSize content) {
    const int bar = Fl::scrollbar_size();
    bool across = window[0] < content.w, down = window[1] < content.h;
    if (down && !across) across = window[0] - bar < content.w;
    if (across && !down) down = window[1] - bar < content.h;
    return {window[0] - (down ? bar : 0), window[1] - (across ? bar : 0)};
}

int count(const Shot& s, Rgb colour, Region r) { return s.count(colour, r.x0, r.y0, r.x1, r.y1); }
int count(const Shot& s, bool (*test)(Rgb), Region r) {
    return s.count(test, r.x0, r.y0, r.x1, r.y1);
}

// Tops of the rows of cards in a hand, found down the first card column.
std::vector<int> rowTops(const Shot& s, Region hand) {
    std::vector<int> tops;
    const int column = hand.x0 + captionWidth + 15;
    bool inRow = false;
    for (int y = hand.y0; y < hand.y1; ++y) {
        const bool table = s.at(column, y) == tableGreen;
        if (!table && !inRow) tops.push_back(y);
        inRow = !table;
    }
    return tops;
}

void Program::leadAndTakeBackAtTheFarCorner(const std::string& window, const Shot& shot,
                                            Region west, int W, int H,
                                            const std::vector<int>& shown) {
    const std::vector<int> tops = rowTops(shot, west);
    ASSERT_FALSE(tops.empty()) << "West's spades";
    click(window, west.x0 + captionWidth + 15, tops[0] + 10);
    const Region middle{W / 3, H / 3, (2 * W) / 3, (2 * H) / 3};
    Shot now = waitFor(window, [&](const Shot& s) { return count(s, white, middle) > 0; });
    ASSERT_GT(count(now, white, middle), 0) << "the lead lies in the trick";
    ASSERT_TRUE(scroll(window, shown[0] / 2, shown[1] / 2, true)) << "scrolled to the far corner";
    const int dx = W - shown[0], dy = H - shown[1];
    const ButtonBox undo = mainButtonBox(4, W, H);
    click(window, undo.x - dx + undo.w / 2, undo.y - dy + undo.h / 2);
    const Region middleNow{middle.x0 - dx, middle.y0 - dy, middle.x1 - dx, middle.y1 - dy};
    now = waitFor(window, [&](const Shot& s) { return count(s, white, middleNow) == 0; });
    EXPECT_EQ(count(now, white, middleNow), 0) << "the lead taken back";
    ASSERT_TRUE(scroll(window, shown[0] / 2, shown[1] / 2, false)) << "scrolled back";
}

Shot Program::leadTopClub(const std::string& window, const Shot& start) {
    const std::vector<int> tops = rowTops(start, leftHand);
    EXPECT_EQ(tops.size(), 4u) << "four suits of possible cards";
    if (tops.size() != 4u) return start;
    click(window, leftHand.x0 + captionWidth + 15, tops[3] + 10);
    return waitFor(window, [](const Shot& s) { return count(s, isRed, dummyCards) > 0; });
}

// Where to click card `index` of the row that starts at `top` in a hand's
// widget, five cards a line wide (the default window), 42 pixels a card.
std::vector<int> cardPoint(Region hand, int top, int index) {
    return {hand.x0 + captionWidth + (index % 5) * 42 + 15, top + (index / 5) * 27 + 10};
}

// Cards on the first line of that row, from the right edge of its last card.
int cardsInRow(const Shot& s, Region hand, int top) {
    const std::vector<int> b =
        s.box([](Rgb c) { return c == white; }, hand.x0, top, hand.x1, top + 30);
    return b.empty() ? 0 : (b[2] - hand.x0 - captionWidth) / 42;
}

TEST_F(Program, StartsPlaysUndoesSetsUpAndCloses) {
    startProgram();
    const std::string window = findWindow("Tricklens");
    ASSERT_FALSE(window.empty()) << "the main window did not appear";

    // The defender on lead shows his 26 possible cards; nothing is valued yet.
    Shot start = waitFor(window, [](const Shot& s) { return count(s, white, leftHand) > 0; });
    ASSERT_TRUE(start.valid());
    EXPECT_EQ(start.at(450, 300), tableGreen) << "the table in the middle";
    EXPECT_GT(count(start, white, dummyCards), 1000) << "dummy at the top";
    EXPECT_GT(count(start, white, declarerCards), 1000) << "declarer at the bottom";
    EXPECT_GT(count(start, white, leftHand), 2000) << "the leader's possible cards on the left";
    EXPECT_EQ(count(start, white, rightHand), 0) << "nothing known on the right";
    EXPECT_EQ(count(start, white, trick), 0) << "no card played";
    EXPECT_EQ(count(start, isRed, dummyCards), 0) << "no best card before the lead";
    const int unvaluedBlue = count(start, isBlue, dummyCards);

    // Lead the top club of the left-hand opponent: dummy's A and Q now differ.
    Shot played = leadTopClub(window, start);
    keepPicture(window, "trickscope.png");
    EXPECT_GT(count(played, white, trick), 0) << "the lead lies in the trick";
    EXPECT_GT(count(played, isBlue, dummyCards), unvaluedBlue + 50) << "values on dummy's cards";
    const std::vector<int> frame =
        played.box(isRed, dummyCards.x0, dummyCards.y0, dummyCards.x1, dummyCards.y1);
    ASSERT_EQ(frame.size(), 4u) << "a red best-card frame on dummy's cards";
    EXPECT_LE(frame[2] - frame[0], 48) << "one card wide";
    EXPECT_LE(frame[3] - frame[1], 33) << "one card high";

    // "<\ncard" takes the lead back.
    click(window, 850, 550);
    Shot undone = waitFor(window, [](const Shot& s) { return count(s, white, trick) == 0; });
    EXPECT_EQ(count(undone, white, trick), 0);
    EXPECT_EQ(count(undone, isRed, dummyCards), 0);

    // "problem setup" opens the dialog; Cancel closes it.
    click(window, 150, 50);
    std::string dialog = findWindow("Problem details:");
    ASSERT_FALSE(dialog.empty()) << "the dialog did not open";
    click(dialog, 385, 398);
    EXPECT_TRUE(windowGone("Problem details:")) << "Cancel closes it";

    // A three-card ending typed into the dialog, declarer to lead.
    click(window, 150, 50);
    dialog = findWindow("Problem details:");
    ASSERT_FALSE(dialog.empty());
    const struct {
        int y;
        const char* text;
    } fields[] = {{16, "AQ2..."}, {97, "543..."}, {124, "KJT987..."}};
    for (const auto& f : fields) {
        click(dialog, 300, f.y);
        x("xdotool key End key --repeat 40 BackSpace type '" + std::string(f.text) + "'");
    }
    choose(dialog, 300, 178, 3);  // leader: left defender -> declarer
    click(dialog, 300, 398);  // OK
    Shot ending = waitFor(window, [](const Shot& s) { return count(s, isRed, declarerCards) > 0; });
    EXPECT_GT(count(ending, isRed, declarerCards), 0) << "best cards of declarer, on lead";
    EXPECT_LT(count(ending, white, dummyCards), count(start, white, dummyCards) / 2)
        << "dummy holds three cards";
    EXPECT_EQ(x("xdotool search --onlyvisible --name 'Problem details:'"), "");

    // Escape in the main window closes it, which ends the program.
    x("xdotool mousemove --window " + window + " 450 300 key Escape");
    EXPECT_EQ(waitExit(testing_support::faultDeadline), 0);
}

// A constraint whose code outside the filter fails only in the dealers'
// states (the dialog's state leaves a file behind, the later states find
// it): the calculation's error is shown and the program goes on, instead of
// ending through an uncaught exception.
TEST_F(Program, LateConstraintErrorIsShownAndTheProgramGoesOn) {
    const std::string marker = shotPath + ".late";
    std::remove(marker.c_str());
    startProgram();
    const std::string window = findWindow("Tricklens");
    ASSERT_FALSE(window.empty()) << "the main window did not appear";
    waitFor(window, [](const Shot& s) { return count(s, white, leftHand) > 0; });

    click(window, 150, 50);
    const std::string dialog = findWindow("Problem details:");
    ASSERT_FALSE(dialog.empty()) << "the dialog did not open";
    choose(dialog, 300, 178, 3);  // leader: left defender -> declarer, so the calculation deals
    click(dialog, 250, 330);  // the constraint editor
    x("xdotool type --delay 5 \"return true end if io.open('" + marker + "') then error('late', 0) end "
      "io.open('" + marker + "', 'w'):close() local function _()\"");
    click(dialog, 300, 398);  // OK
    EXPECT_TRUE(windowGone("Problem details:")) << "the dialog accepted it";
    std::ifstream made(marker);
    EXPECT_TRUE(made.good()) << "the dialog's test ran the code";

    EXPECT_TRUE(eventually([&] { return visibleWindows() == 2; })) << "the alert over the main window";
    EXPECT_EQ(waitExit(1s), -1) << "the program ended";
    x("xdotool key Return");  // the alert
    EXPECT_TRUE(eventually([&] { return visibleWindows() == 1; })) << "the alert closes";
    x("xdotool mousemove --window " + window + " 450 300 key Escape");
    EXPECT_EQ(waitExit(testing_support::faultDeadline), 0);
    std::remove(marker.c_str());
}

// The Polish interface: the summary keeps its first line in view and the
// dialog's labels stay clear of the window's left edge. Started through a
// link in another folder, the program still finds its catalogues.
TEST_F(Program, PolishWindowAndDialog) {
    const std::string link = shotPath + ".link";
    std::remove(link.c_str());
    ASSERT_EQ(symlink(binary.c_str(), link.c_str()), 0);
    startProgram("pl", link);
    const std::string window = findWindow("Tricklens");
    ASSERT_FALSE(window.empty()) << "the main window did not appear";
    Shot start = waitFor(window, [](const Shot& s) { return count(s, white, leftHand) > 0; });
    ASSERT_TRUE(start.valid());
    Shot played = leadTopClub(window, start);
    keepPicture(window, "trickscope-pl.png");
    constexpr Region summary{600, 0, 900, 100};
    auto text = [](Rgb c) { return !(c == tableGreen); };
    EXPECT_EQ(played.count(text, summary.x0, 0, summary.x1, 1), 0) << "cut at the top";
    EXPECT_GT(played.count(text, summary.x0, 0, summary.x1, 30), 100) << "the contract line";

    click(window, 150, 50);
    const std::string dialog = findWindow("Szczeg");
    ASSERT_FALSE(dialog.empty()) << "the dialog did not open";
    Shot fields = waitFor(dialog, [](const Shot& s) { return s.valid(); });
    keepPicture(dialog, "trickscope-dialog-pl.png");
    auto dark = [](Rgb c) { return c.r < 0x60 && c.g < 0x60 && c.b < 0x60; };
    EXPECT_GT(fields.count(dark, 0, 0, 207, 270), 500) << "the labels";
    EXPECT_EQ(fields.count(dark, 0, 0, 2, 270), 0) << "a label cut at the left edge";
    click(dialog, 385, 398);  // Anuluj
    windowGone("Szczeg");

    x("xdotool mousemove --window " + window + " 450 300 key Escape");
    EXPECT_EQ(waitExit(testing_support::faultDeadline), 0);
    std::remove(link.c_str());
}

// A click plays the card under the pointer when it was made. Declarer's
// heart queen wins the trick and his heart four takes its place: neither the
// repeat of a double-click nor a click made while the calculation runs may
// play it; a click once the values are shown does.
TEST_F(Program, AClickPlaysOnlyTheCardItWasMadeOn) {
    startProgram();
    const std::string window = findWindow("Tricklens");
    ASSERT_FALSE(window.empty()) << "the main window did not appear";
    Shot shot = waitFor(window, [](const Shot& s) { return count(s, white, leftHand) > 0; });
    auto play = [&](Region hand, std::size_t row, int index, bool (*settled)(const Shot&)) {
        const std::vector<int> tops = rowTops(shot, hand);
        ASSERT_GT(tops.size(), row);
        const std::vector<int> at = cardPoint(hand, tops[row], index);
        click(window, at[0], at[1]);
        shot = waitFor(window, settled);
    };
    // West leads the heart jack, dummy plays the two, East shows only hearts.
    play(leftHand, 1, 0, [](const Shot& s) { return count(s, isRed, dummyCards) > 0; });
    play(dummyHand, 1, 2, [](const Shot& s) { return count(s, white, rightHand) > 0; });
    play(rightHand, 0, 0, [](const Shot& s) { return count(s, isRed, declarerCards) > 0; });
    EXPECT_GT(count(shot, white, trick), 1500) << "three cards in the trick";

    const std::vector<int> tops = rowTops(shot, declarerHand);
    ASSERT_EQ(tops.size(), 4u) << "declarer's four suits";
    auto hearts = [&](const Shot& s) { return cardsInRow(s, declarerHand, tops[1]); };
    ASSERT_EQ(hearts(shot), 3) << "declarer's Q43 of hearts";
    const std::vector<int> queen = cardPoint(declarerHand, tops[1], 0);
    const std::string onQueen = "xdotool mousemove --window " + window + " " +
                                std::to_string(queen[0]) + " " + std::to_string(queen[1]) + " ";
    auto trickWon = [&](const Shot& s) {
        return hearts(s) < 3 && count(s, isRed, declarerCards) > 0;
    };
    const struct {
        const char* name;
        const char* clicks;
    } cases[] = {
        {"a double-click", "click --repeat 2 --delay 80 1"},
        {"a second click during the calculation",
         "click 1 sleep 0.05 mousemove_relative 6 0 click 1"},
    };
    for (const auto& c : cases) {
        x(onQueen + c.clicks);
        waitFor(window, trickWon);
        std::this_thread::sleep_for(1500ms);  // time for a second play and its calculation
        shot = waitFor(window, trickWon, 5s);
        EXPECT_EQ(hearts(shot), 2) << c.name << ": the four and three left";
        EXPECT_GT(count(shot, white, trick), 2000) << c.name << ": the four cards of the trick";
        click(window, 850, 550);  // "<\ncard" gives the queen back
        shot = waitFor(window, [&](const Shot& s) {
            return hearts(s) == 3 && count(s, isRed, declarerCards) > 0;
        });
    }

    // Once the values are shown, a click at the same place plays the four.
    x(onQueen + "click 1");
    waitFor(window, trickWon);
    std::this_thread::sleep_for(1200ms);  // beyond the double-click time
    x(onQueen + "click 1");
    shot = waitFor(window, [&](const Shot& s) { return hearts(s) == 1; });
    EXPECT_EQ(hearts(shot), 1) << "the four is played";
    EXPECT_LT(count(shot, white, trick), 1500) << "it leads the next trick";
}

// Without a window manager, a window asked to be smaller than its minimum
// takes that size and keeps it: its content keeps the minimum size and
// scrolls. At the minimum the worst case holds: after West leads the club
// king, North's clubs (his only legal cards) are in view and can be played.
TEST_F(Program, WindowsKeepEveryCardWithinReach) {
    startProgram();
    const std::string window = findWindow("Tricklens");
    ASSERT_FALSE(window.empty()) << "the main window did not appear";
    const WindowSize minimum = mainWindowMinimumSize();
    const std::vector<int> small{600, 400}, smallest{minimum.w, minimum.h};
    EXPECT_EQ(resizeTo(window, 600, 400, small), small);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(size(window), small) << "the window does not grow back";
    EXPECT_EQ(resizeTo(window, minimum.w, minimum.h, smallest), smallest);

    // The hands keep their places in thirds of the window.
    const int W = minimum.w, H = minimum.h;
    const Region west{0, H / 6, W / 3, H / 6 + (2 * H) / 3};
    const Region north{W / 3 + captionWidth, 0, (2 * W) / 3, H / 3};
    const Region middle{W / 3, H / 3, (2 * W) / 3, (2 * H) / 3};
    Shot shot = waitFor(window, [&](const Shot& s) { return count(s, white, west) > 0; });
    std::vector<int> tops = rowTops(shot, west);
    ASSERT_EQ(tops.size(), 4u) << "West's four suits";
    click(window, west.x0 + captionWidth + 15, tops[3] + 10);
    shot = waitFor(window, [&](const Shot& s) { return count(s, isRed, north) > 0; });
    tops = rowTops(shot, {W / 3, 0, (2 * W) / 3, H / 3});
    ASSERT_EQ(tops.size(), 4u) << "North's four suits in view";
    EXPECT_LE(tops[3] + 30, H / 3) << "North's clubs inside his part of the table";
    const int oneCard = count(shot, white, middle);
    click(window, north.x0 + 15, tops[3] + 10);  // the club ace
    shot = waitFor(window,
                   [&](const Shot& s) { return count(s, white, middle) > oneCard * 3 / 2; });
    EXPECT_GT(count(shot, white, middle), oneCard * 3 / 2) << "North's club joins the trick";

    click(window, 150 * W / mainWindowWidth, 50 * H / mainWindowHeight);
    const std::string dialog = findWindow("Problem details:");
    ASSERT_FALSE(dialog.empty()) << "the dialog did not open";
    const std::vector<int> smaller{600, 300}, wide{1100, 414};
    EXPECT_EQ(resizeTo(dialog, 600, 300, smaller), smaller);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(size(dialog), smaller) << "the dialog does not grow back";
    EXPECT_EQ(resizeTo(dialog, 1100, 414, wide), wide) << "and wider";
}

// Without a window manager nothing has the keyboard focus, and X reports a
// sideways notch of the wheel as a press and a release, after which FLTK
// gives the focus to the first button, out of view at the bottom left: the
// table moves sideways only, its vertical scroll bar stays as it was.
TEST_F(Program, ASidewaysNotchMovesTheTableSidewaysOnly) {
    startProgram();
    const std::string window = findWindow("Tricklens");
    ASSERT_FALSE(window.empty()) << "the main window did not appear";
    const std::vector<int> small{500, 350};
    ASSERT_EQ(resizeTo(window, 500, 350, small), small);
    // The table drawn at the new size: cards in view, two shots in a row alike.
    const Shot before = waitFor(window, [last = Shot("")](const Shot& s) mutable {
        const bool still = s == last && count(s, white, {0, 0, 300, 350}) > 0;
        last = s;
        return still;
    });
    const int bar = Fl::scrollbar_size();
    x("xdotool mousemove --window " + window + " 200 150 click 7");
    const Shot now = movedAndStill(window, before);
    ASSERT_TRUE(now.valid()) << "the view moves";
    const Region down{500 - bar, 0, 500, 350 - bar}, across{0, 350 - bar, 500 - bar, 350};
    auto same = [&](Region r) {
        for (int y = r.y0; y < r.y1; ++y)
            for (int x0 = r.x0; x0 < r.x1; ++x0)
                if (!(now.at(x0, y) == before.at(x0, y))) return false;
        return true;
    };
    EXPECT_FALSE(same(across)) << "the horizontal slider moves";
    EXPECT_TRUE(same(down)) << "the vertical slider stays";
}

// Pixels that differ between two screenshots of a window, within a region.
int differing(const Shot& a, const Shot& b, Region r) {
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) n += !(a.at(x, y) == b.at(x, y));
    return n;
}

// Whether the button shows the dotted frame of the focus: a line of dots
// along its top, a few pixels inside its edge.
bool focusFrameShown(const Shot& s, const ButtonBox& b) {
    constexpr int inset = 2, near = 4;  // where FLTK draws it; give or take the scaling
    auto dark = [](Rgb c) { return c.r < 0x40 && c.g < 0x40 && c.b < 0x40; };
    for (int y = b.y; y <= b.y + inset + near; ++y)
        if (s.count(dark, b.x + inset, y, b.x + b.w - inset, y + 1) > (b.w - 2 * inset) / 3)
            return true;
    return false;
}

// The first key acts as under a window manager, whose FocusIn gives the
// first button the focus before the user does anything; without one no
// FocusIn comes. After a lead made by the mouse, which gives no focus, the
// first Space presses "more calculation (1sec)": it shows its dotted frame
// and the sample grows.
class FirstKey : public Program, public testing::WithParamInterface<const char*> {};

TEST_P(FirstKey, TheFirstSpacePressesTheFirstButton) {
    const std::string name = GetParam();
    if (!name.empty()) {
        if (!toolAvailable(name.c_str())) GTEST_SKIP() << "no " << name;
        ASSERT_TRUE(startManager(name));
    }
    startProgram();
    const std::string window = findWindow("Tricklens");
    ASSERT_FALSE(window.empty()) << "the main window did not appear";
    // The hands lie in thirds of the window, the whole table in view.
    const std::vector<int> at = size(window);
    const WindowSize minimum = mainWindowMinimumSize();
    ASSERT_GE(at[0], minimum.w) << "the window's width";
    ASSERT_GE(at[1], minimum.h) << "the window's height";
    const int W = at[0], H = at[1];
    const Region west{0, H / 6, W / 3, H / 6 + (2 * H) / 3};
    const Region north{W / 3 + captionWidth, 0, (2 * W) / 3, H / 3};
    const Region summary{(2 * W) / 3, 0, W, H / 6};
    const Shot shot = waitFor(window, [&](const Shot& s) { return count(s, white, west) > 0; });
    ASSERT_EQ(size(window), at) << "the window keeps its size";

    const std::vector<int> tops = rowTops(shot, west);
    ASSERT_EQ(tops.size(), 4u) << "West's four suits";
    click(window, west.x0 + captionWidth + 15, tops[3] + 10);  // his top club
    const Shot led = waitFor(window, [&](const Shot& s) { return count(s, isRed, north) > 0; });
    ASSERT_GT(count(led, isRed, north), 0) << "North's best card after the lead";

    x("xdotool mousemove --window " + window + " " + std::to_string(W / 2) + " " +
      std::to_string(H / 2) + " key space");
    const ButtonBox more = mainButtonBox(0, W, H);
    const Shot pressed = waitFor(window, [&](const Shot& s) {
        return differing(s, led, summary) > 0 && focusFrameShown(s, more);
    });
    EXPECT_GT(differing(pressed, led, summary), 0) << "a calculation grows the sample";
    EXPECT_TRUE(focusFrameShown(pressed, more)) << "the first button's dotted frame";
}

INSTANTIATE_TEST_SUITE_P(Managers, FirstKey, testing::Values("", "openbox", "i3"),
                         [](const testing::TestParamInfo<const char*>& p) {
                             return *p.param ? std::string(p.param) : std::string("none");
                         });

// A screen of the main window's designed size, which the window fills.
class DesignedSizeScreen : public Program {
protected:
    void SetUp() override {
        screen = std::to_string(mainWindowWidth) + "x" + std::to_string(mainWindowHeight) + "x24";
        Program::SetUp();
    }

    // Redraws every window in full, as xrefresh does: a window over the
    // whole screen, mapped and destroyed, exposes them all (and the pointer
    // leaves and enters the one it is over).
    void redrawTheScreen() {
        Display* d = XOpenDisplay(display.c_str());
        ASSERT_NE(d, nullptr) << display;
        const Window root = DefaultRootWindow(d);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        const Window cover =
            XCreateWindow(d, root, 0, 0, mainWindowWidth, mainWindowHeight, 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
        XSelectInput(d, cover, ExposureMask);
        XMapWindow(d, cover);
        XFlush(d);
        XEvent e;
        const bool shown = eventually([&] { return XCheckWindowEvent(d, cover, ExposureMask, &e); });
        XDestroyWindow(d, cover);
        XCloseDisplay(d);
        ASSERT_TRUE(shown) << "the cover was never shown";
    }
};

// Without a manager no FocusIn comes. After a lead made by the mouse, which
// gives no focus, the first notch of the wheel over the window gives the
// first button the focus a FocusIn gives, drawn at once with its dotted
// frame: the window as drawn is the window a full redraw draws. The first
// Space then presses that button.
TEST_F(DesignedSizeScreen, WithoutAManagerTheFirstNotchGivesTheFocusDrawn) {
    startProgram();
    const std::string window = findWindow("Tricklens");
    ASSERT_FALSE(window.empty()) << "the main window did not appear";
    ASSERT_EQ(size(window), (std::vector<int>{mainWindowWidth, mainWindowHeight}));
    const Region whole{0, 0, mainWindowWidth, mainWindowHeight};
    const Region summary{(2 * mainWindowWidth) / 3, 0, mainWindowWidth, mainWindowHeight / 6};
    const ButtonBox more = mainButtonBox(0, mainWindowWidth, mainWindowHeight);
    auto drawn = [](const Shot& s) { return count(s, isRed, dummyCards) > 0; };
    const Shot led = leadTopClub(window, waitFor(window, [](const Shot& s) {
        return count(s, white, leftHand) > 0;
    }));
    ASSERT_TRUE(drawn(led)) << "North's best card after the lead";
    ASSERT_FALSE(focusFrameShown(led, more)) << "nothing focused before the notch";

    x("xdotool mousemove --window " + window + " 450 300 click 5");
    const Shot notched = waitFor(window, [&](const Shot& s) { return focusFrameShown(s, more); });
    EXPECT_TRUE(focusFrameShown(notched, more)) << "the first button's dotted frame";
    ASSERT_NO_FATAL_FAILURE(redrawTheScreen());
    const Shot redrawn = waitFor(window, drawn);
    EXPECT_EQ(differing(notched, redrawn, whole), 0) << "pixels that a full redraw changes";

    x("xdotool key space");
    const Shot pressed = waitFor(window, [&](const Shot& s) { return differing(s, redrawn, summary) > 0; });
    EXPECT_GT(differing(pressed, redrawn, summary), 0) << "a calculation grows the sample";
}

// Under a tiling manager on a screen smaller than the windows' minimum
// sizes, the manager's sizes hold, nothing fights over them (the program
// idles at no CPU), and the content's far parts come into view by the mouse
// wheel: the undo button at the bottom right of the table takes a lead
// back, the dialog's Cancel closes it.
TEST_F(SmallScreen, TilingManagerSizesHoldAndTheContentScrolls) {
    if (!toolAvailable("i3")) GTEST_SKIP() << "no i3";
    ASSERT_TRUE(startManager("i3"));
    startProgram();
    const std::string window = findWindow("Tricklens");
    ASSERT_FALSE(window.empty()) << "the main window did not appear";
    const WindowSize minimum = mainWindowMinimumSize();
    const int W = minimum.w, H = minimum.h;  // the content keeps this size
    Shot shot = waitFor(window, [&](const Shot& s) { return count(s, white, {0, 0, 300, 400}) > 0; });
    const std::vector<int> tiled = size(window);
    ASSERT_LT(tiled[0], W) << "i3 fits the window into the small screen";
    ASSERT_LT(tiled[1], H);
    EXPECT_LT(idleShare(1s), idleCpuLimit) << "an idle window";
    EXPECT_EQ(size(window), tiled) << "the manager's size holds";

    // West leads his top spade, at the top left.
    const std::vector<int> shown = shownPart(tiled, minimum);
    const Region west{0, H / 6, W / 3, std::min(H / 6 + (2 * H) / 3, shown[1])};
    ASSERT_NO_FATAL_FAILURE(leadAndTakeBackAtTheFarCorner(window, shot, west, W, H, shown));

    // The dialog, tiled below the main window: the fields at the top left,
    // Cancel under them once scrolled.
    click(window, 100, 40);  // "problem setup"
    const std::string dialog = findWindow("Problem details:");
    ASSERT_FALSE(dialog.empty()) << "the dialog did not open";
    ASSERT_TRUE(eventually([&] { return size(dialog)[1] < 414; })) << "the dialog shares the screen";
    const std::vector<int> dialogSize = size(dialog);
    EXPECT_LT(idleShare(1s), idleCpuLimit) << "idle with the dialog open";
    EXPECT_EQ(size(dialog), dialogSize) << "the manager's size holds";
    const std::vector<int> dialogShown = shownPart(dialogSize, {790, 414});
    ASSERT_TRUE(scroll(dialog, 100, 10, true));  // over the labels, clear of the editor and the help
    const int ex = 790 - dialogShown[0], ey = 414 - dialogShown[1];
    click(dialog, 385 - ex, 398 - ey);  // Cancel
    EXPECT_TRUE(windowGone("Problem details:")) << "Cancel closes it";

    x("xdotool mousemove --window " + window + " 300 200 key Escape");
    EXPECT_EQ(waitExit(testing_support::faultDeadline), 0);
}

// Under a stacking manager the minimum sizes are hints that it keeps: asked
// for less, each window takes its minimum and shows everything at once;
// nothing fights, so the program idles at no CPU.
TEST_F(Program, StackingManagerKeepsTheMinimumSizes) {
    if (!toolAvailable("openbox")) GTEST_SKIP() << "no openbox";
    ASSERT_TRUE(startManager("openbox"));
    startProgram();
    const std::string window = findWindow("Tricklens");
    ASSERT_FALSE(window.empty()) << "the main window did not appear";
    waitFor(window, [](const Shot& s) { return count(s, white, leftHand) > 0; });
    const WindowSize minimum = mainWindowMinimumSize();
    const std::vector<int> smallest{minimum.w, minimum.h};
    EXPECT_EQ(resizeTo(window, 600, 400, smallest), smallest) << "openbox keeps to the hint";
    EXPECT_LT(idleShare(1s), idleCpuLimit) << "an idle window";

    click(window, 150 * minimum.w / mainWindowWidth, 50 * minimum.h / mainWindowHeight);
    const std::string dialog = findWindow("Problem details:");
    ASSERT_FALSE(dialog.empty()) << "the dialog did not open";
    const std::vector<int> designed{790, 414};
    EXPECT_EQ(resizeTo(dialog, 600, 300, designed), designed) << "openbox keeps to the hint";
    click(dialog, 385, 398);  // Cancel, where it was designed
    EXPECT_TRUE(windowGone("Problem details:")) << "Cancel closes it";

    x("xdotool mousemove --window " + window + " 400 300 key Escape");
    EXPECT_EQ(waitExit(testing_support::faultDeadline), 0);
}

// A screen narrower than the main window's designed size, and lower than
// its minimum once a manager's title bar is counted.
class NarrowScreen : public Program {
protected:
    void SetUp() override {
        screen = "800x600x24";
        Program::SetUp();
    }

    // The window's frame on the screen, {x0, y0, x1, y1}: where X has the
    // window and the borders its manager tells of (none without one).
    std::vector<int> frame(const std::string& window) {
        std::vector<int> box;
        Display* d = XOpenDisplay(display.c_str());
        if (!d) return box;
        const Window w = std::stoul(window);
        XWindowAttributes a;
        Window child;
        int x = 0, y = 0;
        if (XGetWindowAttributes(d, w, &a) &&
            XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child)) {
            long e[4] = {0, 0, 0, 0};  // left, right, top, bottom
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                                   XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
                data && items == 4)
                for (int i = 0; i < 4; ++i) e[i] = reinterpret_cast<long*>(data)[i];
            if (data) XFree(data);
            box = {x - int(e[0]), y - int(e[2]), x + a.width + int(e[1]), y + a.height + int(e[3])};
        }
        XCloseDisplay(d);
        return box;
    }
    // The smallest size the window asks its manager for, {w, h}.
    std::vector<int> minimumHint(const std::string& window) {
        std::vector<int> hint;
        Display* d = XOpenDisplay(display.c_str());
        if (!d) return hint;
        XSizeHints hints;
        long supplied = 0;
        if (XGetWMNormalHints(d, std::stoul(window), &hints, &supplied) && (hints.flags & PMinSize))
            hint = {hints.min_width, hints.min_height};
        XCloseDisplay(d);
        return hint;
    }

    // Whether a box {x0, y0, x1, y1} lies inside the screen.
    static bool within(const std::vector<int>& box) {
        return box.size() == 4 && box[0] >= 0 && box[1] >= 0 && box[2] <= 800 && box[3] <= 600;
    }

    // Both windows open inside the screen and ask for no more than it
    // holds: the designed sizes give way where they do not fit, the
    // dialog's designed size holds. The main window's content scrolls to
    // its far corner, where "<\ncard" takes back a lead.
    void windowsOpenInsideTheScreen() {
        startProgram();
        const std::string window = findWindow("Tricklens");
        ASSERT_FALSE(window.empty()) << "the main window did not appear";
        Shot shot = waitFor(window, [](const Shot& s) { return count(s, white, {0, 0, 300, 400}) > 0; });
        std::vector<int> box;
        EXPECT_TRUE(eventually([&] { return within(box = frame(window)); }))
            << "main window at " << ::testing::PrintToString(box);
        const std::vector<int> hint = minimumHint(window);
        ASSERT_EQ(hint.size(), 2u) << "a minimum size hint";
        EXPECT_LE(hint[0], 800) << "minimum width";
        EXPECT_LE(hint[1], 600) << "minimum height";
        EXPECT_LT(idleShare(1s), idleCpuLimit) << "an idle window";

        // West leads his top spade; the content has at least its minimum size.
        const WindowSize minimum = mainWindowMinimumSize();
        const std::vector<int> shown = shownPart(size(window), minimum);
        const int W = std::max(minimum.w, shown[0]), H = std::max(minimum.h, shown[1]);
        ASSERT_NO_FATAL_FAILURE(
            leadAndTakeBackAtTheFarCorner(window, shot, {0, H / 6, W / 3, shown[1]}, W, H, shown));
        click(window, 100, 40);  // "problem setup"
        const std::string dialog = findWindow("Problem details:");
        ASSERT_FALSE(dialog.empty()) << "the dialog did not open";
        EXPECT_TRUE(eventually([&] { return within(box = frame(dialog)); }))
            << "dialog at " << ::testing::PrintToString(box);
        EXPECT_EQ(size(dialog), (std::vector<int>{790, 414})) << "the dialog's designed size";
        x("xdotool mousemove --window " + dialog + " 385 398 click 1");  // Cancel
        EXPECT_TRUE(windowGone("Problem details:")) << "Cancel closes it";

        x("xdotool mousemove --window " + window + " 300 200 key Escape");
        EXPECT_EQ(waitExit(testing_support::faultDeadline), 0);
    }
};

TEST_F(NarrowScreen, WithoutAManagerTheWindowsOpenInsideTheScreen) { windowsOpenInsideTheScreen(); }

TEST_F(NarrowScreen, UnderAStackingManagerTheWindowsOpenInsideTheScreen) {
    if (!toolAvailable("openbox")) GTEST_SKIP() << "no openbox";
    ASSERT_TRUE(startManager("openbox"));
    windowsOpenInsideTheScreen();
}

// A manager that tells of the frames it puts around windows but answers too
// late, played by the test: it names the request among the features it
// offers, never answers it, and tells the frame on the window once shown.
// The frame reaches past the screen, so the window moves and shrinks into
// it, its minimum with it; once: a frame told again changes nothing.
TEST_F(NarrowScreen, AFrameToldLateFitsTheWindowOnce) {
    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr) << display;
    const std::unique_ptr<Display, int (*)(Display*)> closing(d, XCloseDisplay);
    const Atom offered = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
    XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTED", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&offered), 1);
    XFlush(d);
    auto tellFrame = [&](const std::string& window, std::vector<long> extents) {
        XChangeProperty(d, std::stoul(window), XInternAtom(d, "_NET_FRAME_EXTENTS", False),
                        XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(extents.data()), 4);
        XFlush(d);
    };
    startProgram();
    const std::string window = findWindow("Tricklens");
    ASSERT_FALSE(window.empty()) << "the main window did not appear";
    waitFor(window, [](const Shot& s) { return count(s, white, {0, 0, 300, 400}) > 0; });
    ASSERT_EQ(frame(window), (std::vector<int>{0, 0, 800, 600})) << "the screen, no frame known";

    tellFrame(window, {1, 1, 20, 5});  // left, right, top, bottom
    const std::vector<int> fitted{798, 575};
    std::vector<int> box;
    EXPECT_TRUE(eventually([&] { return (box = frame(window)) == std::vector<int>{0, 0, 800, 600}; }))
        << "the frame at " << ::testing::PrintToString(box);
    EXPECT_EQ(size(window), fitted);
    EXPECT_EQ(minimumHint(window), fitted);

    tellFrame(window, {10, 10, 40, 10});
    EXPECT_LT(idleShare(1s), idleCpuLimit) << "an idle window";
    EXPECT_EQ(size(window), fitted) << "fitted once";
    EXPECT_EQ(frame(window), (std::vector<int>{1 - 10, 20 - 40, 1 + 798 + 10, 20 + 575 + 10}))
        << "the window stays where it was fitted";
}

// A manager slowed down by a loaded machine, held stopped while the program
// asks it what frame it puts around a new window and shows the window, and
// let go once the program has stopped waiting for its answer: the window
// still ends inside the screen. A stacking manager keeps the window, and
// its minimum, as small as the screen less the frame it tells of once it
// has framed the window; a tiling one sets its size alone. Nothing fights
// over it: the size holds and the program idles.
class LateManager : public NarrowScreen, public testing::WithParamInterface<const char*> {};

TEST_P(LateManager, TheWindowStillEndsInsideTheScreen) {
    const std::string name = GetParam();
    if (!toolAvailable(name.c_str())) GTEST_SKIP() << "no " << name;
    ASSERT_TRUE(startManager(name));
    ASSERT_TRUE(manager->pause());
    startProgram();
    // The window is made, and left for the manager to map, once the wait
    // for the answer is over: a stopped manager cannot answer. (i3 is never
    // asked: it offers no answer.)
    const std::string window = findWindows("--name Tricklens");
    manager->resume();
    ASSERT_FALSE(window.empty()) << "the main window was never made";
    // Shown, the window is framed: before, it has no frame to leave the screen.
    ASSERT_TRUE(eventually([&] { return visibleWindows() == 1; })) << "the window is shown";
    std::vector<int> box;
    EXPECT_TRUE(eventually([&] { return within(box = frame(window)); }))
        << "main window at " << ::testing::PrintToString(box);
    const std::vector<int> ended = size(window);
    EXPECT_LT(idleShare(1s), idleCpuLimit) << "an idle window";
    EXPECT_EQ(size(window), ended) << "the size holds";
    EXPECT_TRUE(within(box = frame(window))) << "main window at " << ::testing::PrintToString(box);
    const std::vector<int> hint = minimumHint(window);
    ASSERT_EQ(hint.size(), 2u) << "a minimum size hint";
    EXPECT_LE(hint[0], 800 - (box[2] - box[0] - ended[0])) << "minimum width, frame included";
    EXPECT_LE(hint[1], 600 - (box[3] - box[1] - ended[1])) << "minimum height, frame included";
}

INSTANTIATE_TEST_SUITE_P(Managers, LateManager, testing::Values("openbox", "i3"),
                         [](const testing::TestParamInfo<const char*>& p) {
                             return std::string(p.param);
                         });

// The tests' clients come one after another (a manager after a look at the
// screen, each xdotool call): the server takes a client that comes right as
// the last one left, which a resetting server refuses now and then.
TEST_F(Program, ItsServerTakesAClientRightAfterTheLastOneLeft) {
    constexpr int rounds = 50;  // a resetting server refused about one in eight
    for (int i = 0; i < rounds; ++i) {
        Display* d = XOpenDisplay(display.c_str());
        ASSERT_NE(d, nullptr) << "round " << i << ", the first client";
        XCloseDisplay(d);
        d = XOpenDisplay(display.c_str());
        ASSERT_NE(d, nullptr) << "round " << i << ", the client right after";
        XCloseDisplay(d);
    }
}

// A manager is ready once it manages windows, not once it names itself:
// openbox names itself first, and leaves a window mapped in between
// unmapped for good. Ready, it frames and shows a window mapped at once.
class ManagerStart : public Program, public testing::WithParamInterface<const char*> {};

TEST_P(ManagerStart, ManagesAWindowMappedAsSoonAsItIsReady) {
    const std::string name = GetParam();
    if (!toolAvailable(name.c_str())) GTEST_SKIP() << "no " << name;
    ASSERT_TRUE(startManager(name));
    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr) << display;
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 100, 0, 0, 0);
    XMapWindow(d, w);
    XFlush(d);
    auto framedAndShown = [&] {
        XWindowAttributes a;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XGetWindowAttributes(d, w, &a) || !XQueryTree(d, w, &root, &parent, &children, &n))
            return false;
        if (children) XFree(children);
        return a.map_state == IsViewable && parent != root;
    };
    EXPECT_TRUE(eventually(framedAndShown)) << name << " did not frame and show the window";
    XCloseDisplay(d);
}

INSTANTIATE_TEST_SUITE_P(Managers, ManagerStart, testing::Values("i3", "openbox"),
                         [](const testing::TestParamInfo<const char*>& p) {
                             return std::string(p.param);
                         });

// A manager that ends instead of starting, here for want of a display,
// fails its start with how it ended and what it wrote, at both tries.
TEST(ManagerStartFailure, SaysHowTheManagerEndedAndWhatItWrote) {
    const struct {
        const char* name;
        const char* says;
    } cases[] = {{"i3", "i3: Cannot open display"},
                 {"openbox", "Failed to open the display"}};
    const char* scratch = std::getenv("TEST_TMPDIR");
    const std::string files = std::string(scratch ? scratch : "/tmp/") + "manager_failure_" +
                              std::to_string(getpid());
    for (const auto& c : cases) {
        if (!toolAvailable(c.name)) continue;
        WindowManager manager(c.name, "nowhere", files);
        const testing::AssertionResult started = manager.start();
        ASSERT_FALSE(started) << c.name;
        const std::string why = started.message();
        const std::string expected[] = {
            std::string(c.name) + " exited with status 1 before it had started", c.says,
            "second try"};
        for (const std::string& part : expected)
            EXPECT_THAT(why, testing::HasSubstr(part)) << c.name;
    }
}

}  // namespace
