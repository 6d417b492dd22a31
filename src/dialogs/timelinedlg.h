#pragma once
// "Timeline…": the charts of the latest analysis's timeline, one above the other on one time
// axis: bitrate, frame rate with the key frames, A/V drift with the check's threshold, and the
// mean frame size of each picture type. A click on a chart names the step under the mouse; the
// window selects the first row of it. While a follow runs the window hands the grown timeline
// in, and the charts follow it at most once a second.

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <array>
#include <cstdint>

#include "dialogs/timeline_chart_view.h"
#include "engine/timeline.h"

class CTimelineDlg : public QDialog {
    Q_OBJECT

public:
    CTimelineDlg(const engine::Timeline& timeline, std::uint32_t driftThresholdMs,
                 QWidget* parent = nullptr);

    // The timeline has grown: drawn again, at once when the last drawing is a second old or
    // `now` asks (the end of a follow), else once that second is over. A view the user moved
    // stays where it is; one that showed the whole timeline shows the whole grown one.
    // `timeline` must stay valid while the dialog is open.
    void setTimeline(const engine::Timeline& timeline, bool now = false);

    CTimelineChart* chart(presentation::TimelineChartKind kind) const;

signals:
    // A click at media time `seconds`, in a step of `stepMs`.
    void stepActivated(double seconds, std::uint32_t stepMs);

private:
    void draw(const engine::Timeline& timeline);
    void followRange(double min, double max);

    std::array<CTimelineChart*, presentation::kTimelineChartCount> m_charts{};
    std::uint32_t m_driftThresholdMs;
    std::uint32_t m_step = engine::Timeline::kDefaultStep;
    const engine::Timeline* m_timeline = nullptr;
    QElapsedTimer m_lastDraw;
    QTimer m_pendingDraw;
    double m_fullMin = 0;
    double m_fullMax = 0;
    bool m_showsAll = true;
};
