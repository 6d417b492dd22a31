#include "dialogs/repair_save_dialog.h"

#include <QHeaderView>
#include <QTreeView>

namespace {

// Wide enough for a name beside "Size", "Type" and "Date Modified" at their full widths.
constexpr int kWidth = 900;
constexpr int kHeight = 480;

}  // namespace

RepairSaveDialog::RepairSaveDialog(QWidget* parent, const QString& title, const QString& suggested,
                                   Refusal refuse)
    : QFileDialog(parent, title), m_refuse(std::move(refuse)) {
    // Qt's own dialog on every platform, so that it takes the font of the other dialogs; a
    // platform's dialog draws in its own.
    setOption(QFileDialog::DontUseNativeDialog);
    if (parent) setFont(parent->font());
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilters({QStringLiteral("FLV (*.flv)"), QStringLiteral("* (*)")});
    setViewMode(QFileDialog::Detail);
    selectFile(suggested);
    resize(kWidth, kHeight);
    // The name takes what the other columns leave; they are as wide as their texts.
    if (auto* details = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column) {
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
    }
}

void RepairSaveDialog::accept() {
    const QStringList chosen = selectedFiles();
    if (!chosen.isEmpty() && m_refuse && m_refuse(chosen.first())) return;
    QFileDialog::accept();
}
