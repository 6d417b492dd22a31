#include "app/hex_cache_setting.h"

#include <algorithm>
#include <string>

#include "framework/configure/config_store.h"
#include "framework/configure/number_text.h"

namespace app {

std::uint64_t HexCacheBudget(framework::configure::ConfigStore& store) {
    std::uint32_t mebibytes = 256;
    std::string text;
    // A text that is no number leaves the default.
    if (store.lookup("HexView", "cache_mib", text) == 0) {
        (void)framework::configure::readNumber(text, mebibytes);
    }
    return std::uint64_t{std::max<std::uint32_t>(mebibytes, 1)} << 20;
}

}  // namespace app
