#include "window/widgets/property_grid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "window/widgets/elided_tip_delegate.h"

namespace {

constexpr int kDescriptionRole = Qt::UserRole + 1;
constexpr int kOriginalValueRole = Qt::UserRole + 2;

// Rows as tight as a property grid's: the text's height and a pixel above and below. A value
// too wide for its column is cut with "…" and has its whole text as tooltip.
class CompactRowDelegate : public ElidedTipDelegate {
public:
    using ElidedTipDelegate::ElidedTipDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = ElidedTipDelegate::sizeHint(option, index);
        size.setHeight(option.fontMetrics.height() + 2);
        return size;
    }
};

}  // namespace

PropertyGrid::PropertyGrid(QWidget* parent)
    : QWidget(parent),
      m_view(new QTreeView(this)),
      m_model(new QStandardItemModel(0, 2, this)),
      m_description(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_view);
    layout->addWidget(m_description);

    // The value column fills the rest of the viewport. A stretched last section never gets
    // narrower than the size its section was made with, the header's default (100 pixels):
    // beside the name column it ran past the narrow viewport and was clipped there instead of
    // cut with "…". Sections made of one pixel, before the model gives them, shrink to the room
    // left; the header's own minimum follows the font's widest glyph, so it is set too.
    QHeaderView* header = m_view->header();
    header->setMinimumSectionSize(1);
    header->setDefaultSectionSize(1);
    header->setStretchLastSection(true);
    m_view->setModel(m_model);
    m_view->setHeaderHidden(true);
    m_view->setRootIsDecorated(true);
    m_view->setIndentation(10);
    m_view->setItemDelegate(new CompactRowDelegate(m_view));
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setAlternatingRowColors(false);
    m_view->setUniformRowHeights(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed);
    m_view->setTextElideMode(Qt::ElideRight);

    m_description->setFrameShape(QFrame::StyledPanel);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_description->setWordWrap(true);
    m_description->setTextFormat(Qt::RichText);
    m_description->setVisible(false);

    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &PropertyGrid::showDescription);
    connect(m_model, &QStandardItemModel::itemChanged, this, &PropertyGrid::markEdited);
}

PropertyGrid::~PropertyGrid() = default;

void PropertyGrid::setDescriptionRows(int rows) {
    m_descriptionRows = rows > 0 ? rows : 0;
    m_description->setVisible(m_descriptionRows > 0);
    const QFontMetrics metrics(m_description->font());
    m_description->setFixedHeight(m_descriptionRows * metrics.lineSpacing() + 6);
}

int PropertyGrid::nameColumnWidth() const {
    return m_view->columnWidth(0);
}

void PropertyGrid::setNameColumnWidth(int width) {
    m_view->setColumnWidth(0, width);
}

PropertyGrid::Group PropertyGrid::createGroup(const QString& name) {
    auto group = std::make_unique<QStandardItem>(name);
    group->setEditable(false);
    QFont bold = group->font();
    bold.setBold(true);
    group->setFont(bold);
    group->setData(name, kDescriptionRole);
    return group;
}

void PropertyGrid::addItem(QStandardItem& group, const QString& name, const QString& value,
                           const QString& description) {
    auto* nameItem = new QStandardItem(name);
    nameItem->setEditable(false);
    nameItem->setData(description, kDescriptionRole);
    auto* valueItem = new QStandardItem(value);
    valueItem->setData(description, kDescriptionRole);
    valueItem->setData(value, kOriginalValueRole);
    group.appendRow({nameItem, valueItem});
}

void PropertyGrid::addGroup(Group group) {
    m_model->appendRow(group.release());
    const int at = m_model->rowCount() - 1;
    m_view->setFirstColumnSpanned(at, QModelIndex(), true);
    m_view->expand(m_model->index(at, 0));
}

void PropertyGrid::refreshGroup(const QString& name, const QList<Item>& items) {
    QStandardItem* group = nullptr;
    for (int row = 0; row < m_model->rowCount() && !group; ++row) {
        if (m_model->item(row)->text() == name) group = m_model->item(row);
    }
    if (!group) {
        Group added = createGroup(name);
        for (const Item& item : items) addItem(*added, item.name, item.value, item.description);
        addGroup(std::move(added));
        return;
    }
    const int kept = std::min(group->rowCount(), static_cast<int>(items.size()));
    for (int row = 0; row < kept; ++row) {
        const Item& item = items[row];
        QStandardItem* nameItem = group->child(row, 0);
        QStandardItem* valueItem = group->child(row, 1);
        if (nameItem->text() != item.name) nameItem->setText(item.name);
        if (nameItem->data(kDescriptionRole).toString() != item.description) {
            nameItem->setData(item.description, kDescriptionRole);
            valueItem->setData(item.description, kDescriptionRole);
        }
        if (valueItem->data(kOriginalValueRole).toString() != item.value) {
            // The original first, so that the new text is not taken for an edit.
            valueItem->setData(item.value, kOriginalValueRole);
            valueItem->setText(item.value);
        }
    }
    if (group->rowCount() > kept) group->removeRows(kept, group->rowCount() - kept);
    for (qsizetype row = kept; row < items.size(); ++row) {
        addItem(*group, items[row].name, items[row].value, items[row].description);
    }
    if (m_view->currentIndex().isValid()) showDescription();
}

void PropertyGrid::removeAll() {
    const int width = nameColumnWidth();
    m_model->removeRows(0, m_model->rowCount());
    setNameColumnWidth(width);
    m_description->clear();
}

QString PropertyGrid::descriptionText() const {
    return m_view->currentIndex().data(kDescriptionRole).toString();
}

void PropertyGrid::showDescription() {
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid()) {
        m_description->clear();
        return;
    }
    const QString name = current.siblingAtColumn(0).data().toString();
    // The name in bold on the first row, its description below, as a property grid shows them.
    m_description->setText(QStringLiteral("<b>%1</b><br>%2")
                               .arg(name.toHtmlEscaped(), descriptionText().toHtmlEscaped()));
}

void PropertyGrid::markEdited(QStandardItem* item) {
    if (item->column() != 1) return;
    const bool edited = item->text() != item->data(kOriginalValueRole).toString();
    QFont font = item->font();
    if (font.bold() == edited) return;
    font.setBold(edited);
    item->setFont(font);
}
