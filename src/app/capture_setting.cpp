#include "app/capture_setting.h"

#include <string>

#include "framework/configure/config_store.h"
#include "framework/configure/number_text.h"

namespace app {

std::uint32_t NoMediaSeconds(framework::configure::ConfigStore& store, std::uint32_t fallback) {
    std::uint32_t seconds = fallback;
    std::string text;
    // A text that is no number leaves the default.
    if (store.lookup("Capture", "no_media_seconds", text) == 0 &&
        framework::configure::readNumber(text, seconds)) {
        seconds = fallback;
    }
    return seconds;
}

}  // namespace app
