// The string-table texts of the About box; each driver declares its own numbering.
#pragma once

#include <QString>

#include "framework/ui/WindowTexts.h"

namespace korvex::ui {

struct AboutTexts {
    TextRef caption;
    TextRef title;        // lblTitle after a language change; the program title at load
    TextRef traffic;      // cmdTraffic
    TextRef ok;           // cmdOK
    TextRef sysInfo;      // cmdSysInfo
    TextRef description;  // lblDescription; id 0 keeps the notice of AboutBoxInfo
};

// What the About box shows besides the table's texts.
struct AboutBoxInfo {
    QString programTitle;  // lblTitle at load
    QString versionText;   // "4.7.0"; lblVersion reads "Version 4.7.0"
    QString notice;        // lblDescription when its text id is 0
};

}  // namespace korvex::ui
