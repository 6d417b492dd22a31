#pragma once
// A tag's details: the tree of its fields beside its bytes. Selecting a field marks its bytes
// in the hex view; a click on a byte selects the deepest field that holds it.

#include <QDialog>
#include <cstdint>
#include <vector>

#include "engine/dissect_field.h"
#include "presentation/hex/hex_bytes.h"

QT_BEGIN_NAMESPACE
class QTreeView;
QT_END_NAMESPACE

namespace hexview {
class HexView;
}
class DissectTreeModel;

class CDetailsDlg : public QDialog {
    Q_OBJECT

public:
    // The fields of the tag whose segment [begin, end] `bytes` holds.
    CDetailsDlg(std::vector<engine::DissectField> fields, const presentation::HexBytes& bytes,
                std::uint64_t begin, std::uint64_t end, const QString& title,
                QWidget* parent = nullptr);

    QTreeView* treeView() const { return m_tree; }
    hexview::HexView* hexView() const { return m_hex; }
    DissectTreeModel* model() const { return m_model; }

private:
    void MarkSelectedField();
    void SelectFieldAt(quint64 offset);

    QTreeView* m_tree = nullptr;
    hexview::HexView* m_hex = nullptr;
    DissectTreeModel* m_model = nullptr;
};
