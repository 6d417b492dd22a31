#include "dialogs/dissect_tree_model.h"

#include <QBrush>
#include <QColor>

#include "engine/dissect.h"
#include "presentation/texts/dissect_texts.h"

namespace {

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

DissectTreeModel::DissectTreeModel(std::vector<engine::DissectField> fields, QObject* parent)
    : QAbstractItemModel(parent), m_fields(std::move(fields)) {
    Link(m_fields, nullptr);
}

void DissectTreeModel::Link(const std::vector<engine::DissectField>& fields,
                            const engine::DissectField* parent) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        m_parents.insert(&fields[i], parent);
        m_rows.insert(&fields[i], static_cast<int>(i));
        Link(fields[i].fields, &fields[i]);
    }
}

const std::vector<engine::DissectField>& DissectTreeModel::childrenOf(
    const engine::DissectField* field) const {
    return field == nullptr ? m_fields : field->fields;
}

const engine::DissectField* DissectTreeModel::field(const QModelIndex& index) const {
    return index.isValid() ? static_cast<const engine::DissectField*>(index.internalPointer())
                           : nullptr;
}

QModelIndex DissectTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column < 0 || column >= presentation::kDissectColumnCount || row < 0) return {};
    if (parent.isValid() && parent.column() != 0) return {};
    const std::vector<engine::DissectField>& children = childrenOf(field(parent));
    if (static_cast<std::size_t>(row) >= children.size()) return {};
    return createIndex(row, column, const_cast<engine::DissectField*>(&children[row]));
}

QModelIndex DissectTreeModel::parent(const QModelIndex& child) const {
    const engine::DissectField* own = field(child);
    if (own == nullptr) return {};
    const engine::DissectField* up = m_parents.value(own, nullptr);
    if (up == nullptr) return {};
    return createIndex(m_rows.value(up), 0, const_cast<engine::DissectField*>(up));
}

int DissectTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0) return 0;
    return static_cast<int>(childrenOf(field(parent)).size());
}

int DissectTreeModel::columnCount(const QModelIndex&) const {
    return presentation::kDissectColumnCount;
}

QVariant DissectTreeModel::data(const QModelIndex& index, int role) const {
    const engine::DissectField* f = field(index);
    if (f == nullptr) return {};
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case presentation::kDissectColumnField:
                    return Utf8(f->name);
                case presentation::kDissectColumnValue:
                    return Utf8(presentation::DissectValueCell(*f));
                case presentation::kDissectColumnBytes:
                    return Utf8(presentation::DissectBytesText(*f));
                default:
                    return {};
            }
        case Qt::ForegroundRole:
            // A field cut short stands out as the error it is.
            if (f->cut) return QBrush(QColor(Qt::red));
            return {};
        default:
            return {};
    }
}

QVariant DissectTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const std::string_view header = presentation::DissectColumnHeader(section);
    return QString::fromUtf8(header.data(), static_cast<qsizetype>(header.size()));
}

QModelIndex DissectTreeModel::indexAt(qint64 offset) const {
    QModelIndex found;
    for (const std::size_t row : engine::DeepestFieldAt(m_fields, offset))
        found = index(static_cast<int>(row), 0, found);
    return found;
}
