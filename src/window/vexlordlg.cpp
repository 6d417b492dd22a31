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
#include "presentation/check_rows.h"
#include "presentation/grid_items.h"
#include "presentation/hex_store.h"
#include "ui_vexlordlg_en.h"
#include "ui_vexlordlg_zh.h"
#include "window/path_edit.h"
#include "window/tag_list_model.h"

namespace {

// The path box's browse filter: FLV files first, no default extension.
constexpr char kBrowseFilter[] = "FLV Files (*.flv);;All Files (*)";
// The two texts of the hex panel's toggle button, the same in both languages.
constexpr char kHexViewShow[] = "Hex view>>";
constexpr char kHexViewHide[] = "Hex view<<";

// The widths of the tag list's columns, in pixels.
constexpr int kColumnWidths[presentation::kColumnCount] = {50, 75, 75, 75, 75, 150};

// How often the hex loader's progress is shown while it reads.
constexpr int kLoaderProgressIntervalMs = 100;

// While an analysis runs, the window is repainted at most this often.
constexpr int kProgressIntervalMs = 50;

CVexlorDlg::MessageHook& MessageHookSlot() {
    static CVexlorDlg::MessageHook hook;
    return hook;
}

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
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
          app::dataFolderFor(programFolder, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))),
      m_capture(m_dataFolder, CaptureCallbacks()) {
    InitResources();
    m_icon = QIcon(QStringLiteral(":/pictures/vexlor.png"));
}

capture::CaptureController::Callbacks CVexlorDlg::CaptureCallbacks() {
    // Both arrive on the watcher's thread and are handed to this one.
    return {[this](std::uint64_t id, std::string text) {
                m_handOver.post([this, id, size = QString::fromStdString(text)] {
                    WatchCaptureFile(id, size);
                });
            },
            [this](std::uint64_t id) {
                m_handOver.post([this, id] { ApplyCaptureStep(m_capture.ToolEnded(id)); });
            }};
}

CVexlorDlg::~CVexlorDlg() {
    // No thread may post to a window that is going: the capture's watcher and the loader are
    // stopped and joined first.
    m_capture.Close();
    m_session.StopLoader();
    m_inspections.waitForNone();
    if (m_controls.tagList) m_controls.tagList->setModel(nullptr);
}

int CVexlorDlg::exec() {
    OnInitDialog();
    return QDialog::exec();
}

void CVexlorDlg::showMessage(const QString& text) {
    if (const MessageHook& hook = MessageHookSlot()) {
        hook(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
    box.exec();
}

void CVexlorDlg::OnInitDialog() {
    if (m_initialised) return;
    m_initialised = true;

    // 1. The layout of the running language, its controls and their stored settings.
    SetUpLayout();
    ConnectCommands();

    // 2. The entry of string 101 in the window's menu.
    const QString aboutText = FromUtf8(engine::ResourceString(engine::ids::kAboutMenu));
    if (!aboutText.isEmpty()) {
        m_aboutAction = new QAction(aboutText, this);
        connect(m_aboutAction, &QAction::triggered, this, &CVexlorDlg::OnAbout);
    }

    m_checkAction = new QAction(FromUtf8(presentation::kCheckMenuText), this);
    m_checkAction->setEnabled(false);
    connect(m_checkAction, &QAction::triggered, this, &CVexlorDlg::OnCheck);

    // 3. and 4. The tag list; the grid took its settings from the layout and stays empty.
    SetUpTagList();

    // 5. No rows: the session has none before its first Start.
    // 6.
    m_controls.limitCheck->setChecked(true);
    // 7.
    m_controls.pathEdit->enableFileBrowse(QString::fromLatin1(kBrowseFilter));
    // 8.
    setWindowIcon(m_icon);
    // The About box shows the program's icon too.
    QApplication::setWindowIcon(m_icon);
    // 9.
    TakeWindowRects();
    // 10. The hex view's fixed-pitch font at the size of the dialog's, so a line of 16 fits.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(font().pointSize());
    m_controls.hexView->setFont(fixed);
    QPalette palette = m_controls.hexView->palette();
    palette.setColor(QPalette::Text, Qt::black);
    m_controls.hexView->setPalette(palette);

    m_loaderTimer = new QTimer(this);
    m_loaderTimer->setInterval(kLoaderProgressIntervalMs);
    connect(m_loaderTimer, &QTimer::timeout, this, &CVexlorDlg::ShowLoaderProgress);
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
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void CVexlorDlg::ConnectCommands() {
    const MainControls& c = m_controls;
    connect(c.startButton, &QPushButton::clicked, this, &CVexlorDlg::OnStart);
    connect(c.aboutButton, &QPushButton::clicked, this, &CVexlorDlg::OnAbout);
    connect(c.exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(c.hexToggleButton, &QPushButton::clicked, this, &CVexlorDlg::OnHexViewToggle);
    connect(c.showAllButton, &QPushButton::clicked, this, &CVexlorDlg::OnShowAll);
    connect(c.tagList, &QAbstractItemView::clicked, this, &CVexlorDlg::OnTagListClick);
    connect(c.videoAnalysisButton, &QPushButton::clicked, this, &CVexlorDlg::OnVideoAnalysis);
    connect(c.audioAnalysisButton, &QPushButton::clicked, this, &CVexlorDlg::OnAudioAnalysis);
    connect(c.rtmpStartButton, &QPushButton::clicked, this, &CVexlorDlg::OnRtmpStart);
    connect(c.rtmpStopButton, &QPushButton::clicked, this, &CVexlorDlg::OnRtmpStop);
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

void CVexlorDlg::OnNotify() {
    if (!capture::CaptureController::HidesSizeLabels(
            QFile::encodeName(m_controls.pathEdit->text()).toStdString())) {
        return;
    }
    m_controls.sizeLabel->hide();
    m_controls.sizeCaption->hide();
}

void CVexlorDlg::OnRtmpStart() {
    ApplyCaptureStep(m_capture.Start(QFile::encodeName(m_controls.pathEdit->text()).toStdString()));
}

void CVexlorDlg::OnRtmpStop() {
    ApplyCaptureStep(m_capture.Stop());
}

void CVexlorDlg::ApplyCaptureStep(const capture::CaptureStep& step) {
    const MainControls& c = m_controls;
    if (step.controls) {
        const capture::CaptureControls& controls = *step.controls;
        c.pathEdit->setEnabled(controls.pathBoxEnabled);
        c.rtmpStartButton->setVisible(controls.startShown);
        c.rtmpStopButton->setVisible(controls.stopShown);
        if (controls.sizeLabelsShown) {
            c.sizeLabel->setVisible(*controls.sizeLabelsShown);
            c.sizeCaption->setVisible(*controls.sizeLabelsShown);
        }
        if (controls.sizeText) c.sizeLabel->setText(QString::fromStdString(*controls.sizeText));
    }
    if (step.captureFilePath) m_session.setCaptureFilePath(*step.captureFilePath);
    if (!step.message.empty()) showMessage(FromUtf8(step.message));
}

void CVexlorDlg::WatchCaptureFile(std::uint64_t captureId, const QString& sizeText) {
    if (m_capture.IsCurrentCapture(captureId)) m_controls.sizeLabel->setText(sizeText);
}

void CVexlorDlg::done(int result) {
    // Exit, Escape and the close box (through reject) all end here: a running capture ends with
    // the window.
    m_capture.Close();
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
    if (!m_fullRect.isNull()) return;
    // The client area: on X11 the frame belongs to the window manager and does not exist before
    // the window is shown. The compact window ends with the separator.
    m_fullRect = QRect(pos(), size());
    m_compactRect = m_fullRect;
    m_compactRect.setRight(m_fullRect.left() + m_controls.separator->geometry().right());
    setFixedSize(m_compactRect.size());
}

void CVexlorDlg::contextMenuEvent(QContextMenuEvent* event) {
    ShowContextMenu(event->globalPos());
}

void CVexlorDlg::ShowContextMenu(QPoint globalPos) {
    QMenu menu(this);
    menu.addAction(m_checkAction);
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
        showMessage(FromUtf8(capture::kCaptureRunningMessage));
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

void CVexlorDlg::StartWith(const QString& path) {
    m_controls.pathEdit->setText(path);
    OnStart();
}

void CVexlorDlg::OnStart() {
    if (m_analysing) return;
    const MainControls& c = m_controls;
    ++m_startNumber;

    ResetViews();
    presentation::StartOptions options;
    options.pathText = QFile::encodeName(c.pathEdit->text()).toStdString();
    options.outputVideo = c.videoOutCheck->isChecked();
    options.outputAudio = c.audioOutCheck->isChecked();
    options.limitItems = c.limitCheck->isChecked();
    options.hexLoading = presentation::HexLoading::Background;
    options.check = true;

    BeginAnalysisFeedback();
    const presentation::StartOutcome outcome = m_session.Start(options);
    EndAnalysisFeedback();
    m_checkAction->setEnabled(m_session.check() != nullptr);
    if (outcome == presentation::StartOutcome::EmptyFile) return;

    FillMetaData();
    FillStatistics();
    c.audioAnalysisButton->show();
    c.videoAnalysisButton->show();
    c.showAllButton->show();
    if (m_session.loaderRunning()) {
        ShowLoaderProgress();
        m_loaderTimer->start();
    }
    c.hexView->viewport()->update();
    ShowInfoGroups();
}

void CVexlorDlg::ShowLoaderProgress() {
    QProgressBar* progress = m_controls.hexLoadProgress;
    const std::optional<std::uint64_t> lastByte = m_session.lastByte();
    if (!m_session.loaderRunning() || !lastByte) {
        m_loaderTimer->stop();
        progress->hide();
        return;
    }
    const std::uint64_t loaded = std::min(m_session.hexStore().bytesLoaded(), *lastByte + 1);
    progress->setValue(static_cast<int>(loaded * progress->maximum() / (*lastByte + 1)));
    progress->show();
}

void CVexlorDlg::OnShowAll() {
    m_controls.hexView->showAllLines(m_session.hexStore().snapshot());
}

void CVexlorDlg::OnTagListClick(const QModelIndex& index) {
    if (!index.isValid()) return;
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    m_session.RowSegment(index.row(), begin, end);
    // Each click has its own thread; a later click does not wait for an earlier one.
    m_inspections.begin();
    std::thread([this, begin, end, number = m_startNumber] {
        ShowTagHex(begin, end, number);
        m_inspections.end();
    }).detach();
}

void CVexlorDlg::ShowTagHex(std::uint64_t begin, std::uint64_t end, std::uint64_t startNumber) {
    // The snapshot holds the bytes loaded so far; the tag shows once its last byte is among them.
    presentation::HexBytes bytes = m_session.hexStore().snapshot();
    if (bytes.end() > end) {
        m_handOver.post([this, bytes = std::move(bytes), begin, end, startNumber] {
            if (startNumber == m_startNumber) FormatTagHex(bytes, begin, end);
        });
    } else {
        m_handOver.post([this, startNumber] {
            if (startNumber == m_startNumber) {
                showMessage(FromUtf8(presentation::kFileLoadingMessage));
            }
        });
    }
}

void CVexlorDlg::FormatTagHex(const presentation::HexBytes& bytes, std::uint64_t begin,
                              std::uint64_t end) {
    m_controls.hexView->showSegment(bytes, begin, end);
}

void InspectionCount::begin() {
    std::lock_guard guard(m_lock);
    ++m_running;
}

void InspectionCount::end() {
    std::lock_guard guard(m_lock);
    if (--m_running == 0) m_none.notify_all();
}

void InspectionCount::waitForNone() {
    std::unique_lock guard(m_lock);
    m_none.wait(guard, [this] { return m_running == 0; });
}

void CVexlorDlg::ResetViews() {
    m_controls.propertyGrid->removeAll();
    m_metaGroup = PropertyGrid::createGroup(FromUtf8(presentation::kMetaDataGroup));
    m_statsGroup = PropertyGrid::createGroup(FromUtf8(presentation::kStatisticsGroup));
    m_tagListModel->clear();
}

void CVexlorDlg::AddInfoItem(const QString& group, const QString& name, const QString& value,
                             const QString& description) {
    QStandardItem* target = nullptr;
    if (group == FromUtf8(presentation::kMetaDataGroup)) target = m_metaGroup.get();
    if (group == FromUtf8(presentation::kStatisticsGroup)) target = m_statsGroup.get();
    if (target) PropertyGrid::addItem(*target, name, value, description);
}

void CVexlorDlg::AddInfoItems(const std::vector<presentation::GridItem>& items) {
    for (const presentation::GridItem& item : items) {
        AddInfoItem(FromUtf8(item.group), FromUtf8(item.name), FromUtf8(item.value),
                    FromUtf8(item.description));
    }
}

void CVexlorDlg::FillMetaData() {
    AddInfoItems(m_session.metaDataItems());
}

void CVexlorDlg::FillStatistics() {
    AddInfoItems(m_session.statisticsItems());
}

void CVexlorDlg::ShowInfoGroups() {
    if (m_metaGroup) m_controls.propertyGrid->addGroup(std::move(m_metaGroup));
    if (m_statsGroup) m_controls.propertyGrid->addGroup(std::move(m_statsGroup));
}

void CVexlorDlg::BeginAnalysisFeedback() {
    m_analysing = true;
    m_progressFileSize = -1;
    m_controls.startButton->setEnabled(false);
    if (QAction* browse = m_controls.pathEdit->browseAction()) browse->setEnabled(false);
    m_controls.analysisProgress->setValue(0);
    m_controls.analysisProgress->show();
    m_progressClock.start();
}

void CVexlorDlg::OnRowAdded(std::int32_t row) {
    m_tagListModel->rowAdded(row);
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
    // Paints the window and the rows so far; clicks and keys wait until the analysis has ended.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_progressClock.restart();
}

void CVexlorDlg::EndAnalysisFeedback() {
    m_tagListModel->flush();
    m_controls.analysisProgress->hide();
    m_controls.startButton->setEnabled(true);
    if (QAction* browse = m_controls.pathEdit->browseAction()) browse->setEnabled(true);
    m_analysing = false;
}

void CVexlorDlg::OnMessage(std::string_view text) {
    showMessage(FromUtf8(text));
}

void CVexlorDlg::OnLoaderMessage(std::string_view text) {
    // On the loader's thread: the box is shown by the user-interface thread.
    m_handOver.post([this, message = FromUtf8(text)] { showMessage(message); });
}

void CVexlorDlg::OnHexViewToggle() {
    QPushButton* toggle = m_controls.hexToggleButton;
    // Resizing keeps the window's top-left corner where it is.
    if (toggle->text() == QLatin1String(kHexViewHide)) {
        toggle->setText(QString::fromLatin1(kHexViewShow));
        setFixedSize(m_compactRect.size());
    } else {
        toggle->setText(QString::fromLatin1(kHexViewHide));
        setFixedSize(m_fullRect.size());
    }
}

void CVexlorDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

void CVexlorDlg::OnCheck() {
    const engine::StreamCheck* check = m_session.check();
    if (!check) return;
    CCheckDlg findings(check->findings(), check->errorCount(), check->warningCount(), this);
    connect(&findings, &CCheckDlg::rowActivated, this, &CVexlorDlg::SelectRow);
    findings.exec();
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
