#include "cli/cli_listener.h"

#include "capture/capture_controller.h"
#include "engine/resource_strings.h"

namespace cli {
namespace {

// The window's boxes that only say that all went well; every other box tells of a fault.
bool TellsOfSuccess(std::string_view text) {
    return text == engine::ResourceString(engine::ids::kFinish, engine::UiLanguage::English) ||
           text == engine::ResourceString(engine::ids::kFinish, engine::UiLanguage::Chinese) ||
           text == engine::ResourceString(engine::ids::kRtmpEnded) ||
           text == engine::ResourceString(engine::ids::kHttpEnded);
}

}  // namespace

void CliListener::OnMessage(std::string_view text) {
    m_messages.emplace_back(text);
    if (m_quiet && TellsOfSuccess(text)) return;
    std::fwrite(text.data(), 1, text.size(), m_out);
    std::fputc('\n', m_out);
    std::fflush(m_out);
}

void CliListener::OnLoaderMessage(std::string_view text) {
    OnMessage(text);
}

}  // namespace cli
