#pragma once
// The path box: a line edit with a browse button inside it that picks a file to open.

#include <QLineEdit>
#include <QString>

class QAction;

class PathEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit PathEdit(QWidget* parent = nullptr);

    // Gives the box its browse button; `filter` is a QFileDialog name filter.
    void enableFileBrowse(const QString& filter);
    QAction* browseAction() const { return m_browse; }

private:
    void browse();

    QAction* m_browse = nullptr;
    QString m_filter;
};
