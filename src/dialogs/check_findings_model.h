#pragma once
// The stream check's findings as a table: level, code, offset, row, message, each row coloured
// by its level. Texts and colours come from presentation/check_rows.

#include <QAbstractTableModel>
#include <vector>

#include "engine/check/check_finding.h"

class CheckFindingsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit CheckFindingsModel(std::vector<engine::CheckFinding> findings,
                                QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void setFindings(std::vector<engine::CheckFinding> findings);
    const engine::CheckFinding& finding(int row) const {
        return m_findings.at(static_cast<std::size_t>(row));
    }

private:
    std::vector<engine::CheckFinding> m_findings;
};
