// One column of a table (cli/fields.h) that can be read again (regular files), in the two
// passes of cli/native_road/two_passes.h, keeping no numbers. Each window of the input is cut after
// line breaks into one part per thread; every thread picks its part's fields into lines and reads
// their numbers (cli/native_road/plain_lines.h), and the numbers are added in input order. A part
// whose line break was inside quotes is picked again, on from the part before.
//
// Anything but plain numbers in every field (a field that is not one, a record without the
// field, an open quote at the end) ends the passes: the caller then reads the input again
// from its start by the picker and the reader of cli/input.h, which give the engine's road,
// --strict's line or the picker's error exactly as they do for a pipe.
#pragma once

#include "cli/fields.h"
#include "cli/native_road/regular_files.h"

namespace quorvel::cli {

// NotPlain stands for all that the reader's road decides.
TwoPassResult ComputeColumnPasses(const RereadableInput& input, const FieldChoice& choice,
                                  const TwoPassSettings& settings);

}  // namespace quorvel::cli
