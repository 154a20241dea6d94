// The windows side of the site run: the sheets drawn as pictures, the
// condition editors whose grids become tables, and the settings windows
// whose screens become pictures; and the publishing dialog
// frm公開用HTML作成 that starts the run.
#pragma once

#include "reports/site_generator.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace ros {

// A settings window of a higher subsystem, opened for its pictures.
struct SitePictureWindow {
    QWidget* window = nullptr;                 // shown by the run
    std::function<void(int tab)> selectTab;    // tab 1..n
    std::function<QWidget*(int part)> part;    // frame index, -1 the main grid
    std::function<void()> close;               // closes (and frees) the window
};
using SitePictureWindowFactory = std::function<SitePictureWindow()>;

// What the publishing dialog needs of subsystems beside it, installed by
// the program: the stored-period window (shown and waited for), the
// staffing and the operation-settings windows for their pictures.
struct PublishingPeers {
    std::function<void()> storedPeriodWindow;
    SitePictureWindowFactory staffingWindow;
    SitePictureWindowFactory settingsWindow;
};
void SetPublishingPeers(PublishingPeers peers);

class frm公開用HTML作成;

// SiteWindows on the real windows. picture is the dialog's Picture1.
class QtSiteWindows : public SiteWindows {
public:
    explicit QtSiteWindows(QWidget* dialog, QLabel* picture) : dialog_(dialog), picture_(picture) {}
    ~QtSiteWindows() override;
    Picture saveRangePicture(const xl::Range& block, const QString& gifPath) override;
    void openTable(int which) override;
    bool tableFilled(int which) override;
    GridData tableGrid(int which) override;
    void closeTable(int which) override;
    QString shiftKindsPage() override;
    void takeWindowPictures(int section, const QString& folder) override;
    int progressTopTwips() override;

private:
    QWidget* dialog_;
    QLabel* picture_;
    QDialog* table_ = nullptr;
};

// Saves the label's picture as a GIF file; false when there is none or it
// cannot be written.
bool SavePixmapAsGif(const QImage& image, const QString& gifPath);

class frm公開用HTML作成 : public QDialog {
public:
    explicit frm公開用HTML作成(QWidget* parent = nullptr);
    ~frm公開用HTML作成() override;

    QCheckBox* check(int index) const { return ChkShift[static_cast<size_t>(index)]; }
    QLineEdit* pathBox() const { return txtPath; }
    QLabel* pathName() const { return lblPathName; }
    // Why the start button is disabled (hidden while the folder is usable).
    QLabel* pathProblem() const { return lblPathProblem; }
    QPushButton* startButton() const { return cmd開始; }
    QLabel* picture() const { return Picture1; }
    // True when the load found no roster and none was loaded: the dialog
    // closes itself once shown.
    bool closing() const { return endPending_; }

    void cmdAllCheck_Click(int index);
    void cmd変更_Click();
    void cmdOpenFOlder_Click();
    void cmd開始_Click();
    void cmd閉じる_Click();
    QString HTML_ITEM作成() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    void storeChoice();
    // 作成開始's and 変更's work, inside their commands.
    void start();
    void changeFolder();
    void showFolderState();

    std::array<QCheckBox*, 11> ChkShift{};
    QLabel* lblPath = nullptr;
    QLineEdit* txtPath = nullptr;
    QLabel* lblPathName = nullptr;
    QLabel* lblPathProblem = nullptr;
    QPushButton* cmd開始 = nullptr;
    QTimer* Timer_End = nullptr;
    QLabel* Picture1 = nullptr;
    bool endPending_ = false;
};

// mnuCreateHtml: the dialog shown and waited for until it is hidden.
void ShowPublishingWindow();

}  // namespace ros
