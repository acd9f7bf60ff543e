// Shared by the window tests: a fresh KORVEX_HOME per test and a small string table in English
// and Spanish (the application object comes from the one test entry).
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "framework/core/LanguageService.h"
#include "framework/core/MlStringModule.h"
#include "framework/ui/AboutTexts.h"
#include "framework/ui/CallSpyTexts.h"

namespace korvex::ui::testing {

// The ids the framework windows use, rotator (136, 137, 193, 194, 199..204, 216) and focuser
// (47..53, 61..66) numbering.
const StringTable& WindowTextTable();

// The two numberings of the table above, as drivers declare them: the rotator's (the spy's
// check boxes keep their captions) and the focuser's (every box its own text, the About box's
// notice kept).
inline AboutTexts RotatorNumberingAbout() {
    return {{199, "About Korvex Camera Rotator "},
            {204, "Korvex - camera rotator"},
            {200, "ASCOM traffic"},
            {201, "OK"},
            {202, "System &Information"},
            {203, "Vantaro - controllers and drivers for astronomy"}};
}
inline AboutTexts FocuserNumberingAbout() {
    return {{61, "About Korvex Focuser "}, {66, "Korvex - motorized focuser"},
            {62, "ASCOM traffic"},         {63, "OK"},
            {64, "System &Information"},   {0, ""}};
}
inline CallSpyTexts RotatorNumberingSpy() {
    return {{193, "ASCOM call spy"}, {194, "Erase"},      {216, "Disable"},
            {136, "Enable"},         {137, "Disable"},    {0, "Move / Halt"},
            {0, "IsMoving"},         {0, "Temp Related"}, {0, "Other Calls"}};
}
inline CallSpyTexts FocuserNumberingSpy() {
    return {{47, "ASCOM call spy"}, {48, "Erase"},        {53, "Disable"},
            {136, "Enable"},        {137, "Disable"},     {52, "Move / Halt"},
            {49, "IsMoving"},       {50, "Temp Related"}, {51, "Other Calls"}};
}

// Deletes windows whose deletion was deferred (deleteLater).
inline void FlushDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// KORVEX_HOME in a fresh folder, and the process's language service and texts.
class WindowTest : public ::testing::Test {
  protected:
    WindowTest();
    ~WindowTest() override;

    QString HomeDir() const { return home_.path(); }

    QTemporaryDir home_;
    MlStringModule texts_{WindowTextTable()};
    LanguageService language_{&texts_, 0};
};

}  // namespace korvex::ui::testing
