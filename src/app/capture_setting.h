#pragma once

#include <cstdint>

namespace framework::configure {
class ConfigStore;
}

namespace app {

// How many seconds an HTTP capture may receive nothing before it gives up: the program's ini
// file's "no_media_seconds" of the module "Capture", else `fallback` (0 waits for ever).
std::uint32_t NoMediaSeconds(framework::configure::ConfigStore& store, std::uint32_t fallback);

}  // namespace app
