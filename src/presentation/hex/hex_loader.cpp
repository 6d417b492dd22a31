#include "presentation/hex/hex_loader.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/resource_strings.h"

namespace presentation {
namespace {

constexpr std::uint64_t kBlockBytes = 16;

// Passes the load of `ticket` on from bytesLoaded up to `end`, one step of readBytes at a time.
HexLoadResult PassOn(HexStore& store, std::uint64_t ticket, std::uint64_t lastByte,
                     std::uint64_t end, std::stop_token stop, const HexLoadOptions& options) {
    const std::uint64_t step =
        std::max<std::uint64_t>(kBlockBytes, options.readBytes - options.readBytes % kBlockBytes);
    const auto endShort = [&](HexLoadResult result, std::string_view message) {
        if (store.bytesLoaded() <= lastByte) store.endShort(ticket, message);
        return result;
    };
    std::uint64_t loaded = store.bytesLoaded();
    while (loaded < end) {
        if (stop.stop_requested()) return HexLoadResult::Stopped;
        // Every step but the last of the file ends on a block boundary, so lines stay aligned
        // to file offsets.
        const std::uint64_t upTo = std::min(end, (loaded / kBlockBytes * kBlockBytes) + step);
        const HexStore::AdvanceResult result = store.advance(ticket, upTo);
        if (result == HexStore::AdvanceResult::Refused) return HexLoadResult::Replaced;
        const std::uint64_t before = loaded;
        loaded = store.bytesLoaded();
        if (loaded > before && options.onProgress) options.onProgress(loaded);
        switch (result) {
            case HexStore::AdvanceResult::Advanced:
            case HexStore::AdvanceResult::Refused:
                break;
            case HexStore::AdvanceResult::FileEnded:
                return endShort(HexLoadResult::Loaded, kHexFileCutMessage);
            case HexStore::AdvanceResult::ReadFailed:
                return endShort(HexLoadResult::ReadFailed, kHexReadFailedMessage);
            case HexStore::AdvanceResult::OutOfMemory:
                return endShort(HexLoadResult::OutOfMemory, kHexOutOfMemoryMessage);
        }
    }
    return HexLoadResult::Loaded;
}

}  // namespace

std::string_view HexMessageText(std::string_view message) {
    using engine::ResourceString;
    namespace ids = engine::ids;
    if (message == kHexFileCutMessage) return ResourceString(ids::kHexFileCut);
    if (message == kHexFileChangedMessage) return ResourceString(ids::kHexFileChanged);
    if (message == kHexReadFailedMessage) return ResourceString(ids::kHexReadFailed);
    if (message == kHexOutOfMemoryMessage) return ResourceString(ids::kHexOutOfMemory);
    return message;
}

std::uint64_t HexLoadEnd(std::uint64_t lastByte) {
    const std::uint64_t blockLast = lastByte | (kBlockBytes - 1);
    return blockLast == std::numeric_limits<std::uint64_t>::max() ? blockLast : blockLast + 1;
}

std::optional<std::uint64_t> LastByteToLoad(const engine::FlvParser& parser) {
    std::int64_t end = -1;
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
    FileReader file;
    if (file.open(path) != 0) {
        if (showMessage) showMessage(kHexOpenFailedMessage);
        return HexLoadResult::OpenFailed;
    }
    const std::uint64_t ticket = store.beginLoad(std::move(file));
    return PassOn(store, ticket, *lastByte, HexLoadEnd(*lastByte), stop, options);
}

HexLoadResult ExtendHexDump(HexStore& store, std::uint64_t lastByte, std::stop_token stop,
                            const HexLoadOptions& options) {
    return PassOn(store, store.currentLoad(), lastByte, HexLoadEnd(lastByte), stop, options);
}

}  // namespace presentation
