#pragma once

#include <cstdint>

namespace framework::configure {
class ConfigStore;
}

namespace app {

// The memory the window's hex store may keep of the analysed file's bytes, in bytes: the
// program's ini file's "cache_mib" of the module "HexView" in MiB, else 256 MiB. Values below
// 1 MiB count as 1 MiB.
std::uint64_t HexCacheBudget(framework::configure::ConfigStore& store);

}  // namespace app
