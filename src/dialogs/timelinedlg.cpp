#include "dialogs/timelinedlg.h"

#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "presentation/chart/timeline_chart.h"

namespace {

using presentation::TimelineChartKind;

// At most one drawing a second while the timeline grows.
constexpr qint64 kRedrawIntervalMs = 1000;
// A chart's least height, in lines of the dialog's font.
constexpr int kChartLines = 12;
constexpr TimelineChartKind kKinds[] = {TimelineChartKind::Bitrate, TimelineChartKind::FrameRate,
                                        TimelineChartKind::Drift, TimelineChartKind::FrameSize};

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CTimelineDlg::CTimelineDlg(const engine::Timeline& timeline, std::uint32_t driftThresholdMs,
                           QWidget* parent)
    : QDialog(parent), m_driftThresholdMs(driftThresholdMs) {
    setWindowTitle(Utf8(presentation::TimelineDialogTitle()));
    auto* layout = new QVBoxLayout(this);
    // Each chart's title, plot and time axis (its labels and its title) in lines of the dialog's
    // font: Qt Charts elides the axis labels to "..." when they lack the height, which a fixed
    // height left to the taller lines of the Chinese layout's font.
    const int chartHeight = std::max(160, kChartLines * fontMetrics().lineSpacing());
    for (std::size_t i = 0; i < m_charts.size(); ++i) {
        m_charts[i] = new CTimelineChart(kKinds[i], this);
        m_charts[i]->setMinimumHeight(chartHeight);
        layout->addWidget(m_charts[i]);
        connect(m_charts[i], &CTimelineChart::timeRangeChanged, this, &CTimelineDlg::followRange);
        connect(m_charts[i], &CTimelineChart::clicked, this,
                [this](double seconds) { emit stepActivated(seconds, m_step); });
        m_charts[i]->setTipText([this](double seconds) -> QString {
            if (m_timeline == nullptr || seconds < 0 || seconds >= 4294967.296) return {};
            const auto index = static_cast<std::uint32_t>(std::floor(seconds * 1000)) / m_step;
            return QStringLiteral("<pre>%1</pre>")
                .arg(QString::fromStdString(
                         presentation::TimelineStepTip(m_timeline->rowAt(index), m_step))
                         .toHtmlEscaped());
        });
    }
    m_pendingDraw.setSingleShot(true);
    connect(&m_pendingDraw, &QTimer::timeout, this, [this] {
        if (m_timeline != nullptr) draw(*m_timeline);
    });
    resize(900, 820);
    setTimeline(timeline, true);
}

CTimelineChart* CTimelineDlg::chart(TimelineChartKind kind) const {
    return m_charts[static_cast<std::size_t>(kind)];
}

void CTimelineDlg::setTimeline(const engine::Timeline& timeline, bool now) {
    m_timeline = &timeline;
    const qint64 since = m_lastDraw.isValid() ? m_lastDraw.elapsed() : kRedrawIntervalMs;
    if (!now && since < kRedrawIntervalMs) {
        if (!m_pendingDraw.isActive())
            m_pendingDraw.start(static_cast<int>(kRedrawIntervalMs - since));
        return;
    }
    draw(timeline);
}

void CTimelineDlg::draw(const engine::Timeline& timeline) {
    m_pendingDraw.stop();
    m_lastDraw.start();
    m_step = timeline.step();
    for (std::size_t i = 0; i < m_charts.size(); ++i) {
        m_charts[i]->setPoints(
            presentation::TimelineChartPoints(timeline, kKinds[i], m_driftThresholdMs));
    }
    if (!timeline.empty()) {
        m_fullMin = timeline.heldRows().begin()->second.start / 1000.0;
        m_fullMax =
            (timeline.heldRows().rbegin()->second.start + static_cast<double>(m_step)) / 1000.0;
    }
    if (m_showsAll) {
        for (CTimelineChart* chart : m_charts) chart->setTimeRange(m_fullMin, m_fullMax);
    }
}

void CTimelineDlg::followRange(double min, double max) {
    m_showsAll = false;
    for (CTimelineChart* chart : m_charts) chart->setTimeRange(min, max);
}
