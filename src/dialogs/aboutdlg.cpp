#include "dialogs/aboutdlg.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <string_view>

#include "engine/resource_strings.h"
#include "presentation/texts/about_texts.h"
#include "ui_aboutdlg_en.h"
#include "ui_aboutdlg_zh.h"

namespace {

// The program icon is drawn at the size of a dialog icon.
constexpr int kIconPixels = 32;

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    if (engine::CurrentUiLanguage() == engine::UiLanguage::Chinese) {
        setUpLayout<Ui::CAboutDlgChinese>();
    } else {
        setUpLayout<Ui::CAboutDlgEnglish>();
    }
    // Freezes the size the form has set, before the texts go in, so a longer text cannot make the
    // dialog grow.
    setFixedSize(size());

    const presentation::AboutTexts& texts = presentation::AboutTextsOf(engine::CurrentUiLanguage());
    setWindowTitle(Text(texts.caption));
    m_icon->setPixmap(QApplication::windowIcon().pixmap(kIconPixels, kIconPixels));
    m_nameVersion->setText(Text(texts.nameAndVersion));
    m_author->setText(Text(texts.author));
    m_maker->setText(Text(texts.maker));
    m_usage->setText(QString::fromStdString(presentation::UsageText(texts, "\n")));
    m_rights->setText(Text(texts.rights));
    m_close->setText(Text(texts.closeButton));
}

// Instantiated once per form, so both forms must use the same widget names. A widget missing from
// either one stops the build.
template <typename Layout>
void CAboutDlg::setUpLayout() {
    // The form only places the widgets; they live on as children of the dialog.
    Layout layout;
    layout.setupUi(this);
    m_icon = layout.iconLabel;
    m_nameVersion = layout.nameVersionLabel;
    m_author = layout.authorLabel;
    m_maker = layout.makerLabel;
    m_usage = layout.usageLabel;
    m_rights = layout.rightsLabel;
    m_close = layout.closeButton;
}
