#include "window/models/tag_list_model.h"

#include <QColor>
#include <QString>
#include <QTimer>

namespace {

QColor ToQColor(const presentation::Rgb& rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

}  // namespace

TagListModel::TagListModel(const presentation::TagRows& rows, QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows) {}

int TagListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_shownRows;
}

int TagListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : presentation::kColumnCount;
}

QVariant TagListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_shownRows) return {};
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(m_rows.text(index.row(), index.column()));
        case Qt::BackgroundRole:
            return ToQColor(m_rows.colours(index.row()).background);
        case Qt::ForegroundRole:
            return ToQColor(m_rows.colours(index.row()).text);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        default:
            return {};
    }
}

QVariant TagListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    switch (role) {
        case Qt::DisplayRole: {
            const std::string_view header = presentation::ColumnHeader(section);
            return QString::fromUtf8(header.data(), static_cast<qsizetype>(header.size()));
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        default:
            return {};
    }
}

void TagListModel::clear() {
    beginResetModel();
    m_shownRows = 0;
    m_pendingRows = 0;
    endResetModel();
}

void TagListModel::rowAdded(int row) {
    m_pendingRows = row + 1 - m_shownRows;
    if (m_flushScheduled) return;
    m_flushScheduled = true;
    QTimer::singleShot(0, this, &TagListModel::flush);
}

void TagListModel::flush() {
    m_flushScheduled = false;
    if (m_pendingRows <= 0) return;
    // The last index is inclusive.
    beginInsertRows(QModelIndex(), m_shownRows, m_shownRows + m_pendingRows - 1);
    m_shownRows += m_pendingRows;
    m_pendingRows = 0;
    endInsertRows();
}
