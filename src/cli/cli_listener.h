#pragma once
// What the window would show in its modal boxes, on standard error as it happens, one line
// per text, and kept in order for the JSON report.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/analysis_session.h"

namespace cli {

class CliListener : public presentation::SessionListener {
public:
    explicit CliListener(std::FILE* out = stderr) : m_out(out) {}

    void OnMessage(std::string_view text) override;
    // vexlor-cli runs the hex load on its own thread, so these come in order with the rest.
    void OnLoaderMessage(std::string_view text) override;

    const std::vector<std::string>& messages() const { return m_messages; }

private:
    std::FILE* m_out;
    std::vector<std::string> m_messages;
};

}  // namespace cli
