#pragma once
// The About box: the program's icon, name and version, author, maker, how to use it and the
// rights notice, in the layout of the running language.

#include <QDialog>

QT_BEGIN_NAMESPACE
class QLabel;
class QPushButton;
QT_END_NAMESPACE

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    QLabel* iconLabel() const { return m_icon; }
    QLabel* nameVersionLabel() const { return m_nameVersion; }
    QLabel* authorLabel() const { return m_author; }
    QLabel* makerLabel() const { return m_maker; }
    QLabel* usageLabel() const { return m_usage; }
    QLabel* rightsLabel() const { return m_rights; }
    QPushButton* closeButton() const { return m_close; }

private:
    template <typename Layout>
    void setUpLayout();

    QLabel* m_icon = nullptr;
    QLabel* m_nameVersion = nullptr;
    QLabel* m_author = nullptr;
    QLabel* m_maker = nullptr;
    QLabel* m_usage = nullptr;
    QLabel* m_rights = nullptr;
    QPushButton* m_close = nullptr;
};
