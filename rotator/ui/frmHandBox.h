// The rotator's main window: angle and step count, the camera orientation picture, manual moves.
// It shows what the main loop's poll found (ShowPolled); closing it ends the driver.
//
// Built at the designed twips places (15 twips per pixel); every control carries its name as
// objectName ("cmdGoto", "txtGoto", "lblNoCross(1)", ...).
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <cstdint>

#include "rotator/ui/RotatorUiContext.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvex::ui {
class KeyPreview;
}

namespace korvex::rotator::ui {

using korvex::ui::KeyPreview;

class frmHandBox : public QWidget {
    Q_OBJECT

  public:
    // Window heights, twips: designed (at load), folded and unfolded by cmdMore.
    static constexpr int kDesignedHeightTwips = 4680;
    static constexpr int kFoldedHeightTwips = 2085;
    static constexpr int kUnfoldedHeightTwips = 5070;
    static constexpr int kWidthTwips = 4065;

    // Load: texts, topmost from AlwaysOnTop, caption; installs the display part of
    // RefreshDisplay in `ctx.inicio`.
    explicit frmHandBox(RotatorUiContext& ctx, QWidget* parent = nullptr);
    ~frmHandBox() override;

    // `Position` let: lblPos := degrees + "º"; lblStep := "Step (" + step count + ")".
    void SetPosition(int32_t degrees);

    // Keeps the window on its screen (korvex::ui::AdjustScreenPosition).
    void AdjustScreenPosition();

    // After a tick's poll: the angle when it changed or the display still says "N.C.", and
    // "N.C." while the link is down.
    void ShowPolled();
    // After a tick switched the language: RefreshDisplay and the caption.
    void LanguageFollowed();

    bool Folded() const { return folded_; }

    // Sets every text of the window in the current language (also run on LanguageChanged).
    void ApplyTexts();

    // Dropped key presses so far.
    int KeyBeeps() const;

  signals:
    void SetupRequested();  // cmdSetup: the configuration dialog (ShowSetup)
    void AboutRequested();  // AboutButton: the About box

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void BuildControls();
    void ConnectControls();
    void SetCaption();
    void SetFolded(bool folded);
    void StepBy(double degrees);
    void GotoTyped();
    void OpenSite(const char* url);
    void ShowDisplay();  // the window's part of RefreshDisplay

    RotatorUiContext& ctx_;
    bool folded_ = false;
    KeyPreview* keys_ = nullptr;
    QCheckBox* chkPierFlip_ = nullptr;
    QPushButton* cmdStop_ = nullptr;
    QPushButton* cmdMore_ = nullptr;
    QGroupBox* moveFrame_ = nullptr;
    QPushButton* cmdContCCW_ = nullptr;
    QPushButton* cmdContCW_ = nullptr;
    QPushButton* cmd45CW_ = nullptr;
    QPushButton* cmd10CW_ = nullptr;
    QPushButton* cmd1CW_ = nullptr;
    QPushButton* cmd1CCW_ = nullptr;
    QPushButton* cmd10CCW_ = nullptr;
    QPushButton* cmd45CCW_ = nullptr;
    QLabel* lblPos_ = nullptr;
    QLabel* lblStep_ = nullptr;
    QPushButton* cmdGoto_ = nullptr;
    QLineEdit* txtGoto_ = nullptr;
    QLabel* lblNoCross1_ = nullptr;
    QPushButton* cmdSetup_ = nullptr;
    QPushButton* aboutButton_ = nullptr;
    QWidget* imgLogo_ = nullptr;
    QWidget* picAscom_ = nullptr;
};

}  // namespace korvex::rotator::ui
