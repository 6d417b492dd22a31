#pragma once
// The controls of the main window, bound from whichever layout the running language loads. Both
// layouts hold every control but the banner (Chinese only) and the language label and list
// (English only), which stay null where the layout has none.

namespace hexview {
class HexView;
}  // namespace hexview
class PathEdit;
class PropertyGrid;
class QAbstractScrollArea;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

struct MainControls {
    QPushButton* exitButton = nullptr;
    QLabel* pathLabel = nullptr;
    QPushButton* startButton = nullptr;
    PathEdit* pathEdit = nullptr;
    PropertyGrid* propertyGrid = nullptr;
    QGroupBox* basicInfoGroup = nullptr;
    QGroupBox* outputGroup = nullptr;
    QCheckBox* videoOutCheck = nullptr;
    QCheckBox* audioOutCheck = nullptr;
    QTableView* tagList = nullptr;
    QGroupBox* tagListGroup = nullptr;
    QCheckBox* limitCheck = nullptr;
    QPushButton* aboutButton = nullptr;
    QLabel* banner = nullptr;
    QPushButton* rtmpStartButton = nullptr;
    QPushButton* rtmpStopButton = nullptr;
    QPushButton* hexToggleButton = nullptr;
    QFrame* separator = nullptr;
    hexview::HexView* hexView = nullptr;
    QPushButton* videoAnalysisButton = nullptr;
    QPushButton* audioAnalysisButton = nullptr;
    QLabel* sizeLabel = nullptr;
    QLabel* sizeCaption = nullptr;
    QPushButton* showAllButton = nullptr;
    QLabel* languageLabel = nullptr;
    QComboBox* languageList = nullptr;
    QProgressBar* hexLoadProgress = nullptr;   // progress of the hex loader
    QProgressBar* analysisProgress = nullptr;  // progress of a running analysis
};

// Copies the control pointers of a layout set up by uic.
template <class Ui>
MainControls BindControls(Ui& ui) {
    MainControls c;
    c.exitButton = ui.exitButton;
    c.pathLabel = ui.pathLabel;
    c.startButton = ui.startButton;
    c.pathEdit = ui.pathEdit;
    c.propertyGrid = ui.propertyGrid;
    c.basicInfoGroup = ui.basicInfoGroup;
    c.outputGroup = ui.outputGroup;
    c.videoOutCheck = ui.videoOutCheck;
    c.audioOutCheck = ui.audioOutCheck;
    c.tagList = ui.tagList;
    c.tagListGroup = ui.tagListGroup;
    c.limitCheck = ui.limitCheck;
    c.aboutButton = ui.aboutButton;
    if constexpr (requires { ui.banner; }) c.banner = ui.banner;
    c.rtmpStartButton = ui.rtmpStartButton;
    c.rtmpStopButton = ui.rtmpStopButton;
    c.hexToggleButton = ui.hexToggleButton;
    c.separator = ui.separator;
    c.hexView = ui.hexView;
    c.videoAnalysisButton = ui.videoAnalysisButton;
    c.audioAnalysisButton = ui.audioAnalysisButton;
    c.sizeLabel = ui.sizeLabel;
    c.sizeCaption = ui.sizeCaption;
    c.showAllButton = ui.showAllButton;
    if constexpr (requires { ui.languageLabel; }) c.languageLabel = ui.languageLabel;
    if constexpr (requires { ui.languageList; }) c.languageList = ui.languageList;
    c.hexLoadProgress = ui.hexLoadProgress;
    c.analysisProgress = ui.analysisProgress;
    return c;
}
