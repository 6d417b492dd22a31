#pragma once
// The audio timing chart: a modal dialog plotting the intervals between the timestamps of
// successive audio tags of the latest analysis, read when the dialog is made.

#include <QDialog>
#include <memory>

#include "dialogs/tchartvideo.h"
#include "engine/flv_parser.h"

namespace Ui {
class Tarvoaudio;
}

class Tarvoaudio : public QDialog {
    Q_OBJECT

public:
    explicit Tarvoaudio(const engine::FlvParser& parser, QWidget* parent = nullptr,
                        CTchartvideo::Drawing drawing = CTchartvideo::Drawing::Decimated);
    ~Tarvoaudio() override;

    CTchartvideo* chart() const;

private:
    std::unique_ptr<Ui::Tarvoaudio> m_ui;
};
