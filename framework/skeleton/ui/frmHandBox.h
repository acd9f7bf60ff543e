// The skeleton's main window: the step count, a move to a typed count, STOP. It shows what the
// main loop's poll found (ShowPolled); closing it ends the driver.
//
// Built at twips places (15 twips per pixel); every control carries its name as objectName
// ("lblPos", "txtMove", "cmdMove", "cmdStop").
#pragma once

#include <QWidget>

#include "framework/skeleton/ui/SkeletonUiContext.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvex::ui {
class KeyPreview;
}

namespace korvex::skeleton::ui {

class frmHandBox : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kWidthTwips = 3000;
    static constexpr int kHeightTwips = 1680;

    // Load: controls, texts in the current language (again on every LanguageChanged).
    explicit frmHandBox(SkeletonUiContext& ctx, QWidget* parent = nullptr);

    // After a tick's poll (and at the display refresh): the step count, or "N.C." while the
    // link is down.
    void ShowPolled();

    // Every text of the window in the current language.
    void ApplyTexts();

    // Dropped key presses so far.
    int KeyBeeps() const;

  private:
    SkeletonUiContext& ctx_;
    korvex::ui::KeyPreview* keys_ = nullptr;
    QLabel* lblPosCaption_ = nullptr;
    QLabel* lblPos_ = nullptr;
    QLineEdit* txtMove_ = nullptr;
    QPushButton* cmdMove_ = nullptr;
    QPushButton* cmdStop_ = nullptr;
};

}  // namespace korvex::skeleton::ui
