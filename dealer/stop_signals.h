#pragma once
// SIGINT, SIGTERM and SIGHUP end the program by that signal, as they do
// without a handler, but never inside a write to standard output: a
// terminal takes a write in pieces, and a process killed in the middle
// leaves the first pieces of a deal on the screen. A signal that comes
// while such a write is under way ends the program right after it; a
// second signal ends it at once, so that a stalled terminal cannot keep the
// program from stopping.
#include <cstddef>

// Installs the handlers, before any thread starts. A signal that the
// program was started with ignored (nohup, a background job) stays ignored.
void installStopSignalHandlers();

// Whether a first stop signal has come: the run ends with the write under
// way, and no worker should start another deal meanwhile.
bool stopRequested();

// Writes text to standard output and flushes it; a stop signal ends the
// program before or after it, not inside. The caller sees to it that one
// thread writes at a time.
void writeStandardOutput(const char* text, std::size_t length);
