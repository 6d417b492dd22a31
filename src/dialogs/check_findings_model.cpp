#include "dialogs/check_findings_model.h"

#include <QBrush>
#include <QColor>

#include "presentation/texts/check_rows.h"

namespace {

QColor ToColor(const presentation::Rgb& rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QString ToText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CheckFindingsModel::CheckFindingsModel(std::vector<engine::CheckFinding> findings, QObject* parent)
    : QAbstractTableModel(parent), m_findings(std::move(findings)) {}

void CheckFindingsModel::setFindings(std::vector<engine::CheckFinding> findings) {
    // The reset pair tells attached views to drop their indexes and read the row count again. The
    // list may only change between the two calls.
    beginResetModel();
    m_findings = std::move(findings);
    endResetModel();
}

int CheckFindingsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children, hence 0.
    return parent.isValid() ? 0 : static_cast<int>(m_findings.size());
}

int CheckFindingsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : presentation::kCheckColumnCount;
}

QVariant CheckFindingsModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid, out-of-range and foreign indexes before finding() is called, whose at()
    // would throw on a bad row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const engine::CheckFinding& f = finding(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return ToText(presentation::CheckCellText(f, index.column()));
        case Qt::ToolTipRole:  // the message column is cut at the dialog's width
            return ToText(f.message);
        case Qt::BackgroundRole:
            return QBrush(ToColor(presentation::CheckRowColours(f.level).background));
        case Qt::ForegroundRole:
            return QBrush(ToColor(presentation::CheckRowColours(f.level).text));
        default:
            return {};
    }
}

QVariant CheckFindingsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and other roles get an empty value.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return ToText(presentation::CheckColumnHeader(section));
}
