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

}  // namespace kestrin
