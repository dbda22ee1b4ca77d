#pragma once
// Where the running program's file is, so that files installed beside it (the
// message catalogues) are found however it was started: through PATH, a
// symbolic link or a relative path.
#include <string>

namespace kestrin {

// The program's real path (the kernel's link /proc/self/exe), or argv0 (""
// for null) when that link cannot be read.
std::string programPath(const char* argv0);

// The folder part of path, up to and including its last '\', '/' or ':';
// empty when there is none.
std::string directoryOf(const std::string& path);

}  // namespace kestrin
