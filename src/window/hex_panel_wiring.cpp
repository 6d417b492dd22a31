// The hex panel: its toggle, the loader's progress, Show all and the inspection of a clicked
// row on a thread of its own.

#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <thread>

#include "hexview/hex_view.h"
#include "presentation/hex/copy_texts.h"
#include "presentation/hex/hex_loader.h"
#include "presentation/window_placement.h"
#include "window/qt_text.h"
#include "window/vexlordlg.h"

namespace {

// The two texts of the hex panel's toggle button, the same in both languages.
constexpr char kHexViewShow[] = "Hex view>>";
constexpr char kHexViewHide[] = "Hex view<<";

}  // namespace

void CVexlorDlg::ShowLoaderProgress() {
    QProgressBar* progress = m_controls.hexLoadProgress;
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

void CVexlorDlg::OnShowAll() {
    m_controls.hexView->showAllLines(m_session.hexStore().snapshot());
}

void CVexlorDlg::OnCopyRefused(quint64 characters) {
    showMessage(FromUtf8(
        presentation::CopyRefusedMessage(characters, hexview::HexView::kMaxCopyCharacters)));
}

void CVexlorDlg::OnHexFileChanged() {
    showMessage(FromUtf8(presentation::HexMessageText(presentation::kHexFileChangedMessage)));
}

void CVexlorDlg::OnTagListClick(const QModelIndex& index) {
    if (!index.isValid()) return;
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    m_session.RowSegment(index.row(), begin, end);
    // Each click has its own thread; a later click does not wait for an earlier one.
    m_inspections.begin();
    std::thread([this, begin, end, number = m_startNumber] {
        ShowTagHex(begin, end, number);
        m_inspections.end();
    }).detach();
}

void CVexlorDlg::ShowTagHex(std::uint64_t begin, std::uint64_t end, std::uint64_t startNumber) {
    // The tag shows once its last byte is loaded; before, the store says whether the load still
    // goes on or ended short of it.
    presentation::HexStore::Inspection inspection = m_session.hexStore().inspect(end);
    if (inspection.message.empty()) {
        m_handOver.post([this, bytes = std::move(inspection.bytes), begin, end, startNumber] {
            if (startNumber == m_startNumber) FormatTagHex(bytes, begin, end);
        });
    } else {
        m_handOver.post([this, message = FromUtf8(presentation::HexMessageText(inspection.message)),
                         startNumber] {
            if (startNumber == m_startNumber) showMessage(message);
        });
    }
}

void CVexlorDlg::FormatTagHex(const presentation::HexBytes& bytes, std::uint64_t begin,
                              std::uint64_t end) {
    m_controls.hexView->showSegment(bytes, begin, end);
}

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

void CVexlorDlg::OnLoaderMessage(std::string_view text) {
    // On the loader's thread: the box is shown by the user-interface thread.
    m_handOver.post(
        [this, message = FromUtf8(presentation::HexMessageText(text))] { showMessage(message); });
}

void CVexlorDlg::OnHexViewToggle() {
    QPushButton* toggle = m_controls.hexToggleButton;
    // Resizing keeps the window's top-left corner where it is, unless the wide window would
    // leave the screen: then it moves left as far as needed, and back by as much on closing.
    if (toggle->text() == QLatin1String(kHexViewHide)) {
        toggle->setText(QString::fromLatin1(kHexViewShow));
        setFixedSize(m_compactRect.size());
        if (m_hexPanelShift != 0) move(pos() + QPoint(m_hexPanelShift, 0));
        m_hexPanelShift = 0;
    } else {
        toggle->setText(QString::fromLatin1(kHexViewHide));
        m_hexPanelShift = 0;
        if (const QScreen* at = screen()) {
            const QRect frame = frameGeometry();
            const QRect available = at->availableGeometry();
            const int wideWidth = frame.width() + m_fullRect.width() - m_compactRect.width();
            const presentation::ScreenPoint topLeft = presentation::WidenedTopLeft(
                {frame.x(), frame.y(), frame.width(), frame.height()}, wideWidth,
                {available.x(), available.y(), available.width(), available.height()});
            m_hexPanelShift = frame.x() - topLeft.x;
        }
        if (m_hexPanelShift != 0) move(pos() - QPoint(m_hexPanelShift, 0));
        setFixedSize(m_fullRect.size());
    }
}
