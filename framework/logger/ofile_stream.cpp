/*
 * Wraps one stdio file whose handle is null while closed. Opening first closes the previous file,
 * and the first letter of the mode decides how write flushes.
 */
#include "framework/logger/ofile_stream.h"

#include <cstring>

namespace framework::logger {

OFileStream::~OFileStream() {
    close();
}

void OFileStream::close() {
    if (!m_file) return;
    std::fflush(m_file);
    std::fclose(m_file);
    m_file = nullptr;
}

int OFileStream::open(const char* path, const char* mode) {
    if (!path || !mode) return 0;
    close();
    m_path = path;
    m_mode = mode;
    m_file = std::fopen(path, mode);
    m_wholeLines = mode[0] == 'a';
    return m_file ? 1 : 0;
}

void OFileStream::write(const char* text) {
    if (!m_file) return;
    std::fputs(text, m_file);
    const std::size_t length = std::strlen(text);
    // Checking the length first keeps an empty text from reading before its start. In append mode
    // a stamp without a newline waits in the stdio buffer.
    if (!m_wholeLines || (length > 0 && text[length - 1] == '\n')) std::fflush(m_file);
}

std::int64_t OFileStream::tell() {
    return m_file ? ::ftello(m_file) : -1;
}

int OFileStream::seek(std::int64_t offset, int origin) {
    return m_file ? ::fseeko(m_file, static_cast<off_t>(offset), origin) : -1;
}

int OFileStream::flush() {
    return m_file ? std::fflush(m_file) : -1;
}

}  // namespace framework::logger
