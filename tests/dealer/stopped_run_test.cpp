// A run stopped from outside, by a signal while it prints: standard output
// holds whole deals only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "dealer/shufflon_run.h"

extern char** environ;

namespace {

using dealer_testing::linesOf;

// Output read before the program is left to fill the pipe and block in a
// write, which is where a signal finds it.
constexpr std::size_t kReadFirst = 100000;
constexpr int kSecondsToDie = 20;

struct StoppedRun {
    std::string out;
    int status = 0;  // as waitpid gives it
};

// Starts shufflon with args and its standard output into a pipe, reads a
// little, lets it block on the full pipe, sends sig, then reads the rest.
StoppedRun runUntilSignal(const std::vector<std::string>& args, int sig) {
    const std::string program = dealer_testing::programPath();
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    std::vector<std::string> settings = {"LANGUAGE=", "LANG=C", "LC_ALL="};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LANG", 4) != 0 && std::strncmp(*e, "LC_ALL=", 7) != 0) settings.push_back(*e);
    std::vector<char*> envp;
    for (std::string& s : settings) envp.push_back(&s[0]);
    envp.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // Whatever the test runner ignores or blocks, the program must not.
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(s, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDERR_FILENO);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(fds[1]);
    StoppedRun run;
    char buffer[4096];
    while (run.out.size() < kReadFirst) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        run.out.append(buffer, static_cast<std::size_t>(n));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(pid, sig);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kSecondsToDie);
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            run.out.append(buffer, static_cast<std::size_t>(n));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "still running " << kSecondsToDie << " s after signal " << sig;
            kill(pid, SIGKILL);
            break;
        }
    }
    close(fds[0]);
    waitpid(pid, &run.status, 0);
    return run;
}

// One diagram of the full layout: four lines of North, four of West and East
// (West's cell 18 columns wide), four of South, an empty line; every card of
// the pack once. Empty when whole, else what is wrong.
std::string diagramFault(const std::vector<std::string>& lines, std::size_t first) {
    constexpr int kLines = 13;
    constexpr std::size_t kIndent = 9;
    constexpr std::size_t kWestCell = 18;
    if (lines.size() < first + kLines) return "cut after " + std::to_string(lines.size() - first) + " lines";
    std::string suits[4];  // every rank of each suit, all hands together
    for (int row = 0; row < 12; ++row) {
        const std::string& line = lines[first + row];
        std::vector<std::string> holdings;
        if (row < 4 || row >= 8) {
            if (line.compare(0, kIndent, std::string(kIndent, ' ')) != 0) return "no indent: " + line;
            holdings.push_back(line.substr(kIndent));
        } else {
            if (line.size() <= kWestCell) return "no East: " + line;
            std::string west = line.substr(0, kWestCell);
            west.erase(west.find_last_not_of(' ') + 1);
            holdings.push_back(west);
            holdings.push_back(line.substr(kWestCell));
        }
        for (const std::string& h : holdings)
            if (h != "-") suits[row % 4] += h;
    }
    if (!lines[first + 12].empty()) return "no empty line after the diagram";
    for (const std::string& suit : suits) {
        if (suit.size() != 13) return "a suit of " + std::to_string(suit.size()) + " cards";
        for (char rank : std::string("AKQJT98765432"))
            if (suit.find(rank) == std::string::npos) return std::string("missing rank ") + rank;
    }
    return "";
}

TEST(StoppedRun, ASignalLeavesOnlyWholeDiagrams) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        const StoppedRun run = runUntilSignal({"-j", "2", "-n", "2000000000", "-f", "full"}, sig);
        const std::string name = strsignal(sig);
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == sig) << name << ": status " << run.status;
        ASSERT_GE(run.out.size(), kReadFirst) << name;
        EXPECT_EQ(run.out.compare(run.out.size() - 2, 2, "\n\n"), 0) << name << ": ends inside a diagram";
        const std::vector<std::string> lines = linesOf(run.out);
        for (std::size_t first = 0; first < lines.size(); first += 13) {
            const std::string fault = diagramFault(lines, first);
            if (!fault.empty()) {
                ADD_FAILURE() << name << ", diagram at line " << first + 1 << " of " << lines.size() << ": " << fault;
                break;
            }
        }
    }
}

}  // namespace
