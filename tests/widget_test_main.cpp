// The main of every widget test program: GoogleTest inside a QApplication on the offscreen
// platform, at a fixed DPI, so that metrics and sizes are the same on every machine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>

int main(int argc, char** argv) {
    // Set before QApplication exists; a test run from a desktop session stays offscreen too.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
