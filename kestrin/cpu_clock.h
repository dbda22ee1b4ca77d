#pragma once
// The process CPU clock that limits calculations and times generator runs,
// and the thread CPU clock that limits one run of a user's constraint.

namespace kestrin {

// User-mode CPU time of the whole process (all threads) so far, in seconds,
// floored to whole milliseconds; -1.0 when the process times cannot be read.
// Never decreases while the process runs. A caller that gets -1.0 must stop
// its calculation rather than wait for a deadline that may never come.
long double processUserSeconds();

// User plus system CPU time of the whole process, read and floored alike:
// for limits whose cost the user waits for whichever mode it is spent in.
long double processCpuSeconds();

// User plus system CPU time of the calling thread alone, in seconds (to the
// nanosecond); -1.0 when it cannot be read. What other threads of the
// process spend does not count.
long double threadCpuSeconds();

}  // namespace kestrin

using kestrin::processCpuSeconds;
using kestrin::processUserSeconds;
using kestrin::threadCpuSeconds;
