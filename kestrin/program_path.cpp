#include "kestrin/program_path.h"

#include <limits.h>
#include <unistd.h>

namespace kestrin {

std::string programPath(const char* argv0) {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // A full buffer may hold a cut path: then argv0 is the better guess.
    if (length > 0 && static_cast<std::size_t>(length) < sizeof path) return std::string(path, length);
    return argv0 ? argv0 : "";
}

std::string directoryOf(const std::string& path) {
    const std::size_t last = path.find_last_of("\\/:");
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

}  // namespace kestrin
