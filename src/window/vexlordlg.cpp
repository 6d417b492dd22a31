#include "window/vexlordlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#include "app/data_folder.h"
#include "dialogs/aboutdlg.h"
#include "dialogs/checkdlg.h"
#include "dialogs/tarvoaudio.h"
#include "dialogs/tarvovideo.h"
#include "hexview/hex_view.h"
#include "presentation/chart/timeline_chart.h"
#include "presentation/hex/hex_store.h"
#include "presentation/texts/check_rows.h"
#include "presentation/texts/dissect_texts.h"
#include "presentation/texts/grid_items.h"
#include "repair/repair_texts.h"
#include "ui_vexlordlg_en.h"
#include "ui_vexlordlg_zh.h"
#include "window/models/tag_list_model.h"
#include "window/qt_text.h"
#include "window/widgets/elided_tip_delegate.h"
#include "window/widgets/path_edit.h"

namespace {

// The path box's browse filter: FLV files first, no default extension.
constexpr char kBrowseFilter[] = "FLV Files (*.flv);;All Files (*)";
// The widths of the tag list's columns, in pixels.
constexpr int kColumnWidths[presentation::kColumnCount] = {50, 75, 75, 75, 75, 150};
// While an analysis runs, the window is repainted at most this often.
constexpr int kProgressIntervalMs = 50;
// ... and the clock is read once every this many rows: reading it for each row cost more than a
// row's own work on a long walk, and beyond this its cost is nothing. A walk of large tags from
// a slow disk still gets this many rows within the interval or not far past it.
constexpr std::uint32_t kRowsPerClockRead = 1024;

// Makes a window transient for `over`'s when it is shown: the show event comes after Qt has
// set the window's own parent as the transient one (exec() and the modality do so) and before
// the window system shows it.
class TransientOver : public QObject {
public:
    explicit TransientOver(QWidget* over) : m_over(over) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget && m_over && m_over->windowHandle() &&
            widget->windowHandle()) {
            widget->windowHandle()->setTransientParent(m_over->windowHandle());
        }
        return false;
    }

private:
    QPointer<QWidget> m_over;
};

CVexlorDlg::MessageHook& MessageHookSlot() {
    static CVexlorDlg::MessageHook hook;
    return hook;
}

}  // namespace

// The pictures are compiled into a static library; the linker keeps them only when called for.
// Outside any namespace, as the resource's initialiser is declared there.
static void InitResources() {
    Q_INIT_RESOURCE(pictures);
}

void CVexlorDlg::setMessageHook(MessageHook hook) {
    MessageHookSlot() = std::move(hook);
}

CVexlorDlg::CVexlorDlg(const std::string& programFolder, QWidget* parent)
    : QDialog(parent),
      m_dataFolder(
          app::dataFolderFor(programFolder, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))) {
    InitResources();
    m_icon = QIcon(QStringLiteral(":/pictures/vexlor.png"));
}

CVexlorDlg::~CVexlorDlg() {
    // No thread may post to a window that is going: the capture's watcher and the loader are
    // stopped and joined first.
    m_capturePanel.close();
    m_session.StopLoader();
    m_hexPanel.waitForInspections();
    if (m_controls.tagList) m_controls.tagList->setModel(nullptr);
}

void CVexlorDlg::showMessage(const QString& text) {
    if (const MessageHook& hook = MessageHookSlot()) {
        hook(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
    // A box of one OK button: its title bar has only the close button.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
    // A window manager keeps a dialog above the window it is transient for: over an open
    // findings dialog of a follow, which is the window's too, the box stands above that one.
    CCheckDlg* findings = m_follow.findings();
    TransientOver over(findings && findings->isVisible() ? findings : nullptr);
    box.installEventFilter(&over);
    if (!m_busy.busy()) {
        box.exec();
        return;
    }
    // Qt drops a close of a window that a modal box blocks; the busy window keeps the input
    // away from the window instead and takes note of the close. A window manager gives a new
    // window that is not modal no focus of its own (openbox keeps it on the main window), so
    // the box asks for it: Return, Escape and Space then close it as they close a modal one.
    box.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.show();
    box.raise();
    box.activateWindow();
    loop.exec();
}

void CVexlorDlg::OnInitDialog() {
    if (m_initialised) return;
    m_initialised = true;

    // The layout of the running language, its controls and their stored settings.
    SetUpLayout();
    ConnectCommands();

    // The About entry of the window's menu; a language without that string has none.
    const QString aboutText = FromUtf8(engine::ResourceString(engine::ids::kAboutMenu));
    if (!aboutText.isEmpty()) {
        m_aboutAction = new QAction(aboutText, this);
        connect(m_aboutAction, &QAction::triggered, this, &CVexlorDlg::OnAbout);
    }

    m_checkAction = new QAction(FromUtf8(presentation::CheckMenuText()), this);
    m_checkAction->setEnabled(false);
    connect(m_checkAction, &QAction::triggered, this, &CVexlorDlg::OnCheck);
    m_repairAction = new QAction(FromUtf8(repair::RepairMenuText()), this);
    m_repairAction->setEnabled(false);
    connect(m_repairAction, &QAction::triggered, this, &CVexlorDlg::OnRepair);
    m_repair.setProgressBar(m_controls.analysisProgress);
    connect(&m_repair, &RepairAction::message, this, &CVexlorDlg::showMessage);
    connect(&m_repair, &RepairAction::rowActivated, this, &CVexlorDlg::SelectRow);
    m_detailsAction = new QAction(FromUtf8(presentation::DetailsMenuText()), this);
    m_detailsAction->setEnabled(false);
    connect(m_detailsAction, &QAction::triggered, this, &CVexlorDlg::OnDetails);
    m_timelineAction = new QAction(FromUtf8(presentation::TimelineMenuText()), this);
    m_timelineAction->setEnabled(false);
    connect(m_timelineAction, &QAction::triggered, this, &CVexlorDlg::OnTimeline);
    m_follow.setUp();
    connect(&m_follow, &FollowFeature::lastWalkBegins, this, &CVexlorDlg::BeginAnalysisFeedback);
    connect(&m_follow, &FollowFeature::lastWalkEnded, this,
            [this](bool& closeAsked) { closeAsked = EndAnalysisFeedback(); });
    connect(&m_follow, &FollowFeature::ended, &m_hexPanel, &HexPanel::showLoad);
    connect(&m_follow, &FollowFeature::rowActivated, this, &CVexlorDlg::SelectRow);

    // The grid took its settings from the layout and stays empty until the first Start.
    SetUpTagList();
    m_follow.setControls({m_controls.tagList, m_tagListModel.get(), m_controls.propertyGrid});

    // The list starts limited: a first look at a large file should not wait for every row.
    m_controls.limitCheck->setChecked(true);
    m_controls.pathEdit->enableFileBrowse(QString::fromLatin1(kBrowseFilter));
    setWindowIcon(m_icon);
    // The About box shows the program's icon too.
    QApplication::setWindowIcon(m_icon);
    // The window's two sizes, with the hex panel and without it; it opens without.
    TakeWindowRects();
    // The hex view's fixed-pitch font at the size of the dialog's, so a line of 16 fits.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(font().pointSize());
    m_controls.hexView->setFont(fixed);
    QPalette palette = m_controls.hexView->palette();
    palette.setColor(QPalette::Text, Qt::black);
    m_controls.hexView->setPalette(palette);
}

void CVexlorDlg::SetUpLayout() {
    m_layoutLanguage = engine::CurrentUiLanguage();
    if (m_layoutLanguage == engine::UiLanguage::Chinese) {
        m_chineseLayout = std::make_unique<Ui::VexlorDlgChinese>();
        m_chineseLayout->setupUi(this);
        m_controls = BindControls(*m_chineseLayout);
        setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    } else {
        m_englishLayout = std::make_unique<Ui::VexlorDlgEnglish>();
        m_englishLayout->setupUi(this);
        m_controls = BindControls(*m_englishLayout);
    }
    // A file dropped anywhere on the window is the window's, the path box included.
    m_controls.pathEdit->setAcceptDrops(false);
    // Group boxes only frame the controls inside them; kept below them so that clicks reach
    // the controls.
    for (QGroupBox* group :
         {m_controls.basicInfoGroup, m_controls.outputGroup, m_controls.tagListGroup}) {
        group->lower();
    }
    // The Chinese banner overlaps the top of the path box; it is a picture only, so clicks on
    // it reach the controls beneath.
    if (m_controls.banner) m_controls.banner->setAttribute(Qt::WA_TransparentForMouseEvents);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void CVexlorDlg::OnRepair() {
    if (m_session.filePath().empty() || m_analysing) return;
    const QString chosen = m_repair.askPath();
    if (chosen.isEmpty()) return;
    BeginAnalysisFeedback();
    const repair::RepairResult result = m_repair.run(chosen);
    const bool closeAsked = EndAnalysisFeedback();
    m_repair.showOutcome(result, static_cast<std::size_t>(m_tagListModel->rowCount()));
    if (closeAsked) close();
}

void CVexlorDlg::BeginAnalysisFeedback() {
    m_analysing = true;
    m_progressFileSize = -1;
    m_controls.startButton->setEnabled(false);
    if (QAction* browse = m_controls.pathEdit->browseAction()) browse->setEnabled(false);
    m_controls.analysisProgress->setValue(0);
    m_controls.analysisProgress->show();
    m_busy.begin();
    m_progressClock.start();
    m_rowsSinceClockRead = 0;
}

void CVexlorDlg::OnRowAdded(std::int32_t row) {
    m_tagListModel->rowAdded(row);
    // A follow step shows its rows when it has walked them.
    if (!m_analysing || ++m_rowsSinceClockRead < kRowsPerClockRead) return;
    m_rowsSinceClockRead = 0;
    if (m_progressClock.elapsed() >= kProgressIntervalMs) ShowAnalysisProgress();
}

void CVexlorDlg::ShowAnalysisProgress() {
    if (m_progressFileSize < 0) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(m_session.filePath(), error);
        m_progressFileSize = error ? 0 : static_cast<std::int64_t>(size);
    }
    const engine::SegmentList& segments = m_session.parser().segments();
    const std::int64_t walked = segments.empty() ? 0 : segments.back().endPos + 1;
    if (m_progressFileSize > 0) {
        const int maximum = m_controls.analysisProgress->maximum();
        m_controls.analysisProgress->setValue(static_cast<int>(
            std::min<std::int64_t>(walked, m_progressFileSize) * maximum / m_progressFileSize));
    }
    m_controls.analysisProgress->show();
    // Paints the window and the rows so far; clicks and keys wait until the analysis has ended.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_progressClock.restart();
}

bool CVexlorDlg::EndAnalysisFeedback() {
    m_tagListModel->flush();
    m_controls.analysisProgress->hide();
    m_controls.startButton->setEnabled(true);
    if (QAction* browse = m_controls.pathEdit->browseAction()) browse->setEnabled(true);
    m_analysing = false;
    return m_busy.end();
}

void CVexlorDlg::OnHexViewToggle() {
    m_hexPanel.toggle();
}

void CVexlorDlg::OnShowAll() {
    m_hexPanel.showAll();
}

void CVexlorDlg::OnCopyRefused(quint64 characters) {
    m_hexPanel.copyRefused(characters);
}

void CVexlorDlg::OnHexFileChanged() {
    m_hexPanel.fileChanged();
}

void CVexlorDlg::OnTagListClick(const QModelIndex& index) {
    if (index.isValid()) m_hexPanel.inspectRow(index.row());
}

void CVexlorDlg::OnLoaderMessage(std::string_view text) {
    m_hexPanel.loaderMessage(text);
}

void CVexlorDlg::ShowHexLoad() {
    m_hexPanel.showLoad();
}

void CVexlorDlg::OnRtmpStart() {
    m_capturePanel.start();
}

void CVexlorDlg::OnRtmpStop() {
    m_capturePanel.stop();
}

void CVexlorDlg::OnNotify() {
    m_capturePanel.notify();
}

void CVexlorDlg::ConnectCommands() {
    const MainControls& c = m_controls;
    connect(c.startButton, &QPushButton::clicked, this, &CVexlorDlg::OnStart);
    connect(c.aboutButton, &QPushButton::clicked, this, &CVexlorDlg::OnAbout);
    connect(c.exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(c.hexToggleButton, &QPushButton::clicked, this, &CVexlorDlg::OnHexViewToggle);
    connect(c.showAllButton, &QPushButton::clicked, this, &CVexlorDlg::OnShowAll);
    connect(c.hexView, &hexview::HexView::copyRefused, this, &CVexlorDlg::OnCopyRefused);
    connect(c.hexView, &hexview::HexView::fileChanged, this, &CVexlorDlg::OnHexFileChanged);
    connect(c.tagList, &QAbstractItemView::clicked, this, &CVexlorDlg::OnTagListClick);
    connect(c.videoAnalysisButton, &QPushButton::clicked, this, &CVexlorDlg::OnVideoAnalysis);
    connect(c.audioAnalysisButton, &QPushButton::clicked, this, &CVexlorDlg::OnAudioAnalysis);
    m_hexPanel.setControls({c.hexView, c.hexLoadProgress, c.hexToggleButton, c.separator});
    connect(&m_hexPanel, &HexPanel::message, this, &CVexlorDlg::showMessage);
    connect(c.rtmpStartButton, &QPushButton::clicked, this, &CVexlorDlg::OnRtmpStart);
    connect(c.rtmpStopButton, &QPushButton::clicked, this, &CVexlorDlg::OnRtmpStop);
    m_capturePanel.setControls(
        {c.pathEdit, c.rtmpStartButton, c.rtmpStopButton, c.sizeLabel, c.sizeCaption});
    connect(&m_capturePanel, &CapturePanel::message, this, &CVexlorDlg::showMessage);
    // The follow of a capture's file ends with the capture.
    connect(&m_capturePanel, &CapturePanel::stepApplied, this, [this] {
        m_follow.captureStepApplied(m_capturePanel.controller().state() ==
                                    capture::CaptureState::Capturing);
    });
    // Shift+F10 opens the context menu as the Menu key does, at the control that has the focus.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        const QWidget* at = focusWidget() ? focusWidget() : this;
        ShowContextMenu(at->mapToGlobal(at->rect().center()));
    });
    ConnectNotifications();
}

void CVexlorDlg::ConnectNotifications() {
    // The notifications a child control sends: its use (a press comes before the click's own
    // handler), an edit of the path box, and the focus moving between controls.
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        connect(button, &QAbstractButton::pressed, this, &CVexlorDlg::OnNotify);
    }
    connect(m_controls.pathEdit, &QLineEdit::textChanged, this, &CVexlorDlg::OnNotify);
    connect(m_controls.tagList, &QAbstractItemView::pressed, this, &CVexlorDlg::OnNotify);
    connect(m_controls.propertyGrid->view(), &QAbstractItemView::pressed, this,
            &CVexlorDlg::OnNotify);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && isAncestorOf(now)) OnNotify();
    });
}

void CVexlorDlg::done(int result) {
    // Exit, Escape and the close box (through reject) all end here: a running capture ends with
    // the window. A follow stops here too; its files close with the session.
    m_follow.stop();
    CloseFollowFindings();
    m_capturePanel.close();
    QDialog::done(result);
}

void CVexlorDlg::SetUpTagList() {
    QTableView* list = m_controls.tagList;
    m_tagListModel = std::make_unique<TagListModel>(m_session.rows());
    list->setModel(m_tagListModel.get());
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setShowGrid(true);
    list->setSortingEnabled(false);
    list->setWordWrap(false);
    // A text wider than its column is cut with "…" and has its whole text as tooltip.
    list->setItemDelegate(new ElidedTipDelegate(list));

    // The selection looks the same with and without the focus.
    QPalette palette = list->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    }
    list->setPalette(palette);

    QHeaderView* header = list->horizontalHeader();
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setStretchLastSection(false);
    for (int column = 0; column < presentation::kColumnCount; ++column) {
        header->resizeSection(column, kColumnWidths[column]);
    }

    // Uniform rows of a fixed height keep a list of a million rows cheap.
    QHeaderView* rows = list->verticalHeader();
    rows->setVisible(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(list->fontMetrics().height() + 2);
}

void CVexlorDlg::TakeWindowRects() {
    m_hexPanel.takeWindowRects();
}

void CVexlorDlg::contextMenuEvent(QContextMenuEvent* event) {
    ShowContextMenu(event->globalPos());
}

void CVexlorDlg::ShowContextMenu(QPoint globalPos) {
    QMenu menu(this);
    // The details are of the selected row, once an analysis has listed it.
    m_detailsAction->setEnabled(!m_analysing && m_session.rows().rowCount() > 0 &&
                                m_controls.tagList->currentIndex().isValid());
    menu.addAction(m_detailsAction);
    menu.addAction(m_checkAction);
    menu.addAction(m_timelineAction);
    menu.addAction(m_follow.action());
    menu.addAction(m_repairAction);
    if (m_aboutAction) {
        menu.addSeparator();
        menu.addAction(m_aboutAction);
    }
    menu.exec(globalPos);
}

void CVexlorDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() && !m_analysing) event->acceptProposedAction();
}

void CVexlorDlg::dropEvent(QDropEvent* event) {
    if (m_analysing) return;
    OnDropFiles(event->mimeData()->urls());
    event->acceptProposedAction();
}

void CVexlorDlg::OnDropFiles(const QList<QUrl>& urls) {
    const MainControls& c = m_controls;
    if (!c.pathEdit->isEnabled()) {
        showMessage(FromUtf8(m_capturePanel.controller().RunningMessage()));
        return;
    }
    // The first local file; anything else that came with it is ignored.
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        c.pathEdit->setText(url.toLocalFile());
        break;
    }
    c.sizeLabel->hide();
    c.sizeCaption->hide();
}

void CVexlorDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

void CVexlorDlg::OnCheck() {
    m_follow.showCheck();
}

CCheckDlg* CVexlorDlg::followFindings() const {
    return m_follow.findings();
}

void CVexlorDlg::CloseFollowFindings() {
    m_follow.closeFindings();
}

void CVexlorDlg::SelectRow(int row) {
    // With "Limit 5000 items" a finding may name a tag beyond the rows the list kept.
    if (row < 0 || row >= m_tagListModel->rowCount()) return;
    const QModelIndex index = m_tagListModel->index(row, 0);
    m_controls.tagList->selectRow(row);
    m_controls.tagList->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void CVexlorDlg::OnVideoAnalysis() {
    Tarvovideo chart(m_session.parser(), this);
    chart.exec();
}

void CVexlorDlg::OnAudioAnalysis() {
    Tarvoaudio chart(m_session.parser(), this);
    chart.exec();
}
