// The rotators' sync offsets (sky angle minus the driver's mechanical angle, degrees) that a
// gateway keeps for its clients, in a small text file so that a sync outlives the gateway. The
// driver's own angle is never changed by a sync. One line per device, so that a damaged line
// costs that device's offset alone:
//   rotator/0 110
//   rotator/2 -3.5
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace korvex::com {

// An angle brought into 0 (included) to 360 (excluded) degrees.
double Normalized(double angle);

class SyncOffsets {
  public:
    // Reads `file`; a missing or unreadable file keeps no offset. `heading` is the comment line
    // a write puts first (who keeps the file).
    explicit SyncOffsets(std::string file, std::string heading = "rotator sync offsets");

    const std::string& file() const { return file_; }

    // The offset kept for `key` ("rotator/0"); 0 when there is none or the kept value is not
    // a finite angle within one turn either way.
    double Get(const std::string& key) const;
    // Keeps `offset` for `key` and replaces the file at once (the other entries kept); false
    // with *why when the file cannot be written, and then nothing changed.
    bool Set(const std::string& key, double offset, std::string* why);

  private:
    std::string file_;
    std::string heading_;
    mutable std::mutex mutex_;
    // The file's entries as written, those of devices not served included.
    std::map<std::string, std::string> kept_;
};

}  // namespace korvex::com
