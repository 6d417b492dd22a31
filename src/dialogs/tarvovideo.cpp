/*
 * The constructor builds the form, freezes the dialog at the form's size and fills the video chart
 * from the parser, which it does not keep.
 */
#include "dialogs/tarvovideo.h"

#include "ui_tarvovideo.h"

Tarvovideo::Tarvovideo(const engine::FlvParser& parser, QWidget* parent,
                       CTchartvideo::Drawing drawing)
    : QDialog(parent), m_ui(std::make_unique<Ui::Tarvovideo>()) {
    m_ui->setupUi(this);
    setFixedSize(size());
    LoadTimingChart(*m_ui->chart, parser, presentation::TimingSeries::Video, drawing);
}

Tarvovideo::~Tarvovideo() = default;

CTchartvideo* Tarvovideo::chart() const {
    return m_ui->chart;
}
