#include "dialogs/tchartvideo.h"

#include <QChart>
#include <QChildEvent>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QMouseEvent>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "presentation/chart/chart_axes.h"

namespace {

using presentation::ChartPoint;

// Labels keep this much room between them, beyond their own width or height.
constexpr double kLabelGapPixels = 12;
// Room between the horizontal left-axis title and the chart's edge and labels.
constexpr double kLeftTitleGapPixels = 6;
// A tip looks at no more than this many points on either side of the mouse.
constexpr int kTipCandidates = 256;
// The diameter of a point drawn as a marker.
constexpr double kMarkerPixels = 7;

// Dynamic ticks anchored at 0 fall on multiples of the interval, so labels keep their round values
// and move with the line while the axis is scrolled.
void SetUpAxis(QValueAxis* axis) {
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(presentation::kAxisIncrement);
    axis->setMinorTickCount(0);
    axis->setLabelFormat("%.0f");
}

void SetStep(QValueAxis* axis, double step) {
    if (axis->tickInterval() != step) axis->setTickInterval(step);
}

}  // namespace

// Made with its chart: QChartView's own default chart would be left undeleted by setChart.
CTchartvideo::CTchartvideo(QWidget* parent) : QChartView(new QChart, parent) {
    QChart* chart = this->chart();
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);

    m_series = new QLineSeries(chart);
    m_series->setObjectName("Series0");
    m_series->setPen(QPen(Qt::red, 1));
    m_series->setPointsVisible(false);
    // The marker a series of one point is drawn with (DrawsPointMarkers).
    m_series->setMarkerSize(kMarkerPixels);
    chart->addSeries(m_series);

    m_bottomAxis = new QValueAxis(chart);
    m_leftAxis = new QValueAxis(chart);
    SetUpAxis(m_bottomAxis);
    SetUpAxis(m_leftAxis);
    m_bottomAxis->setRange(presentation::kBottomAxisMin, presentation::kBottomAxisMax);
    chart->addAxis(m_bottomAxis, Qt::AlignBottom);
    chart->addAxis(m_leftAxis, Qt::AlignLeft);
    m_series->attachAxis(m_bottomAxis);
    m_series->attachAxis(m_leftAxis);

    // Qt Charts writes a left-axis title upright; this one is written across, beside the
    // labels, so the axis keeps its title text but does not draw it.
    m_leftAxis->setTitleVisible(false);
    // A child of the chart, so its position is in the chart's coordinates, the same ones
    // plotArea() uses in placeLeftTitle.
    m_leftTitle = new QGraphicsSimpleTextItem(chart);
    m_leftTitle->setFont(m_leftAxis->titleFont());
    m_leftTitle->setBrush(m_leftAxis->titleBrush());

    setRubberBand(QChartView::NoRubberBand);
    setDragMode(QGraphicsView::NoDrag);
    // Without tracking, move events arrive only while a button is held, and the tip timer would
    // not start on a plain hover.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);

    // Connected last, because the handlers use the series, both axes and the title item. The
    // setRange call above therefore runs none of them.
    connect(chart, &QChart::plotAreaChanged, this, &CTchartvideo::onPlotAreaChanged);
    connect(m_bottomAxis, &QValueAxis::rangeChanged, this, &CTchartvideo::onBottomRangeChanged);
    connect(m_leftAxis, &QValueAxis::rangeChanged, this, &CTchartvideo::updateSteps);

    // Each mouse move without a drag restarts this timer, so it fires only once the mouse has
    // rested for the whole delay.
    m_tipTimer.setSingleShot(true);
    m_tipTimer.setInterval(presentation::kPointTipDelayMs);
    connect(&m_tipTimer, &QTimer::timeout, this, &CTchartvideo::showPointTip);
}

void CTchartvideo::setTexts(const presentation::TimingChartTexts& texts) {
    chart()->setTitle(QString::fromUtf8(texts.title.data(), texts.title.size()));
    m_series->setName(QString::fromUtf8(texts.seriesTitle.data(), texts.seriesTitle.size()));
    m_bottomAxis->setTitleText(
        QString::fromUtf8(texts.bottomAxisTitle.data(), texts.bottomAxisTitle.size()));
    const QString leftTitle =
        QString::fromUtf8(texts.leftAxisTitle.data(), texts.leftAxisTitle.size());
    m_leftAxis->setTitleText(leftTitle);
    m_leftTitle->setText(leftTitle);
    // Room on the left for the title, beside the axis labels.
    QMargins margins = chart()->margins();
    // The left margin holds the title with a gap on both sides: a title 40.3 pixels wide needs
    // 40.3 + 2 * 6 = 52.3, rounded up to 53.
    margins.setLeft(
        static_cast<int>(std::ceil(m_leftTitle->boundingRect().width() + 2 * kLeftTitleGapPixels)));
    chart()->setMargins(margins);
    placeLeftTitle();
}

void CTchartvideo::setDrawing(Drawing drawing) {
    m_drawing = drawing;
    m_series->setUseOpenGL(drawing == Drawing::OpenGL);
}

QLineSeries* CTchartvideo::GetChartSeries(int index) const {
    return index == 0 ? m_series : nullptr;
}

// m_points is emptied first, since both the marker choice and the left axis fit below are worked
// out from it.
void CTchartvideo::ClearChartSeries() {
    m_points.clear();
    m_series->clear();
    m_series->setPointsVisible(presentation::DrawsPointMarkers(m_points.size()));
    fitLeftAxis();
}

void CTchartvideo::AddChartPoints(std::span<const ChartPoint> points) {
    m_points.insert(m_points.end(), points.begin(), points.end());
    if (m_drawing == Drawing::Decimated) {
        drawVisiblePoints();
    } else {
        // replace() hands over the whole line as one change; appending to the series point by
        // point would signal a change for every point.
        QList<QPointF> all;
        all.reserve(static_cast<qsizetype>(m_points.size()));
        for (const ChartPoint& p : m_points) all.append(QPointF(p.x, p.y));
        m_series->replace(all);
    }
    // Decided by the full count, not by the number of points drawn, so a long series scrolled
    // until few points are visible is not taken for a short one.
    m_series->setPointsVisible(presentation::DrawsPointMarkers(m_points.size()));
    fitLeftAxis();
}

void CTchartvideo::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QChartView::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_lastDragPos = event->position().toPoint();
    m_tipTimer.stop();
    QToolTip::hideText();
    event->accept();
}

void CTchartvideo::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_dragging) {
        const QPoint delta = pos - m_lastDragPos;
        m_lastDragPos = pos;
        // The line follows the mouse. Moving 10 pixels right scrolls by -10, which shifts the
        // bottom range to lower values; y needs no change of sign because screen y grows downwards
        // while scroll's dy grows upwards.
        if (!delta.isNull()) chart()->scroll(-delta.x(), delta.y());
        event->accept();
        return;
    }
    m_tipPos = pos;
    m_tipTimer.start();
    QChartView::mouseMoveEvent(event);
}

void CTchartvideo::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void CTchartvideo::wheelEvent(QWheelEvent* event) {
    // The chart neither zooms nor scrolls by the wheel.
    event->ignore();
}

void CTchartvideo::leaveEvent(QEvent* event) {
    // A tip still pending would otherwise appear after the mouse has left the chart.
    m_tipTimer.stop();
    QChartView::leaveEvent(event);
}

void CTchartvideo::childEvent(QChildEvent* event) {
    QChartView::childEvent(event);
    // The GL widget of an OpenGL series is added over the view after construction; the check
    // waits until it is a complete object.
    if (event->added()) QTimer::singleShot(0, this, &CTchartvideo::passMouseThroughGl);
}

// The left axis margin is given in pixels, so a new height needs a new fit, which also undoes any
// vertical scrolling. A new width changes the number of columns to decimate for. m_plotSize is
// stored first because these steps read it, and updateSteps is called directly because a fit that
// leaves the range unchanged signals nothing.
void CTchartvideo::onPlotAreaChanged(const QRectF& plotArea) {
    const QSizeF previous = m_plotSize;
    m_plotSize = plotArea.size();
    placeLeftTitle();
    if (previous.height() != m_plotSize.height()) fitLeftAxis();
    if (previous.width() != m_plotSize.width() && m_drawing == Drawing::Decimated) {
        drawVisiblePoints();
    }
    updateSteps();
}

void CTchartvideo::onBottomRangeChanged() {
    // The decimated line covers only the range it was made for, so scrolling needs a new one; the
    // other modes already hold every point.
    if (m_drawing == Drawing::Decimated) drawVisiblePoints();
    updateSteps();
}

// Fits to all of m_points, not only to the visible part, so horizontal scrolling leaves the left
// range alone. A changed range reaches updateSteps through rangeChanged.
void CTchartvideo::fitLeftAxis() {
    const presentation::AxisRange range = presentation::RangeWithPixelMargin(
        presentation::ValueBounds(m_points), m_plotSize.height(),
        presentation::kLeftAxisMarginPixels, presentation::kAxisIncrement);
    m_leftAxis->setRange(range.min, range.max);
}

// Sets tick intervals only, not ranges, so it can answer rangeChanged without setting it off
// again.
void CTchartvideo::updateSteps() {
    // Before the first layout the view's own size stands in for the plot's: a step of 1 over
    // a range of thousands would have the chart lay out thousands of labels.
    const QSizeF plot = m_plotSize.isEmpty() ? QSizeF(size()) : m_plotSize;
    if (plot.isEmpty()) return;
    const auto labelWidth = [](const QValueAxis* axis) {
        const QFontMetricsF metrics(axis->labelsFont());
        const double widest = std::max(std::abs(axis->min()), std::abs(axis->max()));
        // Measures the end farther from zero, always with a minus sign, so the room does not
        // depend on which end is negative: a range of -3 to 1200 measures "-1200".
        return metrics.horizontalAdvance(QString::number(-std::ceil(widest), 'f', 0));
    };
    SetStep(m_bottomAxis, presentation::AxisStep(m_bottomAxis->max() - m_bottomAxis->min(),
                                                 plot.width(), presentation::kAxisIncrement,
                                                 labelWidth(m_bottomAxis) + kLabelGapPixels));
    // Labels on this axis are stacked, so the height of the font decides the step here, not the
    // width of the text.
    SetStep(m_leftAxis,
            presentation::AxisStep(
                m_leftAxis->max() - m_leftAxis->min(), plot.height(), presentation::kAxisIncrement,
                QFontMetricsF(m_leftAxis->labelsFont()).height() + kLabelGapPixels));
}

void CTchartvideo::drawVisiblePoints() {
    // A width of 400.2 gives 401 columns. Before the first layout m_plotSize is a default QSizeF
    // with width -1, so one column is used until onPlotAreaChanged draws the line again.
    const int columns = std::max(1, static_cast<int>(std::ceil(m_plotSize.width())));
    const std::vector<ChartPoint> visible = presentation::DecimateForColumns(
        m_points, m_bottomAxis->min(), m_bottomAxis->max(), columns);
    QList<QPointF> line;
    line.reserve(static_cast<qsizetype>(visible.size()));
    for (const ChartPoint& p : visible) line.append(QPointF(p.x, p.y));
    m_series->replace(line);
}

void CTchartvideo::placeLeftTitle() {
    const QRectF plot = chart()->plotArea();
    const QRectF box = m_leftTitle->boundingRect();
    m_leftTitle->setPos(kLeftTitleGapPixels, plot.center().y() - box.height() / 2);
}

void CTchartvideo::showPointTip() {
    // The mouse position is in view pixels; it goes through the scene into the chart's
    // coordinates, where plotArea and mapToPosition can be compared with it.
    const QPointF at = chart()->mapFromScene(mapToScene(m_tipPos));
    if (m_points.empty() || !chart()->plotArea().contains(at)) {
        QToolTip::hideText();
        return;
    }
    const double x = chart()->mapToValue(at, m_series).x();
    // The binary search relies on x ascending in m_points. It finds the first point at or right of
    // the mouse, and only its neighbours are measured: for index 1000 in a long series, points 744
    // to 1255.
    const auto middle = std::lower_bound(m_points.begin(), m_points.end(), x,
                                         [](const ChartPoint& p, double v) { return p.x < v; });
    const std::ptrdiff_t centre = middle - m_points.begin();
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(m_points.size());
    const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, centre - kTipCandidates);
    const std::ptrdiff_t to = std::min<std::ptrdiff_t>(count, centre + kTipCandidates);
    const ChartPoint* nearest = nullptr;
    double nearestDistance = presentation::kPointTipRadiusPixels;
    for (std::ptrdiff_t i = from; i < to; ++i) {
        const ChartPoint& p = m_points[static_cast<std::size_t>(i)];
        // Distance is taken in pixels, since the two axes have different scales and a distance in
        // values would not match what the eye sees.
        const QPointF shown = chart()->mapToPosition(QPointF(p.x, p.y), m_series);
        const double distance = std::hypot(shown.x() - at.x(), shown.y() - at.y());
        // A point exactly at the radius still counts, and of two equally near points the later one
        // wins.
        if (distance <= nearestDistance) {
            nearestDistance = distance;
            nearest = &p;
        }
    }
    if (nearest == nullptr) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(mapToGlobal(m_tipPos),
                       QString::fromStdString(presentation::PointTipText(*nearest)), this);
}

void CTchartvideo::passMouseThroughGl() {
    // The mouse must reach the view for dragging and tips, not the GL widget drawn over it.
    for (QWidget* child : findChildren<QWidget*>()) {
        // Matching by class name avoids including the OpenGL widget's header here.
        if (child->inherits("QOpenGLWidget")) {
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
}

// The order matters: AddChartPoints chooses how to draw from the mode set just before, and it
// appends, so without the clear a second load would join the new points to the old.
void LoadTimingChart(CTchartvideo& chart, const engine::FlvParser& parser,
                     presentation::TimingSeries series, CTchartvideo::Drawing drawing) {
    chart.setTexts(presentation::TimingChartTextsOf(series));
    chart.setDrawing(drawing);
    const std::vector<ChartPoint> points = presentation::TimingChartPoints(parser, series);
    chart.ClearChartSeries();
    chart.AddChartPoints(points);
}
