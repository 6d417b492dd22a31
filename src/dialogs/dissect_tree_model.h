#pragma once
// A tag's dissection as a tree model: one row per field, its name, value and bytes in three
// columns, the texts made by presentation/dissect_texts. The fields are held, not copied per
// row; an index points at its field.

#include <QAbstractItemModel>
#include <QHash>
#include <vector>

#include "engine/dissect_field.h"

class DissectTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    explicit DissectTreeModel(std::vector<engine::DissectField> fields, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const engine::DissectField* field(const QModelIndex& index) const;
    // The index of the deepest field holding file offset `offset`; invalid when none does.
    QModelIndex indexAt(qint64 offset) const;
    const std::vector<engine::DissectField>& fields() const { return m_fields; }

private:
    const std::vector<engine::DissectField>& childrenOf(const engine::DissectField* field) const;
    void Link(const std::vector<engine::DissectField>& fields, const engine::DissectField* parent);

    std::vector<engine::DissectField> m_fields;
    // Each field's parent (null at the top) and its row there.
    QHash<const engine::DissectField*, const engine::DissectField*> m_parents;
    QHash<const engine::DissectField*, int> m_rows;
};
