#pragma once
// The repair: a sound copy of a damaged or unindexed FLV file, written in two walks of the
// input (the first measures, the second writes), and every change it made, with the code of
// the check's finding it mends. The input is only read; the output appears under its name
// only once it is complete. docs/repair.md says what each code's repair is.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/check/check_finding.h"

namespace repair {

struct RepairOptions {
    // A changed sequence header, or a second onMetaData with its own sequence headers, starts
    // a new file: OUT-1.flv, OUT-2.flv, ...
    bool split = false;
    // Leave a first timestamp far from 0 where it is.
    bool keepTimestamps = false;
    // The check's threshold: a larger step within one stream is a jump.
    std::uint32_t jumpMs = 1000;
};

struct RepairResult {
    bool written = false;
    std::vector<std::string> outputs;  // the files written, in order
    // Every change, in the order of the input; offsets are the input's.
    std::vector<engine::CheckFinding> changes;
    // Why nothing was written (empty when written).
    std::string error;
    // The output, or one of its split names, that is the input, when that refused the repair.
    std::string overInput;

    std::size_t errorCount() const;
    std::size_t warningCount() const;
};

// How far the repair has come, 0 to `total` bytes (both walks together); called on the
// repair's own thread.
using RepairProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Repairs `input` into `output`. Nothing is written when the input cannot be opened, is not a
// regular file or has no "FLV" signature, when `output` (or one of its split names) is the
// input itself under any name, or when any step of writing fails; the error says why.
RepairResult RepairFLVFile(const std::string& input, const std::string& output,
                           const RepairOptions& options, const RepairProgress& progress = {});

// Whether the two paths name one file (device and inode), as the repair compares its output
// with its input.
bool IsSameFile(const std::string& a, const std::string& b);

// The name of part `number` (from 1) of a split: OUT without ".flv", "-N.flv".
std::string PartPath(const std::string& output, std::size_t number);

}  // namespace repair
