#pragma once
// An item delegate for cells whose texts may be wider than their column: Qt cuts such a text
// with "…", and this delegate gives the whole text as the cell's tooltip. A text that fits
// shows the model's own tooltip, if any.

#include <QString>
#include <QStyledItemDelegate>

class ElidedTipDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text the cell shows in `option.rect`: its display text, cut with the view's elide
    // mode where it does not fit between the style's text margins.
    QString shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The whole display text when the cell shows it cut; empty when it fits.
    QString cutTextTip(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};
