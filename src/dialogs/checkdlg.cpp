#include "dialogs/checkdlg.h"

#include <QHeaderView>

#include "dialogs/check_findings_model.h"
#include "presentation/texts/check_rows.h"
#include "ui_checkdlg.h"

CCheckDlg::CCheckDlg(std::vector<engine::CheckFinding> findings, std::size_t errors,
                     std::size_t warnings, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CCheckDlg>()) {
    m_ui->setupUi(this);
    setWindowTitle(
        QString::fromUtf8(presentation::CheckDialogTitle().data(),
                          static_cast<qsizetype>(presentation::CheckDialogTitle().size())));
    m_model = new CheckFindingsModel(std::move(findings), this);
    QTableView* view = m_ui->findingsView;
    view->setModel(m_model);
    // Uniform rows keep a long list cheap; the first four columns fit their texts once.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    for (int column = 0; column < presentation::kCheckColumnMessage; ++column) {
        view->resizeColumnToContents(column);
    }
    m_ui->summaryLabel->setText(QString::fromStdString(
        presentation::CheckSummaryText(errors, warnings, engine::CurrentUiLanguage())));
    connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit rowActivated(m_model->finding(index.row()).row);
    });
}

// Defined here because destroying m_ui needs the complete Ui::CCheckDlg.
CCheckDlg::~CCheckDlg() = default;

void CCheckDlg::setFindings(std::vector<engine::CheckFinding> findings, std::size_t errors,
                            std::size_t warnings) {
    const bool changed = findings.size() != static_cast<std::size_t>(m_model->rowCount());
    m_model->setFindings(std::move(findings));
    // The short columns fit the findings they show now, not those the dialog opened with.
    if (changed) {
        for (int column = 0; column < presentation::kCheckColumnMessage; ++column) {
            m_ui->findingsView->resizeColumnToContents(column);
        }
    }
    m_ui->summaryLabel->setText(QString::fromStdString(
        presentation::CheckSummaryText(errors, warnings, engine::CurrentUiLanguage())));
}

void CCheckDlg::setSummary(const QString& text) {
    m_ui->summaryLabel->setText(text);
}

QTableView* CCheckDlg::findingsView() const {
    return m_ui->findingsView;
}

QLabel* CCheckDlg::summaryLabel() const {
    return m_ui->summaryLabel;
}
