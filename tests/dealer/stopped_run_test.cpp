// A run stopped from outside, by a signal while it prints: standard output,
// a pipe or a terminal that reads slowly, holds whole deals only, and the
// program still ends by the signal.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dealer/shufflon_run.h"
#include "kestrin/card.h"
#include "kestrin/hand_notation.h"
#include "poll_until.h"
#include "proc_stat.h"

extern char** environ;

namespace {

using dealer_testing::linesOf;

// Output read before the program is left to fill the pipe and block in a
// write, which is where a signal finds it.
constexpr std::size_t kReadFirst = 100000;

// A terminal emulator busy scrolling: it takes kTerminalBlock bytes every
// kTerminalPause, for kSlowReading before the signal.
constexpr std::size_t kTerminalBlock = 512;
constexpr auto kTerminalPause = std::chrono::milliseconds(20);
constexpr auto kSlowReading = std::chrono::milliseconds(500);
// Long enough for a wrongly ended run to be seen gone.
constexpr auto kSettle = std::chrono::milliseconds(300);

struct StoppedRun {
    std::string out;
    int status = 0;  // as waitpid gives it
};

// Starts shufflon with args, its standard output on out, standard input and
// error on /dev/null, and untranslated texts; closes parentEnd in the child.
// The signals in ignored start ignored, as nohup leaves SIGHUP.
pid_t startShufflon(const std::vector<std::string>& args, int out, int parentEnd,
                    const std::vector<int>& ignored = {}) {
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

    const pid_t pid = fork();
    if (pid == 0) {
        // Whatever the test runner ignores or blocks, the program must not.
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(s, SIG_DFL);
        for (int s : ignored) signal(s, SIG_IGN);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        dup2(out, STDOUT_FILENO);
        close(out);
        close(parentEnd);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDERR_FILENO);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// Reads at most `most` bytes that arrive within waitMs; false at the end of
// the output (end of file, or EIO once a terminal's last writer is gone).
bool readSome(int fd, std::string& out, std::size_t most, int waitMs) {
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) return (p.revents & (POLLHUP | POLLERR)) == 0;
    const ssize_t n = read(fd, buffer, std::min(most, sizeof buffer));
    if (n <= 0) return false;
    out.append(buffer, static_cast<std::size_t>(n));
    return true;
}

// Reads until out holds text; false when the output ends first, or the
// deadline comes.
bool readUntilTheOutputHolds(int fd, std::string& out, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + testing_support::faultDeadline;
    while (out.find(text) == std::string::npos)
        if (std::chrono::steady_clock::now() > deadline || !readSome(fd, out, SIZE_MAX, 100)) return false;
    return true;
}

// Reads on at full speed until the program has gone, then reaps it unless
// that was done.
void readToTheEnd(int fd, pid_t pid, StoppedRun& run, bool reaped = false) {
    const auto deadline = std::chrono::steady_clock::now() + testing_support::faultDeadline;
    while (readSome(fd, run.out, SIZE_MAX, 100)) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "still running " << testing_support::faultDeadline.count() << " s after the signal";
            kill(pid, SIGKILL);
            break;
        }
    }
    close(fd);
    if (!reaped) waitpid(pid, &run.status, 0);
}

// Starts shufflon with args and its standard output into a pipe, reads a
// little, lets it block on the full pipe, sends sig, then reads the rest.
StoppedRun runUntilSignal(const std::vector<std::string>& args, int sig) {
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    const pid_t pid = startShufflon(args, fds[1], fds[0]);
    close(fds[1]);
    StoppedRun run;
    while (run.out.size() < kReadFirst)
        if (!readSome(fds[0], run.out, SIZE_MAX, 1000)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(pid, sig);
    readToTheEnd(fds[0], pid, run);
    return run;
}

// A pseudo-terminal: the master end for the test, the slave end's name.
struct Terminal {
    int master = -1;
    std::string slaveName;
};

Terminal openTerminal() {
    Terminal t;
    t.master = posix_openpt(O_RDWR | O_NOCTTY);
    char name[256];
    if (t.master < 0 || grantpt(t.master) != 0 || unlockpt(t.master) != 0 ||
        ptsname_r(t.master, name, sizeof name) != 0) {
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
        if (t.master >= 0) close(t.master);
        t.master = -1;
        return t;
    }
    t.slaveName = name;
    return t;
}

// Starts shufflon with args and its standard output on a terminal that
// reads slowly once the program prints (however long a busy machine takes
// to start it), sends sig, then reads the rest at full speed.
StoppedRun runOnSlowTerminal(const std::vector<std::string>& args, int sig) {
    const Terminal terminal = openTerminal();
    if (terminal.master < 0) return {};
    const int slave = open(terminal.slaveName.c_str(), O_RDWR | O_NOCTTY);
    const pid_t pid = startShufflon(args, slave, terminal.master);
    close(slave);
    StoppedRun run;
    const auto started = std::chrono::steady_clock::now() + testing_support::faultDeadline;
    while (run.out.empty() && std::chrono::steady_clock::now() < started &&
           readSome(terminal.master, run.out, kTerminalBlock, static_cast<int>(kTerminalPause.count()))) {
    }
    const auto end = std::chrono::steady_clock::now() + kSlowReading;
    while (std::chrono::steady_clock::now() < end) {
        readSome(terminal.master, run.out, kTerminalBlock, 0);
        std::this_thread::sleep_for(kTerminalPause);
    }
    kill(pid, sig);
    readToTheEnd(terminal.master, pid, run);
    return run;
}

// Whether the process has ended within span; its status is then in status.
bool endsWithin(pid_t pid, std::chrono::milliseconds span, int& status) {
    return testing_support::pollUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, span, kTerminalPause);
}

// Whether a thread of the process waits inside write(1, ...) (the kernel's
// /proc/<pid>/task/<tid>/syscall names the call a waiting thread is in).
bool waitsInAWriteToStandardOutput(pid_t pid) {
    constexpr const char* kWriteToStandardOutput = "1 0x1 ";  // write's number, then fd 1
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return false;
    bool waits = false;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::string call;
        std::getline(std::ifstream(tasks + "/" + entry->d_name + "/syscall"), call);
        if (call.rfind(kWriteToStandardOutput, 0) == 0) waits = true;
    }
    closedir(dir);
    return waits;
}

// Waits until a thread of the process waits inside a write to standard
// output, or the deadline comes.
bool waitUntilAWriteWaits(pid_t pid) {
    return testing_support::pollUntil([&] { return waitsInAWriteToStandardOutput(pid); },
                                      testing_support::faultDeadline, kTerminalPause);
}

// As waitUntilAWriteWaits; when no write comes to wait, fails the test
// with what that says and ends the process, reading fd to the end.
bool expectAWriteWaits(pid_t pid, int fd, StoppedRun& run, const char* what) {
    if (waitUntilAWriteWaits(pid)) return true;
    ADD_FAILURE() << what;
    kill(pid, SIGKILL);
    readToTheEnd(fd, pid, run);
    return false;
}

// Whether /proc/<pid>/syscall, which shows a write that waits, exists here.
bool writeWaitsAreVisible() { return static_cast<bool>(std::ifstream("/proc/self/syscall")); }
constexpr const char* kNoSyscallFile = "no /proc/<pid>/syscall to see a write wait";

// A run whose standard output goes to a pipe that nobody reads, as behind a
// pager left open: the thread that writes to it blocks for good.
struct UnreadPipeRun {
    pid_t pid = -1;
    int fd = -1;  // the pipe's reading end
    StoppedRun run;
};

// Starts shufflon with args behind an unread pipe and waits until a write to
// it waits; when none comes, fails the test with what and ends the program.
bool startBehindAnUnreadPipe(const std::vector<std::string>& args, const char* what, UnreadPipeRun& p) {
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return false;
    }
    p.pid = startShufflon(args, fds[1], fds[0]);
    close(fds[1]);
    p.fd = fds[0];
    return expectAWriteWaits(p.pid, p.fd, p.run, what);
}

// What one look at a process in /proc shows: whether none of its threads
// is runnable, the CPU time it has used, its resident memory.
struct ProcessLook {
    bool nothingRuns = false;
    unsigned long long cpuTicks = 0;
    long residentKiB = 0;
};

ProcessLook look(pid_t pid) {
    constexpr std::size_t kUserTime = 11;
    constexpr std::size_t kSystemTime = 12;
    const std::string proc = "/proc/" + std::to_string(pid);
    ProcessLook seen;
    const std::vector<std::string> whole = testing_support::statFields(proc + "/stat");
    if (whole.size() <= kSystemTime) return seen;
    seen.cpuTicks = std::stoull(whole[kUserTime]) + std::stoull(whole[kSystemTime]);
    seen.nothingRuns = true;
    if (DIR* dir = opendir((proc + "/task").c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            const std::vector<std::string> task = testing_support::statFields(proc + "/task/" + entry->d_name + "/stat");
            if (!task.empty() && task[0] == "R") seen.nothingRuns = false;
        }
        closedir(dir);
    }
    std::ifstream status(proc + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) seen.residentKiB = std::stol(line.substr(6));
    return seen;
}

// Memory for the program itself (its code, libraries, buffers and, when
// sanitized, the sanitizers' own) with room to spare; the deals that wait
// for a blocked reader take a small part of it. Dealing on without a bound
// passes it within seconds.
constexpr long kMostResidentKiB = 96 * 1024;
constexpr auto kQuietLook = std::chrono::milliseconds(100);

// Waits until the process has settled: nothing runs in two looks kQuietLook
// apart, without CPU time spent between them. False when the deadline comes
// first, or the resident memory passes kMostResidentKiB; peakKiB is the most
// resident memory seen.
bool settles(pid_t pid, long& peakKiB) {
    const auto deadline = std::chrono::steady_clock::now() + testing_support::faultDeadline;
    ProcessLook last = look(pid);
    peakKiB = last.residentKiB;
    while (std::chrono::steady_clock::now() < deadline && peakKiB <= kMostResidentKiB) {
        std::this_thread::sleep_for(kQuietLook);
        const ProcessLook now = look(pid);
        peakKiB = std::max(peakKiB, now.residentKiB);
        if (last.nothingRuns && now.nothingRuns && now.cpuTicks == last.cpuTicks) return peakKiB <= kMostResidentKiB;
        last = now;
    }
    return false;
}

// The first SIGINT must leave the run waiting for its write under way, the
// second end it at once; afterFirst checks the run in between. Reads what
// is left of the output from fd.
void stopWithTwoSignals(pid_t pid, int fd, StoppedRun& run, const std::function<void()>& afterFirst = {}) {
    kill(pid, SIGINT);
    if (endsWithin(pid, kSettle, run.status)) {
        ADD_FAILURE() << "the first signal ended the run inside a write never taken; status " << run.status;
        close(fd);
        return;
    }
    if (afterFirst) afterFirst();
    kill(pid, SIGINT);
    const bool ended = endsWithin(pid, testing_support::faultDeadline, run.status);
    EXPECT_TRUE(ended) << "still running " << testing_support::faultDeadline.count() << " s after the second signal";
    if (!ended) kill(pid, SIGKILL);
    readToTheEnd(fd, pid, run, ended);
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGINT) << "status " << run.status;
}

// Standard output as written: a terminal ends each line with "\r\n".
std::string withoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// One NESW line: four hands of 13 cards that together hold the pack. Empty
// when whole, else what is wrong.
std::string neswFault(const std::string& line) {
    std::istringstream words(line);
    kestrin::CardSet pack = 0;
    int hands = 0;
    for (std::string hand; words >> hand; ++hands) {
        kestrin::CardSet cards = 0;
        try {
            kestrin::parseCardSet(cards, hand, pack, true, false);
        } catch (const std::exception& e) {
            return e.what();
        }
        if (kestrin::cardCount(cards) != kestrin::handSize) return "a hand of " + std::to_string(kestrin::cardCount(cards));
        pack |= cards;
    }
    return hands == kestrin::playerCount ? "" : std::to_string(hands) + " hands";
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

TEST(StoppedRun, ASignalLeavesOnlyWholeDealsOnASlowTerminal) {
    struct Case {
        const char* format;
        int sig;
    };
    const Case cases[] = {{"NESW", SIGINT}, {"NESW", SIGTERM}, {"NESW", SIGHUP}, {"full", SIGINT}};
    for (const Case& c : cases) {
        const StoppedRun run = runOnSlowTerminal({"-j", "2", "-n", "2000000000", "-f", c.format}, c.sig);
        const std::string name = std::string(c.format) + ", " + strsignal(c.sig);
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == c.sig) << name << ": status " << run.status;
        const std::string out = withoutCarriageReturns(run.out);
        ASSERT_FALSE(out.empty()) << name;
        EXPECT_EQ(out.back(), '\n') << name << ": ends inside a deal";
        const std::vector<std::string> lines = linesOf(out);
        const std::size_t linesPerDeal = c.format == std::string("full") ? 13 : 1;
        for (std::size_t first = 0; first < lines.size(); first += linesPerDeal) {
            const std::string fault = linesPerDeal == 1 ? neswFault(lines[first]) : diagramFault(lines, first);
            if (!fault.empty()) {
                ADD_FAILURE() << name << ", deal at line " << first + 1 << " of " << lines.size() << ": " << fault;
                break;
            }
        }
    }
}

TEST(StoppedRun, ASecondSignalEndsARunStuckOnAStalledTerminal) {
    // The terminal's output is suspended, as Ctrl-S does: the deal the
    // program is writing stays unfinished for good, so the first signal must
    // wait and the second end the run.
    if (!writeWaitsAreVisible()) GTEST_SKIP() << kNoSyscallFile;
    const Terminal terminal = openTerminal();
    ASSERT_GE(terminal.master, 0);
    const int slave = open(terminal.slaveName.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_EQ(tcflow(slave, TCOOFF), 0) << std::strerror(errno);
    const pid_t pid = startShufflon({"-j", "2", "-n", "2000000000", "-f", "full"}, slave, terminal.master);
    close(slave);
    StoppedRun run;
    if (!expectAWriteWaits(pid, terminal.master, run, "no thread waits in a write")) return;
    stopWithTwoSignals(pid, terminal.master, run);
}

// The printing thread blocks in its write for good.
TEST(StoppedRun, MemoryStaysFlatBehindAReaderWhoStopsReading) {
    if (!writeWaitsAreVisible()) GTEST_SKIP() << kNoSyscallFile;
    UnreadPipeRun p;
    // The wait for the write also sees the program started: before its
    // exec, the child has the resident memory of this test.
    if (!startBehindAnUnreadPipe({"-j", "4", "-n", "2147483647", "-f", "full"}, "the printer's write does not wait",
                                 p))
        return;
    long peakKiB = 0;
    if (!settles(p.pid, peakKiB)) {
        ADD_FAILURE() << "the workers do not wait for the blocked printer; resident " << peakKiB << " KiB";
        kill(p.pid, SIGKILL);
        readToTheEnd(p.fd, p.pid, p.run);
        return;
    }
    // The first signal waits for the write that never ends: meanwhile the
    // run deals no more than before it.
    stopWithTwoSignals(p.pid, p.fd, p.run, [&] {
        EXPECT_TRUE(settles(p.pid, peakKiB)) << "after the first signal; resident " << peakKiB << " KiB";
    });
}

// One worker's script writes into a pipe that nobody reads, while the other
// workers deal on: after the first signal, that write still waits, and no
// worker may start another deal.
TEST(StoppedRun, NoWorkerDealsAfterTheFirstSignal) {
    if (!writeWaitsAreVisible()) GTEST_SKIP() << kNoSyscallFile;
    // The scripts run once per worker, one after another, so the first
    // worker alone finds no marker.
    const std::string marker = dealer_testing::scratchPath("first_worker");
    std::remove(marker.c_str());
    const std::string script = dealer_testing::script(
        "first_worker_writes",
        "local marker = [[" + marker + "]]\n"
        "local found = io.open(marker)\n"
        "local writes = not found\n"
        "if found then found:close() else io.open(marker, 'w'):close() end\n"
        "function filter()\n"
        "  if writes then writes = false; io.write(string.rep('x', 1048576)) end\n"
        "  return false\n"
        "end\n");
    UnreadPipeRun p;
    if (startBehindAnUnreadPipe({"-j", "3", "-f", "none", script}, "the first worker's write does not wait", p)) {
        stopWithTwoSignals(p.pid, p.fd, p.run, [&] {
            long peakKiB = 0;
            EXPECT_TRUE(settles(p.pid, peakKiB)) << "the other workers go on dealing after the first signal";
        });
    }
    std::remove(marker.c_str());
}

// A statistic line far longer than a pipe holds: a signal while it is
// written must leave the line whole.
TEST(StoppedRun, ASignalLeavesTheStatisticLineWhole) {
    if (!writeWaitsAreVisible()) GTEST_SKIP() << kNoSyscallFile;
    constexpr std::size_t kNameLength = 1 << 18;
    const std::string name(kNameLength, 'x');
    const std::string script = dealer_testing::script(
        "long_statistic", "function stats() count(string.rep('x', " + std::to_string(kNameLength) + "), 1) end\n");
    UnreadPipeRun p;
    if (!startBehindAnUnreadPipe({"-n", "1", "-f", "none", script}, "the statistic line's write does not wait", p))
        return;
    kill(p.pid, SIGINT);
    readToTheEnd(p.fd, p.pid, p.run);
    EXPECT_TRUE(WIFSIGNALED(p.run.status) && WTERMSIG(p.run.status) == SIGINT) << "status " << p.run.status;
    const std::vector<std::string> lines = linesOf(p.run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind(name + ": 1 / 1 = 1 ", 0), 0u)
        << "the statistic line is cut after " << p.run.out.size() << " bytes";
    EXPECT_EQ(p.run.out.back(), '\n') << "ends inside a line";
}

TEST(StoppedRun, ASignalEndsARunThatIsNotPrinting) {
    // A filter that accepts nothing: no write is under way to wait for. Each
    // worker says once that it deals, which it does only after the handlers
    // are in place, so the signal finds them rather than its default action.
    const std::string dealing = "dealing\n";
    const std::string never = dealer_testing::script("never",
                                                     "local told = false\n"
                                                     "function filter()\n"
                                                     "  if not told then told = true; io.write('dealing\\n') end\n"
                                                     "  return false\n"
                                                     "end\n");
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = startShufflon({"-j", "2", "-f", "NESW", never}, fds[1], fds[0]);
        close(fds[1]);
        StoppedRun run;
        if (!readUntilTheOutputHolds(fds[0], run.out, dealing)) {
            ADD_FAILURE() << strsignal(sig) << ": no worker said that it deals; output: " << run.out;
            kill(pid, SIGKILL);
            readToTheEnd(fds[0], pid, run);
            continue;
        }
        kill(pid, sig);
        readToTheEnd(fds[0], pid, run);
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == sig) << strsignal(sig) << ": status " << run.status;
        // The other worker may have said it too.
        EXPECT_TRUE(run.out == dealing || run.out == dealing + dealing) << strsignal(sig) << ": " << run.out;
    }
}

TEST(StoppedRun, ASignalIgnoredAtTheStartStaysIgnored) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = startShufflon({"-j", "2", "-n", "2000000000", "-f", "NESW"}, fds[1], fds[0], {SIGHUP});
    close(fds[1]);
    StoppedRun run;
    while (run.out.size() < kReadFirst)
        if (!readSome(fds[0], run.out, SIZE_MAX, 1000)) break;
    kill(pid, SIGHUP);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < end) readSome(fds[0], run.out, SIZE_MAX, 100);
    // Still running: the next signal is the one that ends it.
    kill(pid, SIGTERM);
    readToTheEnd(fds[0], pid, run);
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGTERM) << "status " << run.status;
}

}  // namespace
