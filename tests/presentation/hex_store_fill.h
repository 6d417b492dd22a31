#pragma once
// A hex store holding given bytes, as the loader leaves it: the bytes are written to a file of
// their own, which the store opens (the file is removed at once; the store's descriptor keeps
// it), and the store is passed over it in steps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "presentation/hex/file_reader.h"
#include "presentation/hex/hex_store.h"
#include "test_files.h"

namespace presentation::testing {

// Opens `data` as the file of a new load of `store`; returns the load's ticket.
inline std::uint64_t BeginLoadOf(HexStore& store, const Bytes& data) {
    TempFolder folder;
    FileReader file;
    EXPECT_EQ(file.open(folder.write("bytes.flv", data).string()), 0);
    return store.beginLoad(std::move(file));
}

// Passes the load of `ticket` on to `upTo` in steps of `step` bytes.
inline void AdvanceTo(HexStore& store, std::uint64_t ticket, std::uint64_t upTo,
                      std::uint64_t step = 65536) {
    for (std::uint64_t at = store.bytesLoaded(); at < upTo; at = store.bytesLoaded()) {
        ASSERT_EQ(store.advance(ticket, std::min(upTo, at + step)),
                  HexStore::AdvanceResult::Advanced);
    }
}

// The store holds all of `data` from offset 0 (or its first `upTo` bytes).
inline HexBytes FillStore(HexStore& store, const Bytes& data, std::uint64_t step = 65536,
                          std::uint64_t upTo = UINT64_MAX) {
    const std::uint64_t ticket = BeginLoadOf(store, data);
    AdvanceTo(store, ticket, std::min<std::uint64_t>(upTo, data.size()), step);
    return store.snapshot();
}

}  // namespace presentation::testing
