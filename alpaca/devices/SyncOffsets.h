// The rotators' sync offsets (sky angle minus the driver's mechanical angle, degrees), kept in a
// small text file beside the unique ids so that a Sync outlives the gateway. One line per
// device, so that a damaged line costs that device's offset alone:
//   rotator/0 110
//   rotator/2 -3.5
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace korvex::alpaca {

class SyncOffsets {
  public:
    // Reads `file`; a missing or unreadable file keeps no offset.
    explicit SyncOffsets(std::string file);

    const std::string& file() const { return file_; }

    // The offset kept for `key` ("rotator/0"); 0 when there is none or the kept value is not
    // a finite angle within one turn either way.
    double Get(const std::string& key) const;
    // Keeps `offset` for `key` and replaces the file at once (the other entries kept); false
    // with *why when the file cannot be written, and then nothing changed.
    bool Set(const std::string& key, double offset, std::string* why);

  private:
    std::string file_;
    mutable std::mutex mutex_;
    // The file's entries as written, those of devices not served included.
    std::map<std::string, std::string> kept_;
};

}  // namespace korvex::alpaca
