/*
 * Sends both kinds of message through OnMessage, which keeps a copy, then writes and flushes the
 * line.
 */
#include "cli/cli_listener.h"

namespace cli {

void CliListener::OnMessage(std::string_view text) {
    m_messages.emplace_back(text);
    std::fwrite(text.data(), 1, text.size(), m_out);
    std::fputc('\n', m_out);
    std::fflush(m_out);
}

void CliListener::OnLoaderMessage(std::string_view text) {
    OnMessage(text);
}

}  // namespace cli
