#pragma once
// A window manager on a test's own X server: started, waited for until it
// manages windows, and stopped.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>

class WindowManager {
public:
    // name: "i3" (tiling) or "openbox" (stacking), with a configuration of
    // the test's own; files: where its configuration, output and readiness
    // mark go (the path with a suffix each).
    WindowManager(std::string name, std::string display, std::string files);
    // Stops it and removes its files.
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Starts it and waits until it has started and manages a window mapped
    // then; once more if that fails. A failure says why: how it ended or
    // what it did not do, and its output.
    testing::AssertionResult start();

    // Holds it stopped, as a manager slowed down by a loaded machine, at a
    // moment it holds no grab of the server (stopped in one, it would stop
    // every other client too); a failure says why not.
    testing::AssertionResult pause();
    // Lets it go on: what it was sent meanwhile it handles then.
    void resume();

private:
    // One start: empty once it manages windows, else why not.
    std::string startOnce();
    std::string spawn();
    // Whether it has ended; its end, for a failure, goes to ended_.
    bool exited();
    std::string output() const;
    void stop();

    std::string name_, display_, config_, log_, mark_, ended_;
    // Each manager runs a command once it has started: this one makes the mark.
    std::string makeMark_;
    pid_t pid_ = -1;
};
