#include "presentation/hex_loader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "engine/flv_input.h"

namespace presentation {
namespace {

constexpr std::uint64_t kBlockBytes = 16;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The analysed file opened again, if it still is a regular file: anything else would hand out
// other bytes than the analysis saw, and a FIFO could keep the loader waiting for a writer.
std::FILE* OpenAgain(const std::string& path) {
    struct stat st {};
    int error = 0;
    const int fd = engine::OpenRegularFile(path, st, error);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) ::close(fd);
    return file;
}

}  // namespace

// Gives the end, exclusive, of the block that holds lastByte: 20 | 15 is 31, so 32. In the topmost
// block adding one would wrap to 0, so the maximum itself is returned.
std::uint64_t HexLoadEnd(std::uint64_t lastByte) {
    const std::uint64_t blockLast = lastByte | (kBlockBytes - 1);
    return blockLast == std::numeric_limits<std::uint64_t>::max() ? blockLast : blockLast + 1;
}

std::optional<std::uint64_t> LastByteToLoad(const engine::FlvParser& parser) {
    std::int64_t end = -1;
    // A negative end must not reach the cast, which would turn it into a huge offset.
    if (!parser.GetLastTagEnd(end) || end < 0) return std::nullopt;
    return static_cast<std::uint64_t>(end);
}

HexLoadResult LoadHexDump(HexStore& store, const std::string& path,
                          std::optional<std::uint64_t> lastByte, std::stop_token stop,
                          const std::function<void(std::string_view)>& showMessage,
                          const HexLoadOptions& options) {
    if (!lastByte) {
        store.beginLoad();
        return HexLoadResult::NothingToLoad;
    }
    const std::unique_ptr<std::FILE, FileCloser> file(OpenAgain(path));
    if (!file) {
        if (showMessage) showMessage(kHexOpenFailedMessage);
        return HexLoadResult::OpenFailed;
    }
    std::vector<std::uint8_t> buffer(
        std::max<std::size_t>(kBlockBytes, options.readBytes - options.readBytes % kBlockBytes));
    const std::uint64_t ticket = store.beginLoad();
    const std::uint64_t end = HexLoadEnd(*lastByte);

    std::uint64_t loaded = 0;
    const auto endShort = [&](HexLoadResult result, std::string_view message) {
        if (loaded <= *lastByte) store.endShort(ticket, message);
        return result;
    };
    while (loaded < end) {
        if (stop.stop_requested()) return HexLoadResult::Stopped;
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), end - loaded));
        // fread returns short only at the end of the file or on an error, so every read but
        // the last is a whole number of blocks and lines stay aligned to file offsets.
        const std::size_t got = std::fread(buffer.data(), 1, wanted, file.get());
        if (got > 0) {
            switch (store.append(ticket, std::span(buffer.data(), got))) {
                case HexStore::AppendResult::Stored:
                    break;
                case HexStore::AppendResult::Refused:
                    return HexLoadResult::Replaced;
                case HexStore::AppendResult::OutOfMemory:
                    return endShort(HexLoadResult::OutOfMemory, kHexOutOfMemoryMessage);
            }
            loaded += got;
            if (options.onProgress) options.onProgress(loaded);
        }
        if (got < wanted) {
            if (std::ferror(file.get())) {
                return endShort(HexLoadResult::ReadFailed, kHexReadFailedMessage);
            }
            return endShort(HexLoadResult::Loaded, kHexFileCutMessage);
        }
    }
    return HexLoadResult::Loaded;
}

}  // namespace presentation
