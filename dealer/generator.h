#pragma once
// A whole run of the deal generator, from the command line to the summary.

// Returns the exit status: 0 after a run, 1 after any error.
int runGenerator(int argc, const char* const* argv);
