#pragma once
// The tag list's model: the analysis session's rows as a table. No text is stored here; data()
// asks the rows for it. Rows reported while the analysis runs are announced in batches.

#include <QAbstractTableModel>

#include "presentation/texts/tag_rows.h"

class TagListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TagListModel(const presentation::TagRows& rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Forgets every row shown; called before the rows themselves are reset.
    void clear();
    // Row `row` now exists in the rows; it is shown with the next flush.
    void rowAdded(int row);
    // Shows every row added since the last flush, in one insertion.
    void flush();

private:
    const presentation::TagRows& m_rows;
    int m_shownRows = 0;
    int m_pendingRows = 0;
    bool m_flushScheduled = false;
};
