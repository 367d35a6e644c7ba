// The three standard descriptors, made sure of before anything else of the process opens a
// file. A program started with one of them closed (`quorvel 2>&-`) would otherwise hand its
// number to the next file it opens: the display connection, an input file. Then a warning
// meant for standard error lands in the display's protocol stream, or a result meant for
// standard output in a file that was opened for reading.
//
// A closed one is opened on /dev/null in the direction opposite to its stream's: standard
// input write-only, standard output and error read-only. The number is taken, and the stream
// still behaves as a closed one: a read or a write of it fails with EBADF, as it did before,
// so a program whose result cannot be written still says so instead of writing it into
// /dev/null and reporting success. (gnulib's stdopen does the same.)
//
// Nothing here writes a message; the caller decides what a failure means and says it.
#pragma once

#include <optional>

namespace quorvel::streams {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed; leaves the open ones
// alone. False when a closed one could not be opened (no /dev/null, no descriptor left):
// the caller should end at once.
bool OpenClosedStandardDescriptors();

// Flushes and closes standard output, as coreutils' close_stdout does: a full disk or a
// closed pipe shows only then, and what was not written is a failure. Returns the error
// (an errno value) of a write that failed, now or before; nothing when all got out. The
// caller words it ("write error: REASON"), in its own language.
std::optional<int> CloseStandardOutput();

}  // namespace quorvel::streams
