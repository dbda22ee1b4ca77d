#pragma once
// Runs the built shufflon as a user would, with its output in scratch files.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dealer/scratch_files.h"

namespace dealer_testing {

struct Result {
    int status;  // -1 when the program did not exit normally (a signal)
    std::string out;
    std::string err;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string programPath() {
    const char* dir = std::getenv("KESTRIN_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/bin/shufflon";
}

constexpr const char* kUntranslated = "LANGUAGE= LANG=C LC_ALL=";
// A run that takes longer has hung: timeout ends it with status 124.
constexpr int kHangSeconds = 120;

// The program's command line, ended by timeout after hangSeconds.
inline std::string commandLine(const std::vector<std::string>& args, const std::string& env = kUntranslated,
                               int hangSeconds = kHangSeconds) {
    std::string command = "env " + env + " timeout " + std::to_string(hangSeconds) + " " + quoted(programPath());
    for (const std::string& a : args) command += " " + quoted(a);
    return command;
}

// Runs a shell command with no standard input, its standard error (and its
// standard output unless stdoutTarget names another place) in the scratch
// files base.out and base.err.
inline Result runCaptured(const std::string& command, const std::string& base,
                          const std::string& stdoutTarget = "") {
    const std::string redirected = command + " >" + (stdoutTarget.empty() ? base + ".out" : stdoutTarget) +
                                   " 2>" + base + ".err </dev/null";
    std::remove((base + ".out").c_str());
    const int raw = std::system(redirected.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(base + ".out"), readFile(base + ".err")};
}

// stdoutTarget: where standard output goes; empty for a scratch file that
// comes back in Result::out.
inline Result shufflon(const std::vector<std::string>& args, const std::string& env = kUntranslated,
                       const std::string& stdoutTarget = "") {
    return runCaptured(commandLine(args, env), scratchPath("shufflon_run"), stdoutTarget);
}

// Runs a bash command in which $SHUFFLON stands for the program (with the
// untranslated environment and a timeout of hangSeconds): pipelines, FIFOs
// and process substitution around it. The status is the command's.
inline Result shufflonInShell(std::string shell, int hangSeconds = kHangSeconds) {
    const std::string name = "$SHUFFLON";
    const std::string program = commandLine({}, kUntranslated, hangSeconds);
    for (size_t at = shell.find(name); at != std::string::npos; at = shell.find(name, at + program.size()))
        shell.replace(at, name.size(), program);
    return runCaptured("bash -c " + dealer_testing::quoted(shell), scratchPath("shufflon_shell"));
}

inline std::string script(const std::string& name, const std::string& text) {
    const std::string path = scratchPath("shufflon_" + name + ".lua");
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace dealer_testing
