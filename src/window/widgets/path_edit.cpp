#include "window/widgets/path_edit.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QStyle>
#include <QToolButton>

PathEdit::PathEdit(QWidget* parent) : QLineEdit(parent) {}

void PathEdit::enableFileBrowse(const QString& filter) {
    m_filter = filter;
    if (m_browse) return;
    m_browse = addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), TrailingPosition);
    // Reachable from the keyboard too: Ctrl+O anywhere in the window, and the button takes the
    // focus with Tab right after the box.
    m_browse->setShortcut(QKeySequence::Open);
    m_browse->setShortcutContext(Qt::WindowShortcut);
    m_browse->setToolTip(m_browse->shortcut().toString(QKeySequence::NativeText));
    for (QObject* object : m_browse->associatedObjects()) {
        if (auto* button = qobject_cast<QToolButton*>(object)) {
            button->setFocusPolicy(Qt::TabFocus);
            QWidget::setTabOrder(this, button);
        }
    }
    connect(m_browse, &QAction::triggered, this, &PathEdit::browse);
}

void PathEdit::browse() {
    // Start where the current path points, as a file-browse box does.
    const QString start = text().isEmpty() ? QString() : QFileInfo(text()).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), start, m_filter);
    if (!chosen.isEmpty()) setText(chosen);
}
