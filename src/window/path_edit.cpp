#include "window/path_edit.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QStyle>

PathEdit::PathEdit(QWidget* parent) : QLineEdit(parent) {}

void PathEdit::enableFileBrowse(const QString& filter) {
    m_filter = filter;
    if (m_browse) return;
    m_browse = addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), TrailingPosition);
    connect(m_browse, &QAction::triggered, this, &PathEdit::browse);
}

void PathEdit::browse() {
    // Start where the current path points, as a file-browse box does.
    const QString start = text().isEmpty() ? QString() : QFileInfo(text()).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), start, m_filter);
    if (!chosen.isEmpty()) setText(chosen);
}
