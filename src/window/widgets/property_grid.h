#pragma once
// The basic-info grid: a two-column tree of name-value items under top-level groups, with an
// optional description area under the items. Values are texts the user may edit in place; an
// edited value is shown in bold. Nothing reads a value back.

#include <QList>
#include <QStandardItem>
#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class QStandardItemModel;
class QTreeView;

class PropertyGrid : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int descriptionRows READ descriptionRows WRITE setDescriptionRows)
    Q_PROPERTY(int nameColumnWidth READ nameColumnWidth WRITE setNameColumnWidth)

public:
    using Group = std::unique_ptr<QStandardItem>;

    explicit PropertyGrid(QWidget* parent = nullptr);
    ~PropertyGrid() override;

    // Rows of text in the description area under the items; 0 shows none.
    int descriptionRows() const { return m_descriptionRows; }
    void setDescriptionRows(int rows);
    int nameColumnWidth() const;
    void setNameColumnWidth(int width);

    // A group that is not part of the grid yet; items can be added to it meanwhile.
    static Group createGroup(const QString& name);
    static void addItem(QStandardItem& group, const QString& name, const QString& value,
                        const QString& description);
    // Makes the group a top-level group of the grid, expanded, below the others.
    void addGroup(Group group);
    // Removes and deletes every group with its items.
    void removeAll();

    struct Item {
        QString name;
        QString value;
        QString description;
    };
    // Brings the top-level group `name` to `items` in place (the group is added below the
    // others when missing): only items that changed are touched, so the scroll position, the
    // selection and a value the user edited (where the new one is still the old) stay.
    void refreshGroup(const QString& name, const QList<Item>& items);

    QTreeView* view() const { return m_view; }
    QStandardItemModel* model() const { return m_model; }
    // What the description area shows for the current item.
    QString descriptionText() const;

private:
    void showDescription();
    void markEdited(QStandardItem* item);

    QTreeView* m_view;
    QStandardItemModel* m_model;
    QLabel* m_description;
    int m_descriptionRows = 0;
};
