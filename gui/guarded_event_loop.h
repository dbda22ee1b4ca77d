#pragma once
// The program's event loop, which no exception ends: one that a callback
// lets out is shown in an alert with its text, and the loop goes on with the
// problem and results as they were.

// Fl::run under that guard; returns what Fl::run returns.
int runGuardedEventLoop();
