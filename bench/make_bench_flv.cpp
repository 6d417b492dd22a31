// Writes a synthetic FLV of H.264 and AAC tags for the walk benchmark: an onMetaData script
// tag, both sequence headers, then video tags every 40 ms (a 12 KB key frame every 50 frames,
// 200 to 700 bytes between) and AAC frames every 23 ms (120 to 320 bytes), until the tag count
// is reached. The video data are well-formed NAL units, so the side files can be written too.
//
//   make_bench_flv OUTPUT [TAGS]    (default 1,000,000 tags, about 400 MB)

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/tool_arguments.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put(Bytes& out, std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Writes one whole tag: an 11-byte header, the data, then the size of both in 4 bytes, so 4 data
// bytes are followed by the number 15. The size field in the header has 3 bytes, which limits the
// data to 16,777,215 bytes.
void PutTag(std::FILE* file, std::uint8_t type, std::uint32_t timestamp, const Bytes& data) {
    Bytes header;
    header.push_back(type);
    Put(header, data.size(), 3);
    Put(header, timestamp & 0xFFFFFF, 3);
    header.push_back(static_cast<std::uint8_t>(timestamp >> 24));
    Put(header, 0, 3);
    std::fwrite(header.data(), 1, header.size(), file);
    std::fwrite(data.data(), 1, data.size(), file);
    Bytes previous;
    Put(previous, 11 + data.size(), 4);
    std::fwrite(previous.data(), 1, previous.size(), file);
}

// One AMF0 property: a 2-byte name length, the name, marker 0 for a number and the double, high
// byte first. Copying the bits into an integer lets Put order them the same on any host; 25
// becomes 40 39 and six zero bytes.
Bytes AmfNumber(const char* name, double value) {
    Bytes out;
    std::string key(name);
    Put(out, key.size(), 2);
    out.insert(out.end(), key.begin(), key.end());
    out.push_back(0x00);
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    __builtin_memcpy(&bits, &value, sizeof bits);
    Put(out, bits, 8);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    constexpr const char* kUsage = "usage: make_bench_flv OUTPUT [TAGS]";
    if (const auto end = app::CheckToolArguments(argc, argv, kUsage, {1})) return *end;
    if (argc < 2) {
        std::fprintf(stderr, "%s\n", kUsage);
        return 2;
    }
    // The count includes the three leading tags, which are written even when it is smaller or not
    // a number.
    const unsigned long tags = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1000000UL;
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<char> buffer(1 << 20);
    // Must come before the first write, and the buffer must live until fclose.
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());

    const std::uint8_t header[13] = {'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0};
    std::fwrite(header, 1, sizeof header, file);

    Bytes meta = {0x02, 0x00, 0x0A};
    for (char c : std::string("onMetaData")) meta.push_back(static_cast<std::uint8_t>(c));
    meta.push_back(0x08);
    // The number of properties in the list below; change both together.
    Put(meta, 6, 4);
    for (const Bytes& p : {AmfNumber("width", 1280), AmfNumber("height", 720),
                           AmfNumber("framerate", 25), AmfNumber("videocodecid", 7),
                           AmfNumber("audiocodecid", 10), AmfNumber("videodatarate", 1200)}) {
        meta.insert(meta.end(), p.begin(), p.end());
    }
    Put(meta, 9, 3);
    PutTag(file, 18, 0, meta);

    const Bytes sps = {0x67, 0x64, 0x00, 0x1F, 0xAC, 0xD9, 0x40, 0x50, 0x05, 0xBB, 0x01, 0x10};
    const Bytes pps = {0x68, 0xEB, 0xE3, 0xCB, 0x22, 0xC0};
    // The profile and level bytes repeat those of the SPS. The low two bits of 0xFF are 3, meaning
    // 4-byte NAL lengths, which the frames below must use; 0xE1 announces one SPS.
    Bytes avcConfig = {0x17, 0x00, 0, 0, 0, 0x01, 0x64, 0x00, 0x1F, 0xFF, 0xE1};
    Put(avcConfig, sps.size(), 2);
    avcConfig.insert(avcConfig.end(), sps.begin(), sps.end());
    avcConfig.push_back(0x01);
    Put(avcConfig, pps.size(), 2);
    avcConfig.insert(avcConfig.end(), pps.begin(), pps.end());
    avcConfig.insert(avcConfig.end(), {0xFD, 0xF8, 0xF8, 0x00});
    PutTag(file, 9, 0, avcConfig);
    PutTag(file, 8, 0, {0xAF, 0x00, 0x12, 0x10});
    unsigned long written = 3;

    std::mt19937 random(12345);
    Bytes data;
    std::uint32_t videoTime = 0, audioTime = 0;
    unsigned long frame = 0;
    while (written < tags) {
        data.clear();
        // The stream with the smaller clock writes next, video on a tie, so tags come out in time
        // order: video 0, audio 0, audio 23, video 40, audio 46.
        if (videoTime <= audioTime) {
            const bool key = frame % 50 == 0;
            const std::size_t size = key ? 12000 : 200 + random() % 500;
            data.insert(data.end(), {static_cast<std::uint8_t>(key ? 0x17 : 0x27), 0x01, 0, 0, 0});
            Put(data, size, 4);
            data.push_back(key ? 0x65 : 0x41);
            // The size counts the NAL header byte just added, so size - 1 filler bytes follow: a
            // key frame has 5 + 4 + 12,000 = 12,009 data bytes.
            data.resize(data.size() + size - 1, static_cast<std::uint8_t>(frame));
            PutTag(file, 9, videoTime, data);
            videoTime += 40;
            ++frame;
        } else {
            const std::size_t size = 120 + random() % 200;
            data.insert(data.end(), {0xAF, 0x01});
            data.resize(2 + size, 0x21);
            PutTag(file, 8, audioTime, data);
            audioTime += 23;
        }
        ++written;
    }
    // Writes out what is still buffered, so a full disk may show only here.
    if (std::fclose(file) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
