#pragma once
// Fixture files for the presentation tests: a temporary folder removed with the test, and FLV
// bytes built field by field.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace presentation::testing {

using Bytes = std::vector<std::uint8_t>;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tagora-ui-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    std::filesystem::path write(const std::string& name, std::string_view contents) const {
        const std::filesystem::path file = m_path / name;
        std::ofstream(file, std::ios::binary).write(contents.data(), contents.size());
        return file;
    }
    std::filesystem::path write(const std::string& name, const Bytes& contents) const {
        return write(name, std::string_view(reinterpret_cast<const char*>(contents.data()),
                                            contents.size()));
    }

private:
    std::filesystem::path m_path;
};

inline void PutBigEndian(Bytes& out, std::uint32_t value, int size) {
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// "FLV", version 1, audio and video, DataOffset 9, PreviousTagSize0 0: offsets 0 to 12.
inline Bytes FlvHeader() {
    return {'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0};
}

// One tag: 11-byte header, the data, PreviousTagSize.
inline void AppendTagData(Bytes& out, std::uint8_t tagType, std::uint32_t timestamp,
                          const Bytes& data) {
    const std::uint32_t dataSize = static_cast<std::uint32_t>(data.size());
    out.push_back(tagType);
    PutBigEndian(out, dataSize, 3);
    PutBigEndian(out, timestamp & 0xFFFFFF, 3);
    out.push_back(static_cast<std::uint8_t>(timestamp >> 24));
    PutBigEndian(out, 0, 3);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, dataSize + 11, 4);
}

// One tag of dataSize bytes counting up from `fill`.
inline void AppendTag(Bytes& out, std::uint8_t tagType, std::uint32_t dataSize,
                      std::uint32_t timestamp, std::uint8_t fill = 0) {
    Bytes data(dataSize);
    for (std::uint32_t i = 0; i < dataSize; ++i) data[i] = static_cast<std::uint8_t>(fill + i);
    AppendTagData(out, tagType, timestamp, data);
}

// An "onMetaData" script body whose ECMA array is empty.
inline Bytes EmptyOnMetaData() {
    Bytes body = {0x02, 0x00, 0x0A};
    for (char c : std::string_view("onMetaData")) body.push_back(static_cast<std::uint8_t>(c));
    body.insert(body.end(), {0x08, 0, 0, 0, 0, 0x00, 0x00, 0x09});
    return body;
}

}  // namespace presentation::testing
