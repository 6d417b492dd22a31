#pragma once
// A writer that appends a finished file to a growing one on a thread of its own, as a capture
// writes: in random pieces, after random pauses, the first pieces cut inside the file header,
// inside the first tag header and inside the first tag body.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>
#include <vector>

namespace testing_growth {

class GrowingFile {
public:
    // Creates `target` empty and starts appending `source` to it.
    GrowingFile(const std::filesystem::path& source, const std::filesystem::path& target,
                unsigned seed, std::chrono::milliseconds maxPause = std::chrono::milliseconds(20))
        : m_target(target) {
        std::ifstream in(source, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(in), {});
        std::ofstream(target, std::ios::binary | std::ios::trunc);
        m_thread = std::thread([this, seed, maxPause] { Write(seed, maxPause); });
    }
    ~GrowingFile() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    GrowingFile(const GrowingFile&) = delete;
    GrowingFile& operator=(const GrowingFile&) = delete;

    // Waits until the whole file is written.
    void Join() {
        if (m_thread.joinable()) m_thread.join();
    }
    bool done() const { return m_done; }
    std::size_t size() const { return m_bytes.size(); }

private:
    void Write(unsigned seed, std::chrono::milliseconds maxPause) {
        std::mt19937 random(seed);
        std::ofstream out(m_target, std::ios::binary | std::ios::app);
        // Inside the header, inside the first tag header, inside the first tag body.
        std::vector<std::size_t> cuts = {5, 13 + 6, 13 + 11 + 9};
        std::size_t written = 0;
        std::uniform_int_distribution<std::size_t> piece(1, 6000);
        std::uniform_int_distribution<long> pause(0, maxPause.count());
        for (std::size_t next = 0; written < m_bytes.size() && !m_stop; ++next) {
            const std::size_t end =
                std::min(m_bytes.size(), next < cuts.size() ? cuts[next] : written + piece(random));
            out.write(reinterpret_cast<const char*>(m_bytes.data() + written),
                      static_cast<std::streamsize>(end - written));
            out.flush();
            written = end;
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        }
        m_done = true;
    }

    std::filesystem::path m_target;
    std::vector<std::uint8_t> m_bytes;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

}  // namespace testing_growth
