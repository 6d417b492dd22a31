#pragma once
// The video timing chart: a modal dialog plotting the intervals between the timestamps of
// successive video tags of the latest analysis, read when the dialog is made.

#include <QDialog>
#include <memory>

#include "dialogs/tchartvideo.h"
#include "engine/flv_parser.h"

namespace Ui {
class Tarvovideo;
}

class Tarvovideo : public QDialog {
    Q_OBJECT

public:
    explicit Tarvovideo(const engine::FlvParser& parser, QWidget* parent = nullptr,
                        CTchartvideo::Drawing drawing = CTchartvideo::Drawing::Decimated);
    ~Tarvovideo() override;

    CTchartvideo* chart() const;

private:
    std::unique_ptr<Ui::Tarvovideo> m_ui;
};
