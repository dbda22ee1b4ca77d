// CPU time of the scripts' double-dummy questions: shufflon answering
// tricks("S", strain) for all five strains of every deal, against Debian's
// `deal` asking the same of the same deals (its set-up:
// bench/script_tricks_setup.sh). Prints CPU seconds per deal and the ratio.
// shufflon prints its deals (PBN, a negligible cost next to the searches)
// so that `deal` can be fed exactly those.
//
//   bench_script_tricks [deals]     (200 by default)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kestrin/program_path.h"

extern char** environ;

namespace {

constexpr int defaultDeals = 200;

const char* shufflonScript =
    "function filter()\n"
    "  for _, s in ipairs({'C', 'D', 'H', 'S', 'NT'}) do tricks('S', s) end\n"
    "  return true\n"
    "end\n";

const char* dealScript =
    "source /usr/share/deal/format/none\n"
    "main {\n"
    "  foreach denom {clubs diamonds hearts spades notrump} { deal::tricks south $denom }\n"
    "  accept\n"
    "}\n";

bool executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

std::string findDeal() {
    for (const char* candidate : {"/usr/games/deal", "/usr/bin/deal", "/usr/local/bin/deal"})
        if (executable(candidate)) return candidate;
    return "";
}

// Temporary files carry the process id, so that runs side by side keep
// apart; all are removed at exit.
std::vector<std::string> temporaries;

void removeTemporaries() {
    for (const std::string& path : temporaries) std::remove(path.c_str());
}

std::string writeTemp(const char* name, const char* text) {
    const char* dir = std::getenv("TMPDIR");
    const std::string path = std::string(dir ? dir : "/tmp") + "/" + std::to_string(getpid()) + "." + name;
    if (temporaries.empty()) std::atexit(removeTemporaries);
    temporaries.push_back(path);
    std::ofstream(path) << text;
    return path;
}

// CPU seconds (user + system) of the command with its standard input and
// output redirected to files; -1 on failure.
double cpuSeconds(const std::vector<std::string>& args, const std::string& input,
                  const std::string& output) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// shufflon's PBN lines "N:AKQ.J.T9.8 ..." as deal's input lines
// "AKQ J T9 8|...", a void written "-"; returns the number of deals.
int pbnToDealLines(const std::string& pbn, const std::string& lines) {
    std::ifstream in(pbn);
    std::ofstream out(lines);
    int deals = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("N:", 0) != 0) continue;
        std::string converted;
        std::string holding;
        for (std::size_t i = 2; i <= line.size(); ++i) {
            const char c = i < line.size() ? line[i] : ' ';
            if (c == '.' || c == ' ') {
                converted += holding.empty() ? "-" : holding;
                converted += c == '.' ? ' ' : '|';
                holding.clear();
            } else {
                holding += c;
            }
        }
        converted.pop_back();
        out << converted << '\n';
        ++deals;
    }
    return deals;
}

}  // namespace

int main(int argc, char** argv) {
    const int deals = argc > 1 ? std::atoi(argv[1]) : defaultDeals;
    if (deals <= 0) {
        std::fprintf(stderr, "usage: %s [deals]\n", argv[0]);
        return 2;
    }
    const std::string count = std::to_string(deals);
    // Built beside this program, wherever it was started from.
    const std::string shufflon = kestrin::directoryOf(kestrin::programPath(argv[0])) + "shufflon";
    if (!executable(shufflon)) {
        std::fprintf(stderr, "%s not found: build the program first\n", shufflon.c_str());
        return 1;
    }
    const std::string pbn = writeTemp("bench_script_tricks.pbn", "");
    const double ours =
        cpuSeconds({shufflon, "-j", "1", "-n", count, "-f", "PBN",
                    writeTemp("bench_script_tricks.lua", shufflonScript)},
                   "/dev/null", pbn);
    if (ours < 0) {
        std::fprintf(stderr, "shufflon failed\n");
        return 1;
    }
    std::printf("shufflon: %d deals, %.4f CPU s per deal (5 strains, South declares)\n", deals,
                ours / deals);

    const std::string deal = findDeal();
    if (deal.empty()) {
        std::printf("deal: not installed (run bench/script_tricks_setup.sh); no ratio\n");
        return 0;
    }
    const std::string lines = writeTemp("bench_script_tricks.txt", "");
    if (pbnToDealLines(pbn, lines) != deals) {
        std::fprintf(stderr, "shufflon printed no %d deals\n", deals);
        return 1;
    }
    const double theirs =
        cpuSeconds({deal, "-I", "line", "-i", writeTemp("bench_script_tricks.tcl", dealScript), count},
                   lines, "/dev/null");
    if (theirs < 0) {
        std::fprintf(stderr, "deal failed\n");
        return 1;
    }
    std::printf("deal:     the same deals, %.4f CPU s per deal\n", theirs / deals);
    std::printf("ratio shufflon / deal: %.3f (goal at most 0.5)\n", ours / theirs);
    return 0;
}
