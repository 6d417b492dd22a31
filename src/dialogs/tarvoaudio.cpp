/*
 * The constructor builds the form, freezes the dialog at the form's size and fills the audio chart
 * from the parser, which it does not keep.
 */
#include "dialogs/tarvoaudio.h"

#include "ui_tarvoaudio.h"

Tarvoaudio::Tarvoaudio(const engine::FlvParser& parser, QWidget* parent,
                       CTchartvideo::Drawing drawing)
    : QDialog(parent), m_ui(std::make_unique<Ui::Tarvoaudio>()) {
    m_ui->setupUi(this);
    setFixedSize(size());
    LoadTimingChart(*m_ui->chart, parser, presentation::TimingSeries::Audio, drawing);
}

Tarvoaudio::~Tarvoaudio() = default;

CTchartvideo* Tarvoaudio::chart() const {
    return m_ui->chart;
}
