#pragma once
// A temporary file without a name, for blocks of memory that are put aside and read back later:
// it is made on the first write (in $TMPDIR, else /tmp), unlinked from the start, so nothing is
// left behind when the program ends, however it ends.

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace engine {

// What a list whose blocks were put aside throws when one cannot be read back (an I/O error of
// the temporary file's disk): there is no element to hand out.
class SpillReadError : public std::runtime_error {
public:
    SpillReadError()
        : std::runtime_error("a block put aside in a temporary file could not be read back") {}
};

class SpillFile {
public:
    SpillFile() = default;
    ~SpillFile() { close(); }
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;
    SpillFile(SpillFile&& other) noexcept;
    SpillFile& operator=(SpillFile&& other) noexcept;

    // All of `size` bytes at `offset`, making the file first when there is none yet; false when
    // it cannot be made or written (a missing folder, a full disk).
    bool write(const void* data, std::size_t size, std::uint64_t offset);
    // All of `size` bytes from `offset`; false when they cannot be read.
    bool read(void* data, std::size_t size, std::uint64_t offset) const;
    // Gives the file back; the next write makes a new one.
    void close();

private:
    bool open();

    int m_fd = -1;
};

}  // namespace engine
