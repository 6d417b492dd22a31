#include "dialogs/timeline_chart_view.h"

#include <QChart>
#include <QLineSeries>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "presentation/chart/chart_axes.h"
#include "presentation/chart/timing_chart.h"

namespace {

using presentation::ChartPoint;
using presentation::TimelineChartKind;

// A press that moves less than this is a click, not a drag.
constexpr int kClickSlopPixels = 3;
constexpr double kWheelZoomPerStep = 1.25;
constexpr double kMarkerPixels = 6;
constexpr double kMinimumSpanSeconds = 0.001;
constexpr double kTimeLabelPixels = 70;

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLineSeries* Line(QColor colour, Qt::PenStyle style = Qt::SolidLine) {
    auto* series = new QLineSeries;
    series->setPen(QPen(colour, 1, style));
    return series;
}

QScatterSeries* Marks(QColor colour, QScatterSeries::MarkerShape shape) {
    auto* series = new QScatterSeries;
    series->setMarkerShape(shape);
    series->setMarkerSize(kMarkerPixels);
    series->setColor(colour);
    series->setBorderColor(colour);
    return series;
}

// The series of each chart in the order of TimelineChartPoints.
std::vector<QXYSeries*> MakeSeries(TimelineChartKind kind) {
    switch (kind) {
        case TimelineChartKind::Bitrate:
            return {Line(Qt::red), Line(Qt::blue)};
        case TimelineChartKind::FrameRate:
            return {Line(Qt::darkGreen),
                    Marks(QColor(255, 140, 0), QScatterSeries::MarkerShapeTriangle)};
        case TimelineChartKind::Drift:
            return {Line(Qt::magenta), Line(Qt::gray, Qt::DashLine), Line(Qt::gray, Qt::DashLine)};
        case TimelineChartKind::FrameSize:
            return {Marks(Qt::red, QScatterSeries::MarkerShapeRectangle),
                    Marks(Qt::blue, QScatterSeries::MarkerShapeCircle),
                    Marks(Qt::darkGreen, QScatterSeries::MarkerShapeCircle)};
    }
    return {};
}

}  // namespace

CTimelineChart::CTimelineChart(TimelineChartKind kind, QWidget* parent)
    : QChartView(new QChart, parent) {
    QChart* chart = this->chart();
    chart->setAnimationOptions(QChart::NoAnimation);
    const presentation::TimelineChartTexts texts = presentation::TimelineChartTextsOf(kind);
    chart->setTitle(Utf8(texts.title));
    chart->legend()->setAlignment(Qt::AlignRight);

    m_timeAxis = new QValueAxis(chart);
    m_timeAxis->setTitleText(Utf8(presentation::TimelineTimeAxisTitle()));
    m_timeAxis->setLabelFormat("%g");
    m_timeAxis->setTickType(QValueAxis::TicksDynamic);
    m_timeAxis->setTickAnchor(0);
    m_timeAxis->setMinorTickCount(0);
    m_valueAxis = new QValueAxis(chart);
    m_valueAxis->setTitleText(Utf8(texts.leftAxisTitle));
    m_valueAxis->setLabelFormat("%g");
    chart->addAxis(m_timeAxis, Qt::AlignBottom);
    chart->addAxis(m_valueAxis, Qt::AlignLeft);

    const std::vector<std::string_view> names = presentation::TimelineSeriesNames(kind);
    m_series = MakeSeries(kind);
    m_points.resize(m_series.size());
    for (std::size_t i = 0; i < m_series.size(); ++i) {
        m_series[i]->setName(Utf8(names[i]));
        m_series[i]->setObjectName(QStringLiteral("Series%1").arg(i));
        chart->addSeries(m_series[i]);
        m_series[i]->attachAxis(m_timeAxis);
        m_series[i]->attachAxis(m_valueAxis);
    }

    setRubberBand(QChartView::NoRubberBand);
    setDragMode(QGraphicsView::NoDrag);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    connect(m_timeAxis, &QValueAxis::rangeChanged, this, &CTimelineChart::drawVisiblePoints);
    connect(chart, &QChart::plotAreaChanged, this, &CTimelineChart::drawVisiblePoints);
    m_tipTimer.setSingleShot(true);
    m_tipTimer.setInterval(presentation::kPointTipDelayMs);
    connect(&m_tipTimer, &QTimer::timeout, this, &CTimelineChart::showTip);
}

QXYSeries* CTimelineChart::series(int index) const {
    return index >= 0 && index < seriesCount() ? m_series[static_cast<std::size_t>(index)]
                                               : nullptr;
}

const std::vector<ChartPoint>& CTimelineChart::points(int index) const {
    return m_points.at(static_cast<std::size_t>(index));
}

void CTimelineChart::setPoints(presentation::TimelinePoints points) {
    points.series.resize(m_series.size());
    m_points = std::move(points.series);
    // Key frames come in file order; a timestamp that goes back must not break the x order
    // the decimation and the tips rely on.
    for (auto& series : m_points) {
        std::stable_sort(series.begin(), series.end(),
                         [](const ChartPoint& a, const ChartPoint& b) { return a.x < b.x; });
    }
    fitValueAxis();
    drawVisiblePoints();
}

void CTimelineChart::setTimeRange(double min, double max) {
    if (max - min < kMinimumSpanSeconds) max = min + kMinimumSpanSeconds;
    if (m_timeAxis->min() != min || m_timeAxis->max() != max) m_timeAxis->setRange(min, max);
}

void CTimelineChart::drawVisiblePoints() {
    const double width = chart()->plotArea().width();
    const int columns = std::max(1, static_cast<int>(std::ceil(width)));
    // Labels of whole seconds (or tenths, ...) at least kTimeLabelPixels apart.
    const double step = presentation::AxisStep(m_timeAxis->max() - m_timeAxis->min(),
                                               std::max(width, 1.0), 0.001, kTimeLabelPixels);
    if (m_timeAxis->tickInterval() != step) m_timeAxis->setTickInterval(step);
    for (std::size_t i = 0; i < m_series.size(); ++i) {
        const std::vector<ChartPoint> visible = presentation::DecimateForColumns(
            m_points[i], m_timeAxis->min(), m_timeAxis->max(), columns);
        QList<QPointF> shown;
        shown.reserve(static_cast<qsizetype>(visible.size()));
        for (const ChartPoint& p : visible) shown.append(QPointF(p.x, p.y));
        m_series[i]->replace(shown);
    }
}

void CTimelineChart::fitValueAxis() {
    // Rates and sizes from 0; the drift about 0, its threshold lines included.
    double min = 0;
    double max = 0;
    for (const auto& series : m_points) {
        if (series.empty()) continue;
        const presentation::AxisRange own = presentation::ValueBounds(series);
        min = std::min(min, own.min);
        max = std::max(max, own.max);
    }
    const double room = std::max(1.0, (max - min) * 0.05);
    m_valueAxis->setRange(min < 0 ? min - room : 0, max + room);
    m_valueAxis->applyNiceNumbers();
}

double CTimelineChart::secondsAt(QPointF viewPos) const {
    const QPointF at = chart()->mapFromScene(mapToScene(viewPos.toPoint()));
    return chart()->mapToValue(at, m_series.front()).x();
}

void CTimelineChart::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QChartView::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_dragged = false;
    m_lastPos = event->position().toPoint();
    m_tipTimer.stop();
    QToolTip::hideText();
    event->accept();
}

void CTimelineChart::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_pressed) {
        const QPoint delta = pos - m_lastPos;
        if (!m_dragged && delta.manhattanLength() < kClickSlopPixels) return;
        m_dragged = true;
        m_lastPos = pos;
        if (!delta.isNull()) {
            chart()->scroll(-delta.x(), delta.y());
            emit timeRangeChanged(m_timeAxis->min(), m_timeAxis->max());
        }
        event->accept();
        return;
    }
    m_tipPos = pos;
    m_tipTimer.start();
    QChartView::mouseMoveEvent(event);
}

void CTimelineChart::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QChartView::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    event->accept();
    const QPointF at = chart()->mapFromScene(mapToScene(event->position().toPoint()));
    if (!m_dragged && chart()->plotArea().contains(at)) emit clicked(secondsAt(event->position()));
}

void CTimelineChart::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        event->ignore();
        return;
    }
    const double factor = std::pow(kWheelZoomPerStep, -steps);
    const double centre = secondsAt(event->position());
    const double min = centre - (centre - m_timeAxis->min()) * factor;
    const double max = centre + (m_timeAxis->max() - centre) * factor;
    setTimeRange(min, max);
    emit timeRangeChanged(m_timeAxis->min(), m_timeAxis->max());
    event->accept();
}

void CTimelineChart::leaveEvent(QEvent* event) {
    m_tipTimer.stop();
    QChartView::leaveEvent(event);
}

void CTimelineChart::showTip() {
    const QPointF at = chart()->mapFromScene(mapToScene(m_tipPos));
    const QString text =
        m_tipText && chart()->plotArea().contains(at) ? m_tipText(secondsAt(m_tipPos)) : QString();
    if (text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(mapToGlobal(m_tipPos), text, this);
}
