#pragma once
// Tells the presses a user made on what a window showed from those that
// waited in the queue while the program was busy. A calculation runs inside
// an event handler, so presses made meanwhile are read only after the cards
// have changed under them.
namespace queuedClicks {

// What the window shows changes now: every press generated before this is
// stale. Needs an open display; does nothing without one.
void contentChanged();

// True when the press being handled was generated before the last change.
bool pressIsStale();

}  // namespace queuedClicks
