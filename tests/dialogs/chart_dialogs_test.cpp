// The timing chart dialogs over real analyses of built files: their points, their axes, the
// drag and the point tip, on the offscreen platform.

#include <gtest/gtest.h>

#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QValueAxis>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/tarvoaudio.h"
#include "dialogs/tarvovideo.h"
#include "engine/flv_parser.h"
#include "test_files.h"

namespace {

using presentation::testing::AppendTagData;
using presentation::testing::Bytes;
using presentation::testing::FlvHeader;
using presentation::testing::TempFolder;

class QuietListener : public engine::TagListener {
public:
    bool OnFlvTag(int, int, std::uint32_t, int, std::uint8_t, std::string_view) override {
        return true;
    }
    void OnFlvMessage(std::string_view) override {}
};

// Sorenson H.263 video tags and MP3 audio tags: no sequence headers, every timestamp counts.
Bytes File(const std::vector<std::uint32_t>& video, const std::vector<std::uint32_t>& audio) {
    Bytes bytes = FlvHeader();
    for (std::uint32_t t : video) AppendTagData(bytes, 9, t, {0x22, 0x00});
    for (std::uint32_t t : audio) AppendTagData(bytes, 8, t, {0x2F, 0x00});
    return bytes;
}

void Analyse(engine::FlvParser& parser, const TempFolder& folder, const std::string& name,
             const Bytes& bytes) {
    QuietListener listener;
    parser.ParseFLVFile(folder.write(name, bytes).string(), {}, listener);
}

std::vector<QPointF> Points(const std::vector<std::pair<double, double>>& xy) {
    std::vector<QPointF> points;
    for (const auto& [x, y] : xy) points.emplace_back(x, y);
    return points;
}

std::vector<QPointF> Drawn(const CTchartvideo& chart) {
    const QList<QPointF> points = chart.GetChartSeries(0)->points();
    return {points.begin(), points.end()};
}

std::vector<QPointF> Kept(const CTchartvideo& chart) {
    std::vector<QPointF> points;
    for (const presentation::ChartPoint& p : chart.chartPoints()) points.emplace_back(p.x, p.y);
    return points;
}

void Show(QDialog& dialog) {
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The chart lays itself out once more after its first paint.
    QTest::qWait(50);
}

TEST(ChartDialogs, PointsAreTheIntervalsOfTheLatestAnalysis) {
    TempFolder folder;
    engine::FlvParser parser;
    Analyse(parser, folder, "a.flv", File({0, 40, 80, 120}, {1000, 960}));
    const std::vector<QPointF> videoPoints = Points({{0, 40}, {1, 40}, {2, 40}});
    {
        Tarvovideo video(parser);
        EXPECT_EQ(Kept(*video.chart()), videoPoints);
        EXPECT_EQ(Drawn(*video.chart()), videoPoints);
        Tarvoaudio audio(parser);
        EXPECT_EQ(Kept(*audio.chart()), Points({{0, -40}}));
        EXPECT_EQ(Drawn(*audio.chart()), Points({{0, -40}}));
    }
    // A second opening reads the same analysis again.
    EXPECT_EQ(Kept(*Tarvovideo(parser).chart()), videoPoints);

    // After another file only that file's intervals; without audio tags no audio line.
    Analyse(parser, folder, "b.flv", File({100, 90, 4294967290u, 10}, {}));
    Tarvovideo video(parser);
    // Differences modulo 2^32 as signed numbers: back by 10, ahead by 2^32 - 96, across the wrap.
    EXPECT_EQ(Kept(*video.chart()), Points({{0, -10}, {1, -96}, {2, 16}}));
    Tarvoaudio audio(parser);
    EXPECT_TRUE(Kept(*audio.chart()).empty());
    EXPECT_TRUE(Drawn(*audio.chart()).empty());
}

TEST(ChartDialogs, LayoutTextsAndSettings) {
    TempFolder folder;
    engine::FlvParser parser;
    Analyse(parser, folder, "a.flv", File({0, 40, 80, 120}, {}));
    Tarvovideo video(parser);
    Tarvoaudio audio(parser);
    struct Case {
        QDialog* dialog;
        CTchartvideo* chart;
        QSize size;
        QRect chartRect;
        QString title;
    };
    for (const Case& c :
         {Case{&video, video.chart(), {569, 423}, {11, 11, 548, 371}, "视频时间戳分析"},
          Case{&audio, audio.chart(), {569, 410}, {26, 23, 522, 341}, "音频时间戳分析"}}) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(c.dialog->windowTitle(), "Dialog");
        EXPECT_TRUE(c.dialog->isModal());
        EXPECT_EQ(c.dialog->size(), c.size);
        EXPECT_EQ(c.chart->geometry(), c.chartRect);
        const auto* ok = c.dialog->findChild<QPushButton*>("okButton");
        const auto* cancel = c.dialog->findChild<QPushButton*>("cancelButton");
        ASSERT_TRUE(ok && cancel);
        EXPECT_EQ(ok->text(), "确定");
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(cancel->text(), "取消");

        QChart* chart = c.chart->chart();
        EXPECT_EQ(chart->title(), c.title);
        EXPECT_FALSE(chart->legend()->isVisible());
        EXPECT_EQ(chart->animationOptions(), QChart::NoAnimation);
        EXPECT_EQ(c.chart->rubberBand(), QChartView::NoRubberBand);
        EXPECT_EQ(chart->series().size(), 1);
        EXPECT_EQ(c.chart->GetChartSeries(0)->pen().color(), QColor(Qt::red));
        EXPECT_EQ(c.chart->GetChartSeries(1), nullptr);
        EXPECT_EQ(c.chart->bottomAxis()->titleText(), "序号");
        EXPECT_EQ(c.chart->bottomAxis()->min(), 0);
        EXPECT_EQ(c.chart->bottomAxis()->max(), 50);
        EXPECT_EQ(c.chart->leftAxis()->titleText(), "值(ms)");
        const QGraphicsSimpleTextItem* leftTitle = c.chart->leftAxisTitleItem();
        EXPECT_EQ(leftTitle->text(), "值(ms)");
        EXPECT_EQ(leftTitle->rotation(), 0);
        EXPECT_TRUE(leftTitle->isVisible());
    }
}

// Shown, the left axis keeps the highest and lowest value 50 pixels inside the plot; the
// bottom axis is labelled every 1 or, where labels would crowd, every 2 or 5.
TEST(ChartDialogs, AxesOfAShownChart) {
    TempFolder folder;
    engine::FlvParser parser;
    Analyse(parser, folder, "a.flv", File({0, 40, 70, 170, 190}, {}));
    Tarvovideo video(parser);
    Show(video);
    CTchartvideo& view = *video.chart();
    const QRectF plot = view.chart()->plotArea();
    QLineSeries* series = view.GetChartSeries(0);
    EXPECT_NEAR(view.chart()->mapToPosition({2, 100}, series).y(), plot.top() + 50, 0.5);
    EXPECT_NEAR(view.chart()->mapToPosition({3, 20}, series).y(), plot.bottom() - 50, 0.5);
    EXPECT_EQ(view.bottomAxis()->min(), 0);
    EXPECT_EQ(view.bottomAxis()->max(), 50);
    EXPECT_EQ(view.bottomAxis()->tickType(), QValueAxis::TicksDynamic);
    EXPECT_EQ(view.bottomAxis()->tickAnchor(), 0);
    EXPECT_TRUE(view.bottomAxis()->tickInterval() == 1 || view.bottomAxis()->tickInterval() == 2 ||
                view.bottomAxis()->tickInterval() == 5);
    // The title is written across, left of the plot and clear of it.
    const QRectF title = view.leftAxisTitleItem()->sceneBoundingRect();
    EXPECT_GT(title.width(), title.height());
    EXPECT_LT(title.right(), plot.left());

    // An empty series: axes and titles, no line.
    Analyse(parser, folder, "b.flv", File({}, {}));
    Tarvoaudio audio(parser);
    Show(audio);
    EXPECT_TRUE(Drawn(*audio.chart()).empty());
    EXPECT_TRUE(audio.chart()->bottomAxis()->isVisible());
    EXPECT_TRUE(audio.chart()->leftAxis()->isVisible());
    EXPECT_LT(audio.chart()->leftAxis()->min(), audio.chart()->leftAxis()->max());
}

// A series of one interval draws its point as a marker: red pixels where it lies.
TEST(ChartDialogs, OnePointIsDrawnAsAMarker) {
    TempFolder folder;
    engine::FlvParser parser;
    Analyse(parser, folder, "one.flv", File({}, {0, 23}));
    Tarvoaudio audio(parser);
    Show(audio);
    CTchartvideo& view = *audio.chart();
    ASSERT_EQ(Drawn(view), Points({{0, 23}}));
    EXPECT_TRUE(view.GetChartSeries(0)->pointsVisible());

    const QPoint at =
        view.mapFromScene(view.chart()->mapToPosition(QPointF(0, 23), view.GetChartSeries(0)));
    const QImage image = view.grab().toImage();
    int red = 0;
    for (int y = at.y() - 4; y <= at.y() + 4; ++y) {
        for (int x = at.x() - 4; x <= at.x() + 4; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 100 && c.blue() < 100) ++red;
        }
    }
    EXPECT_GE(red, 5) << "at " << at.x() << "," << at.y();

    // Two intervals have their line, no markers.
    Analyse(parser, folder, "two.flv", File({}, {0, 23, 46}));
    Tarvoaudio two(parser);
    EXPECT_FALSE(two.chart()->GetChartSeries(0)->pointsVisible());
}

// Dragging with the left button scrolls both axes and redraws the line for the new window;
// the wheel and the other buttons leave the view as it is.
TEST(ChartDialogs, DragScrollsAndNothingZooms) {
    TempFolder folder;
    engine::FlvParser parser;
    std::vector<std::uint32_t> timestamps;
    for (std::uint32_t i = 0; i <= 300; ++i) timestamps.push_back(i * 40 + (i % 7));
    Analyse(parser, folder, "a.flv", File(timestamps, {}));
    Tarvovideo video(parser);
    Show(video);
    CTchartvideo& view = *video.chart();
    ASSERT_EQ(view.chartPoints().size(), 300u);
    QWidget* surface = view.viewport();
    const QPoint centre = view.chart()->plotArea().center().toPoint();
    const double xPerPixel = 50 / view.chart()->plotArea().width();
    const double leftMin = view.leftAxis()->min();

    QTest::mouseMove(surface, centre);
    QTest::mousePress(surface, Qt::LeftButton, {}, centre);
    QTest::mouseMove(surface, centre + QPoint(-200, 30));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, centre + QPoint(-200, 30));
    // Within a pixel or two: the plot may widen as the left labels change.
    EXPECT_NEAR(view.bottomAxis()->min(), 200 * xPerPixel, 2 * xPerPixel);
    EXPECT_NEAR(view.bottomAxis()->max() - view.bottomAxis()->min(), 50, 1e-9);
    EXPECT_GT(view.leftAxis()->min(), leftMin);
    const std::vector<QPointF> drawn = Drawn(view);
    ASSERT_FALSE(drawn.empty());
    EXPECT_LT(drawn.front().x(), view.bottomAxis()->min());
    EXPECT_GT(drawn.back().x(), view.bottomAxis()->max());

    const double min = view.bottomAxis()->min();
    QTest::mouseClick(surface, Qt::RightButton, {}, centre);
    QWheelEvent wheel(centre, surface->mapToGlobal(centre), {}, {0, 120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface, &wheel);
    EXPECT_EQ(view.bottomAxis()->min(), min);
    EXPECT_NEAR(view.bottomAxis()->max() - view.bottomAxis()->min(), 50, 1e-9);
}

// The mouse resting on a point shows the point's x and y; away from every point, nothing.
TEST(ChartDialogs, TipAfterTheMouseRestsOnAPoint) {
    TempFolder folder;
    engine::FlvParser parser;
    Analyse(parser, folder, "a.flv", File({0, 40, 80, 200, 240}, {}));
    Tarvovideo video(parser);
    Show(video);
    CTchartvideo& view = *video.chart();
    const QPoint onPoint = view.mapFromScene(view.chart()->mapToScene(
                               view.chart()->mapToPosition({2, 120}, view.GetChartSeries(0)))) +
                           QPoint(1, -1);
    QTest::mouseMove(view.viewport(), onPoint);
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
    EXPECT_EQ(QToolTip::text(), "x = 2, y = 120");

    QTest::mouseMove(view.viewport(), onPoint + QPoint(0, 40));
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

// The dialogs' own buttons, and Escape, close them.
TEST(ChartDialogs, ButtonsClose) {
    engine::FlvParser parser;
    Tarvovideo video(parser);
    Show(video);
    QTest::mouseClick(video.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    EXPECT_FALSE(video.isVisible());
    EXPECT_EQ(video.result(), QDialog::Accepted);
    Tarvoaudio audio(parser);
    Show(audio);
    QTest::mouseClick(audio.findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    EXPECT_FALSE(audio.isVisible());
    EXPECT_EQ(audio.result(), QDialog::Rejected);
    Show(audio);
    QTest::keyClick(&audio, Qt::Key_Escape);
    EXPECT_FALSE(audio.isVisible());
}

// 300,000 intervals are kept whole and drawn as what the plot's columns can show.
TEST(ChartDialogs, BigSeriesIsDrawnDecimated) {
    engine::FlvParser parser;
    Tarvovideo video(parser);
    CTchartvideo& view = *video.chart();
    std::vector<presentation::ChartPoint> points;
    for (int i = 0; i < 300000; ++i) points.push_back({double(i), double(40 + (i % 3))});
    view.ClearChartSeries();
    view.AddChartPoints(points);
    Show(video);
    EXPECT_EQ(view.chartPoints().size(), 300000u);
    const std::vector<QPointF> drawn = Drawn(view);
    EXPECT_EQ(drawn.size(), 52u);  // x 0 to 51: the window's 51 points and one beyond
    EXPECT_NEAR(view.chart()->mapToPosition({0, 42}, view.GetChartSeries(0)).y(),
                view.chart()->plotArea().top() + 50, 0.5);
}

}  // namespace
