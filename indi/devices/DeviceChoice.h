// A program that serves several devices, started for one of them: indiserver passes the name a
// client chose in INDIDEV, and every device of the program would take that name. Only the named
// device is made then (or the first, when the name is none of them).
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace korvex::indi {

// The devices of `names` this program serves.
inline std::vector<std::string> DevicesToServe(const std::vector<std::string>& names) {
    const char* chosen = std::getenv("INDIDEV");
    if (chosen == nullptr || *chosen == '\0') return names;
    for (const std::string& name : names) {
        if (name == chosen) return {name};
    }
    return {names.front()};
}

}  // namespace korvex::indi
