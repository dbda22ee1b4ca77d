#pragma once
// A program started with a standard descriptor closed (`>&-`, `<&-`, `2>&-`)
// hands that number to the next file it opens: a script's own file would
// then receive the deals or the error messages, or be read as standard
// input.

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed,
// before anything else opens a file. Returns whether standard output was
// one of them: writing to it stays an error, as it was.
bool occupyClosedStandardDescriptors();
