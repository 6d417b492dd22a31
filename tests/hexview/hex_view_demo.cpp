// A window with two hex views over one file, for looking at the view by eye (not a test):
// the left one shows the first tag after the file header as an inspection does, the right one
// Show all of the whole file, all of it selected.
//
//   hex_view_demo FILE

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>
#include <cstdio>

#include "hexview/hex_view.h"
#include "presentation/hex/hex_loader.h"
#include "presentation/hex/hex_store.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    presentation::HexStore store;
    presentation::LoadHexDump(store, argv[1], UINT64_MAX, {}, nullptr);
    const presentation::HexBytes bytes = store.snapshot();

    // The first tag begins after the 9-byte header and PreviousTagSize0; its DataSize is the
    // 24-bit number after its type byte.
    const std::vector<std::uint8_t> head = bytes.bytes(13, 4);
    const std::uint64_t dataSize =
        head.size() == 4 ? (std::uint64_t{head[1]} << 16) | (head[2] << 8) | head[3] : 0;
    const std::uint64_t tagEnd = 13 + 11 + dataSize + 4 - 1;

    QWidget window;
    window.setWindowTitle(QStringLiteral("hex view"));
    auto* columns = new QHBoxLayout(&window);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* tag = new hexview::HexView;
    auto* all = new hexview::HexView;
    left->addWidget(new QLabel(QStringLiteral("segment 13 to %1").arg(tagEnd)));
    left->addWidget(tag);
    right->addWidget(new QLabel(QStringLiteral("Show all, %1 bytes").arg(bytes.end())));
    right->addWidget(all);
    tag->showSegment(bytes, 13, tagEnd);
    all->showAllLines(bytes);
    all->scrollToLine(2);
    all->selectAll();
    window.resize(900, 600);
    window.show();
    return app.exec();
}
