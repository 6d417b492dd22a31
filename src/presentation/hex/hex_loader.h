#pragma once
// LoadHexDump, the body of the hex loader thread: passes over the analysed file again from
// offset 0 through a HexStore, in blocks of 16 bytes, up to the first block boundary after the
// last byte of the last tag; ExtendHexDump goes on from there when the file has grown.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "engine/flv_parser.h"
#include "presentation/hex/hex_store.h"

namespace presentation {

inline constexpr std::string_view kHexOpenFailedMessage = "Failed to open files!";
// What a click on a tag beyond the bytes a load reached says once the load has ended short.
inline constexpr std::string_view kHexFileCutMessage =
    "The file was cut after the analysis: this tag's bytes are no longer in it!";
// What the hex view says, once for what it shows, when the file no longer holds bytes the
// loader passed: it shows what the file still holds.
inline constexpr std::string_view kHexFileChangedMessage =
    "The file changed after the analysis: bytes beyond its current end are not shown!";
inline constexpr std::string_view kHexReadFailedMessage =
    "Reading the file failed: this tag's bytes could not be loaded!";
inline constexpr std::string_view kHexOutOfMemoryMessage =
    "Not enough memory: this tag's bytes could not be loaded!";

// The four messages above of a file that was cut, changed or could not be read, as the string
// table has them in the running language (the English ones are these); any other text as it is.
std::string_view HexMessageText(std::string_view message);

enum class HexLoadResult {
    Loaded,         // up to the block after lastByte, or to the end of the file
    NothingToLoad,  // no segment: the store was emptied and the file not opened
    OpenFailed,     // the message was shown; the store still holds the previous file
    Stopped,        // asked to stop; the store holds what was loaded so far
    Replaced,       // a newer load took over the store
    ReadFailed,     // the store holds what was read before the failure
    OutOfMemory,    // not even one chunk could be had; the count agrees with what was read
};

struct HexLoadOptions {
    // Bytes passed at once (the step of bytesLoaded); rounded down to whole blocks, at least one.
    std::size_t readBytes = 64 * 1024;
    // Called on the loader's thread after each stored read, with the new bytesLoaded.
    std::function<void(std::uint64_t)> onProgress;
};

// The loader's lastByte after an analysis: the end of its last segment, or nothing when no
// segment was recorded.
std::optional<std::uint64_t> LastByteToLoad(const engine::FlvParser& parser);

// Where a load for `lastByte` ends (exclusive), unless the file ends first: blocks are read while
// bytesLoaded <= lastByte, so at the first block boundary past lastByte.
std::uint64_t HexLoadEnd(std::uint64_t lastByte);

// lastByte is the offset of the last byte of the last segment; without a segment there is
// nothing to load: the store is emptied (it no longer belongs to any row) and the file is not
// opened. Messages for the user go to showMessage, which is called on the loader's thread. A
// load that ends before lastByte (a file cut since the analysis, ReadFailed, OutOfMemory) leaves
// the store the message that an inspection of the bytes it did not reach shows
// (HexStore::endShort).
HexLoadResult LoadHexDump(HexStore& store, const std::string& path,
                          std::optional<std::uint64_t> lastByte, std::stop_token stop,
                          const std::function<void(std::string_view)>& showMessage,
                          const HexLoadOptions& options = {});

// The load of the latest LoadHexDump on `store` goes on from where it ended up to a new, larger
// lastByte (a file that grew after its analysis): it passes only the new bytes, keeps what the
// store holds and the rows it reached loaded. Not to run beside another load of the same store.
// Replaced when the store holds no file or a newer load began; Loaded at once when lastByte is
// not beyond what was loaded.
HexLoadResult ExtendHexDump(HexStore& store, std::uint64_t lastByte, std::stop_token stop,
                            const HexLoadOptions& options = {});

}  // namespace presentation
