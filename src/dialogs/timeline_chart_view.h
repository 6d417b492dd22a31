#pragma once
// One chart of the timeline dialog: its series over media time, drawn decimated to the plot's
// pixel columns. Dragging with the left button pans, as the interval charts do, and the wheel
// zooms the time axis about the mouse; a click (a press and release without a drag) on the plot
// tells the media time under the mouse; resting the mouse shows the step's figures.

#include <QChartView>
#include <QTimer>
#include <functional>
#include <vector>

#include "presentation/chart/timeline_chart.h"

QT_BEGIN_NAMESPACE
class QValueAxis;
class QXYSeries;
QT_END_NAMESPACE

class CTimelineChart : public QChartView {
    Q_OBJECT

public:
    explicit CTimelineChart(presentation::TimelineChartKind kind, QWidget* parent = nullptr);

    // The points of each series (as TimelineChartPoints gives them); the left axis is fitted to
    // them and the visible time range drawn again.
    void setPoints(presentation::TimelinePoints points);
    // The time axis's range in seconds.
    void setTimeRange(double min, double max);
    // The text a tip shows for a time in seconds; empty for none.
    void setTipText(std::function<QString(double)> tipText) { m_tipText = std::move(tipText); }

    QXYSeries* series(int index) const;
    int seriesCount() const { return static_cast<int>(m_series.size()); }
    // The points a series holds, before decimation.
    const std::vector<presentation::ChartPoint>& points(int index) const;
    QValueAxis* timeAxis() const { return m_timeAxis; }
    QValueAxis* valueAxis() const { return m_valueAxis; }

signals:
    // The time axis moved by a drag or the wheel: the dialog's other charts follow.
    void timeRangeChanged(double min, double max);
    void clicked(double seconds);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void drawVisiblePoints();
    void fitValueAxis();
    double secondsAt(QPointF viewPos) const;
    void showTip();

    QValueAxis* m_timeAxis = nullptr;
    QValueAxis* m_valueAxis = nullptr;
    std::vector<QXYSeries*> m_series;
    std::vector<std::vector<presentation::ChartPoint>> m_points;
    bool m_pressed = false;
    bool m_dragged = false;
    QPoint m_lastPos;
    QPoint m_tipPos;
    QTimer m_tipTimer;
    std::function<QString(double)> m_tipText;
};
