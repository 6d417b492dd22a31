#pragma once
// The save dialog of "Save repaired copy…": Qt's own file dialog in the font of the program's
// other dialogs and wide enough for its columns, which refuses a name that is the input file
// itself when the user accepts it, before it asks whether to replace an existing file.

#include <QFileDialog>
#include <functional>

class RepairSaveDialog : public QFileDialog {
    Q_OBJECT

public:
    // `refuse` is asked about the accepted path: true when it told the user why the path cannot
    // be taken; the dialog then stays open for another name.
    using Refusal = std::function<bool(const QString& path)>;

    RepairSaveDialog(QWidget* parent, const QString& title, const QString& suggested,
                     Refusal refuse);

    void accept() override;

private:
    Refusal m_refuse;
};
