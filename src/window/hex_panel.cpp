#include "window/hex_panel.h"

#include <QFrame>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <thread>

#include "hexview/hex_view.h"
#include "presentation/analysis_session.h"
#include "presentation/hex/copy_texts.h"
#include "presentation/hex/hex_loader.h"
#include "presentation/window_placement.h"
#include "window/hand_over.h"
#include "window/qt_text.h"

namespace {

// The two texts of the panel's toggle button, the same in both languages.
constexpr char kHexViewShow[] = "Hex view>>";
constexpr char kHexViewHide[] = "Hex view<<";

// How often the hex loader's progress is shown while it reads.
constexpr int kLoaderProgressIntervalMs = 100;

}  // namespace

void InspectionCount::begin() {
    std::lock_guard guard(m_lock);
    ++m_running;
}

void InspectionCount::end() {
    std::lock_guard guard(m_lock);
    if (--m_running == 0) m_none.notify_all();
}

void InspectionCount::waitForNone() {
    std::unique_lock guard(m_lock);
    m_none.wait(guard, [this] { return m_running == 0; });
}

HexPanel::HexPanel(QWidget& window, presentation::AnalysisSession& session, HandOver& handOver)
    : m_window(window), m_session(session), m_handOver(handOver) {}

void HexPanel::setControls(const Controls& controls) {
    m_controls = controls;
    m_loaderTimer = new QTimer(this);
    m_loaderTimer->setInterval(kLoaderProgressIntervalMs);
    connect(m_loaderTimer, &QTimer::timeout, this, &HexPanel::showLoaderProgress);
}

void HexPanel::takeWindowRects() {
    if (!m_fullRect.isNull()) return;
    // The client area: on X11 the frame belongs to the window manager and does not exist before
    // the window is shown. The compact window ends with the separator.
    m_fullRect = QRect(m_window.pos(), m_window.size());
    m_compactRect = m_fullRect;
    m_compactRect.setRight(m_fullRect.left() + m_controls.separator->geometry().right());
    m_window.setFixedSize(m_compactRect.size());
}

void HexPanel::showLoaderProgress() {
    QProgressBar* progress = m_controls.loadProgress;
    const std::optional<std::uint64_t> lastByte = m_session.lastByte();
    if (!m_session.loaderRunning() || !lastByte) {
        m_loaderTimer->stop();
        progress->hide();
        return;
    }
    const std::uint64_t loaded = std::min(m_session.hexStore().bytesLoaded(), *lastByte + 1);
    progress->setValue(static_cast<int>(loaded * progress->maximum() / (*lastByte + 1)));
    progress->show();
}

void HexPanel::showLoad() {
    if (m_session.loaderRunning()) {
        showLoaderProgress();
        m_loaderTimer->start();
    }
    m_controls.view->viewport()->update();
}

void HexPanel::showAll() {
    m_controls.view->showAllLines(m_session.hexStore().snapshot());
}

void HexPanel::copyRefused(quint64 characters) {
    emit message(FromUtf8(
        presentation::CopyRefusedMessage(characters, hexview::HexView::kMaxCopyCharacters)));
}

void HexPanel::fileChanged() {
    emit message(FromUtf8(presentation::HexMessageText(presentation::kHexFileChangedMessage)));
}

void HexPanel::inspectRow(int row) {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    m_session.RowSegment(row, begin, end);
    // Each click has its own thread; a later click does not wait for an earlier one.
    m_inspections.begin();
    std::thread([this, begin, end, number = m_startNumber] {
        showTagHex(begin, end, number);
        m_inspections.end();
    }).detach();
}

void HexPanel::showTagHex(std::uint64_t begin, std::uint64_t end, std::uint64_t startNumber) {
    // The tag shows once its last byte is loaded; before, the store says whether the load still
    // goes on or ended short of it.
    presentation::HexStore::Inspection inspection = m_session.hexStore().inspect(end);
    if (inspection.message.empty()) {
        m_handOver.post([this, bytes = std::move(inspection.bytes), begin, end, startNumber] {
            if (startNumber == m_startNumber) formatTagHex(bytes, begin, end);
        });
    } else {
        m_handOver.post(
            [this, text = FromUtf8(presentation::HexMessageText(inspection.message)), startNumber] {
                if (startNumber == m_startNumber) emit message(text);
            });
    }
}

void HexPanel::formatTagHex(const presentation::HexBytes& bytes, std::uint64_t begin,
                            std::uint64_t end) {
    m_controls.view->showSegment(bytes, begin, end);
}

void HexPanel::loaderMessage(std::string_view text) {
    // On the loader's thread: the box is shown by the user-interface thread.
    m_handOver.post(
        [this, text = FromUtf8(presentation::HexMessageText(text))] { emit message(text); });
}

void HexPanel::toggle() {
    QPushButton* toggle = m_controls.toggle;
    // Resizing keeps the window's top-left corner where it is, unless the wide window would
    // leave the screen: then it moves left as far as needed, and back by as much on closing.
    if (toggle->text() == QLatin1String(kHexViewHide)) {
        toggle->setText(QString::fromLatin1(kHexViewShow));
        m_window.setFixedSize(m_compactRect.size());
        if (m_hexPanelShift != 0) m_window.move(m_window.pos() + QPoint(m_hexPanelShift, 0));
        m_hexPanelShift = 0;
    } else {
        toggle->setText(QString::fromLatin1(kHexViewHide));
        m_hexPanelShift = 0;
        if (const QScreen* at = m_window.screen()) {
            const QRect frame = m_window.frameGeometry();
            const QRect available = at->availableGeometry();
            const int wideWidth = frame.width() + m_fullRect.width() - m_compactRect.width();
            const presentation::ScreenPoint topLeft = presentation::WidenedTopLeft(
                {frame.x(), frame.y(), frame.width(), frame.height()}, wideWidth,
                {available.x(), available.y(), available.width(), available.height()});
            m_hexPanelShift = frame.x() - topLeft.x;
        }
        if (m_hexPanelShift != 0) m_window.move(m_window.pos() - QPoint(m_hexPanelShift, 0));
        m_window.setFixedSize(m_fullRect.size());
    }
}
