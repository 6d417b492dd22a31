#include "dialogs/detailsdlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSplitter>
#include <QTreeView>

#include "dialogs/dissect_tree_model.h"
#include "hexview/hex_view.h"

namespace {

// Room for a field's name and value at the left, sixteen bytes a line at the right.
constexpr int kTreeWidth = 660;
constexpr int kHeight = 480;

}  // namespace

CDetailsDlg::CDetailsDlg(std::vector<engine::DissectField> fields,
                         const presentation::HexBytes& bytes, std::uint64_t begin,
                         std::uint64_t end, const QString& title, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    m_tree = new QTreeView(splitter);
    m_model = new DissectTreeModel(std::move(fields), this);
    m_tree->setModel(m_model);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The tag's own structures open; the NAL units, OBUs and AMF values below them on request.
    m_tree->expandToDepth(0);
    m_hex = new hexview::HexView(splitter);
    m_hex->showSegment(bytes, begin, end);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_hex);
    splitter->setStretchFactor(0, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(splitter);
    resize(kTreeWidth + m_hex->sizeHint().width(), kHeight);
    splitter->setSizes({kTreeWidth, m_hex->sizeHint().width()});

    connect(m_tree->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CDetailsDlg::MarkSelectedField);
    connect(m_hex, &hexview::HexView::byteClicked, this, &CDetailsDlg::SelectFieldAt);
}

void CDetailsDlg::MarkSelectedField() {
    const engine::DissectField* field = m_model->field(m_tree->currentIndex());
    if (field == nullptr || field->offset < 0) {
        m_hex->setMark(0, 0);
        return;
    }
    m_hex->setMark(static_cast<std::uint64_t>(field->offset), field->length);
}

void CDetailsDlg::SelectFieldAt(quint64 offset) {
    const QModelIndex index = m_model->indexAt(static_cast<qint64>(offset));
    if (!index.isValid()) return;
    m_tree->scrollTo(index);
    m_tree->setCurrentIndex(index);
}
