#include "window_manager.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <thread>
#include <iostream>
#include <sstream>
#include <utility>
#include <vector>

#include "poll_until.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds pollPause = 100ms;
// A manager ends at once when asked to; one that does not is killed.
constexpr std::chrono::seconds stopDeadline = 10s;
// Enough of the end of its output for a failure to show why, without
// pages of start-up messages.
constexpr std::size_t outputShown = 4000;
// A server that no grab holds answers at once; on a loaded machine a
// little later. One that does not answer in this time may be held by a
// grab of the manager that was just stopped.
constexpr std::chrono::seconds serverAnswerWait = 1s;

std::chrono::milliseconds until(std::chrono::steady_clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    return left > 0ms ? left : 0ms;
}

// A manager maps a window asked for and marks it as one it manages.
bool managed(Display* d, Window w) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, w, &attributes) || attributes.map_state != IsViewable)
        return false;
    const Atom wmState = XInternAtom(d, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool normal = false;
    if (XGetWindowProperty(d, w, wmState, 0, 2, False, wmState, &type, &format, &items, &after,
                           &data) == Success) {
        normal = format == 32 && items >= 1 && reinterpret_cast<long*>(data)[0] == NormalState;
        if (data) XFree(data);
    }
    return normal;
}

}  // namespace

WindowManager::WindowManager(std::string name, std::string display, std::string files)
    : name_(std::move(name)), display_(std::move(display)) {
    config_ = files + "." + name_;
    log_ = config_ + ".log";
    mark_ = config_ + ".ready";
    makeMark_ = "touch '" + mark_ + "'";
}

WindowManager::~WindowManager() {
    stop();
    for (const std::string* file : {&config_, &log_, &mark_}) std::remove(file->c_str());
}

testing::AssertionResult WindowManager::start() {
    const std::string first = startOnce();
    if (first.empty()) return testing::AssertionSuccess();
    // A stall or crash of the manager on a busy machine says nothing about
    // the program under test: once more.
    stop();
    const std::string second = startOnce();
    if (second.empty()) {
        std::cerr << name_ << " started at the second try; at the first, " << first << '\n';
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << first << "\nand at the second try, " << second;
}

std::string WindowManager::startOnce() {
    std::remove(mark_.c_str());
    {
        std::ofstream config(config_);
        if (name_ == "i3")
            // Windows stacked top to bottom, the dialog tiled as well: the
            // manager alone sets every size. No bar is started.
            config << "# i3 config file (v4)\n"
                      "font pango:DejaVu Sans 8\n"
                      "default_orientation vertical\n"
                      "focus_follows_mouse no\n"
                      "for_window [title=\"^Problem details\"] floating disable\n"
                      "exec --no-startup-id " << makeMark_ << "\n";
        else
            config << "<?xml version=\"1.0\"?>\n"
                      "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"></openbox_config>\n";
        if (!config) return "cannot write " + config_;
    }
    const std::string failed = spawn();
    if (!failed.empty()) return failed;

    // Named on the root window is not yet ready: openbox names itself
    // before it manages windows, and a window mapped in between stays
    // unmapped for good. Its start-up command runs once it has started, and
    // a first window it manages shows it ready.
    const auto end = std::chrono::steady_clock::now() + testing_support::faultDeadline;
    const std::string within = " within " + std::to_string(testing_support::faultDeadline.count()) + " s";
    const bool started = testing_support::pollUntil(
        [&] { return exited() || access(mark_.c_str(), F_OK) == 0; }, until(end), pollPause);
    if (pid_ < 0) return name_ + " " + ended_ + " before it had started" + output();
    if (!started) return name_ + " did not run its start-up command" + within + output();

    Display* d = XOpenDisplay(display_.c_str());
    if (!d) return "cannot open the display " + display_ + " to try " + name_;
    const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0);
    XStoreName(d, probe, "window manager probe");
    XMapWindow(d, probe);
    XFlush(d);
    const bool ready = testing_support::pollUntil([&] { return exited() || managed(d, probe); },
                                                  until(end), pollPause);
    XCloseDisplay(d);
    if (pid_ < 0) return name_ + " " + ended_ + " once started, given a window" + output();
    if (!ready) return name_ + " started but did not manage a window" + within + output();
    return "";
}

// Started without a fork of this process, which may have threads: its
// output to the log, the display the test's own.
std::string WindowManager::spawn() {
    std::vector<std::string> args{name_};
    if (name_ == "i3")
        args.insert(args.end(), {"-c", config_});
    else  // openbox, kept out of any desktop session
        args.insert(args.end(),
                    {"--sm-disable", "--config-file", config_, "--startup", makeMark_});
    std::vector<std::string> env{"DISPLAY=" + display_};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
    auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> p;
        for (std::string& s : strings) p.push_back(s.data());
        p.push_back(nullptr);
        return p;
    };
    std::vector<char*> argv = pointers(args), envp = pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int error = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error == 0) return "";
    pid_ = -1;
    return "cannot start " + name_ + ": " + std::strerror(error);
}

testing::AssertionResult WindowManager::pause() {
    if (pid_ <= 0) return testing::AssertionFailure() << name_ << " is not running";
    Display* d = XOpenDisplay(display_.c_str());
    if (!d) return testing::AssertionFailure() << "cannot open the display " << display_;
    const auto end = std::chrono::steady_clock::now() + testing_support::faultDeadline;
    bool free = false;
    while (!free && std::chrono::steady_clock::now() < end) {
        kill(pid_, SIGSTOP);
        int status = 0;
        if (waitpid(pid_, &status, WUNTRACED) != pid_) break;
        if (!WIFSTOPPED(status)) {  // it ended
            pid_ = -1;
            break;
        }
        // The display is used by one thread at a time: this one waits.
        std::future<void> answer = std::async(std::launch::async, [d] { XSync(d, False); });
        free = answer.wait_for(serverAnswerWait) == std::future_status::ready;
        if (free) break;
        kill(pid_, SIGCONT);
        answer.wait();
        std::this_thread::sleep_for(pollPause);
    }
    XCloseDisplay(d);
    if (free) return testing::AssertionSuccess();
    if (pid_ < 0) return testing::AssertionFailure() << name_ << " ended" << output();
    kill(pid_, SIGCONT);
    return testing::AssertionFailure() << name_ << " held the server whenever it was stopped"
                                       << output();
}

void WindowManager::resume() {
    if (pid_ > 0) kill(pid_, SIGCONT);
}

bool WindowManager::exited() {
    if (pid_ <= 0) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = -1;
    if (WIFEXITED(status))
        ended_ = "exited with status " + std::to_string(WEXITSTATUS(status));
    else
        ended_ = "was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
                 strsignal(WTERMSIG(status)) + ")";
    return true;
}

std::string WindowManager::output() const {
    std::ifstream in(log_);
    std::ostringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    if (s.empty()) return "; it wrote nothing";
    if (s.size() > outputShown) s = "..." + s.substr(s.size() - outputShown);
    return "; its output:\n" + s;
}

void WindowManager::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    kill(pid_, SIGCONT);  // a paused one ends only once it goes on
    int status = 0;
    if (!testing_support::pollUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; },
                                    stopDeadline, pollPause)) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}
