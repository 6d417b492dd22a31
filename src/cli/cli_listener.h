#pragma once
// What the window would show in its modal boxes, on standard error as it happens, one line
// per text, and kept in order for the JSON report.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/tag_listener.h"
#include "presentation/analysis_session.h"

namespace cli {

class CliListener : public presentation::SessionListener {
public:
    // `quiet`: the texts that tell of success are kept for the JSON but not written.
    explicit CliListener(std::FILE* out = stderr, bool quiet = false)
        : m_out(out), m_quiet(quiet) {}

    void OnMessage(std::string_view text) override;
    // Hands each row the analysis adds to `sink` (the text report writes it at once).
    void setRowSink(std::function<void(std::int32_t)> sink) { m_rowSink = std::move(sink); }
    void OnRowAdded(std::int32_t row) override {
        if (m_rowSink) m_rowSink(row);
    }
    // vexlor-cli runs the hex load on its own thread, so these come in order with the rest.
    void OnLoaderMessage(std::string_view text) override;

    const std::vector<std::string>& messages() const { return m_messages; }

private:
    std::FILE* m_out;
    bool m_quiet;
    std::vector<std::string> m_messages;
    std::function<void(std::int32_t)> m_rowSink;
};

// The engine's reports without a list, for the reports that walk the whole file (--check,
// --summary, --timeline): keeping a row per tag would only cost memory. Its messages go where the
// analysis's go.
class RowlessListener final : public engine::TagListener {
public:
    explicit RowlessListener(bool quiet) : m_messages(stderr, quiet) {}
    bool OnFlvTag(int, int, std::uint32_t, int, std::uint8_t, std::string_view) override {
        return false;
    }
    void OnFlvMessage(std::string_view text) override { m_messages.OnMessage(text); }

private:
    CliListener m_messages;
};

}  // namespace cli
