// The context menu's "Details…": the selected row's dissection from the loaded bytes, in a
// dialog of its own.

#include <QTableView>

#include "dialogs/detailsdlg.h"
#include "presentation/tag_dissection.h"
#include "presentation/texts/dissect_texts.h"
#include "window/qt_text.h"
#include "window/vexlordlg.h"

void CVexlorDlg::OnDetails() {
    const QModelIndex current = m_controls.tagList->currentIndex();
    if (!current.isValid() || m_analysing) return;
    const int row = current.row();
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    if (!m_session.RowSegment(row, begin, end)) return;
    // The tag shows once its bytes are loaded, as a click on its row shows them.
    const presentation::HexStore::Inspection inspection = m_session.hexStore().inspect(end);
    if (!inspection.message.empty()) {
        showMessage(FromUtf8(inspection.message));
        return;
    }
    const presentation::RowReader read = presentation::LoadedRowReader(
        inspection.bytes, [this](std::int32_t r, std::uint64_t& b, std::uint64_t& e) {
            return m_session.RowSegment(r, b, e);
        });
    std::optional<std::vector<engine::DissectField>> fields =
        presentation::DissectRow(m_session.rows(), row, read);
    if (!fields) return;
    CDetailsDlg details(std::move(*fields), inspection.bytes, begin, end,
                        FromUtf8(presentation::DetailsTitle(row)), this);
    m_detailsDialog = &details;
    details.exec();
    m_detailsDialog = nullptr;
}
