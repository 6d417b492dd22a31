#pragma once
// The chart of a timing dialog: one red line over a value axis pair, no legend, no zoom.
// Dragging with the left button scrolls both axes; resting the mouse on a point for a moment
// shows its x and y. Long series are drawn decimated to what the plot's pixel columns can show.

#include <QChartView>
#include <QTimer>
#include <span>
#include <vector>

#include "engine/flv_parser.h"
#include "presentation/chart/chart_decimation.h"
#include "presentation/chart/timing_chart.h"

QT_BEGIN_NAMESPACE
class QGraphicsSimpleTextItem;
class QLineSeries;
class QValueAxis;
QT_END_NAMESPACE

class CTchartvideo : public QChartView {
    Q_OBJECT

public:
    // How the line is drawn. Decimated is the chart's own way; the others draw every point
    // through Qt Charts (OpenGL needs a GL context) and exist to be measured against it.
    enum class Drawing { Decimated, AllPoints, OpenGL };

    explicit CTchartvideo(QWidget* parent = nullptr);

    void setTexts(const presentation::TimingChartTexts& texts);
    // Takes effect at the next AddChartPoints.
    void setDrawing(Drawing drawing);

    // The chart's series: index 0 is its only one, the line as drawn; null for other indexes.
    QLineSeries* GetChartSeries(int index) const;
    void ClearChartSeries();
    // Appends points (x ascending) in one go and fits the left axis to all points.
    void AddChartPoints(std::span<const presentation::ChartPoint> points);

    const std::vector<presentation::ChartPoint>& chartPoints() const { return m_points; }
    QValueAxis* bottomAxis() const { return m_bottomAxis; }
    QValueAxis* leftAxis() const { return m_leftAxis; }
    // The left axis's title, written across.
    const QGraphicsSimpleTextItem* leftAxisTitleItem() const { return m_leftTitle; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void onPlotAreaChanged(const QRectF& plotArea);
    void onBottomRangeChanged();
    void fitLeftAxis();
    void updateSteps();
    void drawVisiblePoints();
    void placeLeftTitle();
    void showPointTip();
    void passMouseThroughGl();

    QLineSeries* m_series = nullptr;
    QValueAxis* m_bottomAxis = nullptr;
    QValueAxis* m_leftAxis = nullptr;
    QGraphicsSimpleTextItem* m_leftTitle = nullptr;
    std::vector<presentation::ChartPoint> m_points;
    Drawing m_drawing = Drawing::Decimated;
    QSizeF m_plotSize;
    bool m_dragging = false;
    QPoint m_lastDragPos;
    QPoint m_tipPos;
    QTimer m_tipTimer;
};

// A timing dialog's start-up: the chart's texts, then its series cleared and filled with the
// intervals of the latest analysis.
void LoadTimingChart(CTchartvideo& chart, const engine::FlvParser& parser,
                     presentation::TimingSeries series, CTchartvideo::Drawing drawing);
