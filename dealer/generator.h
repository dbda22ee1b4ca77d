#pragma once
// A whole run of the deal generator, from the command line to the summary.
#include <string>

// The folder part of path, up to and including its last '\', '/' or ':';
// empty when there is none.
std::string directoryOf(const std::string& path);

// Returns the exit status: 0 after a run, 1 after any error.
int runGenerator(int argc, const char* const* argv);
