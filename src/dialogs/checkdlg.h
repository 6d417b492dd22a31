#pragma once
// The findings of the stream check in a modal list. A double-click on a finding asks for its
// tag's row of the tag list, or -1 when no tag applies; the window selects and scrolls to it.

#include <QDialog>
#include <memory>
#include <vector>

#include "engine/check/check_finding.h"

QT_BEGIN_NAMESPACE
class QLabel;
class QTableView;
namespace Ui {
class CCheckDlg;
}
QT_END_NAMESPACE

class CheckFindingsModel;

class CCheckDlg : public QDialog {
    Q_OBJECT

public:
    CCheckDlg(std::vector<engine::CheckFinding> findings, std::size_t errors, std::size_t warnings,
              QWidget* parent = nullptr);
    ~CCheckDlg() override;

    // Shows `findings` instead (those of a file still being followed).
    void setFindings(std::vector<engine::CheckFinding> findings, std::size_t errors,
                     std::size_t warnings);

    // Another line under the list than the counts of errors and warnings.
    void setSummary(const QString& text);

    QTableView* findingsView() const;
    QLabel* summaryLabel() const;
    CheckFindingsModel* model() const { return m_model; }

signals:
    void rowActivated(int row);

private:
    std::unique_ptr<Ui::CCheckDlg> m_ui;
    CheckFindingsModel* m_model = nullptr;
};
