// "Timeline…": the charts of the latest Start's timeline; a click on a step selects the first
// row of that step in the tag list.
#include "dialogs/timelinedlg.h"
#include "engine/check/stream_check.h"
#include "presentation/chart/timeline_chart.h"
#include "window/vexlordlg.h"

void CVexlorDlg::OnTimeline() {
    const engine::Timeline* timeline = m_session.timeline();
    if (timeline == nullptr) return;
    // The threshold line is the one the window's check holds the drift to.
    CTimelineDlg dialog(*timeline, engine::CheckOptions{}.jumpThresholdMs, this);
    connect(
        &dialog, &CTimelineDlg::stepActivated, this, [this](double seconds, std::uint32_t step) {
            if (const auto row = presentation::FirstRowOfStep(m_session.rows(), seconds, step)) {
                SelectRow(*row);
            }
        });
    m_follow.setTimelineDialog(&dialog);
    dialog.exec();
}
