/*
 * Keeps each offset as the raw text found in the file and converts it only on Get, so Set writes
 * back entries this process never touched exactly as they were. A mutex guards kept_ for Get and
 * Set; the constructor reads the file before any other call can reach the object.
 */
#include "framework/com/SyncOffsets.h"

#include <QFile>
#include <QSaveFile>
#include <charconv>
#include <cmath>

namespace korvex::com {

// For example, -30 gives an fmod of -30 and then 330, and 720 gives 0. The last check catches a
// tiny negative such as -1e-15, where adding 360 rounds to exactly 360.0.
double Normalized(double angle) {
    double r = std::fmod(angle, 360.0);
    if (r < 0) r += 360.0;
    if (r >= 360.0) r = 0;
    return r;
}

SyncOffsets::SyncOffsets(std::string file, std::string heading)
    : file_(std::move(file)), heading_(std::move(heading)) {
    QFile in(QString::fromStdString(file_));
    if (!in.open(QIODevice::ReadOnly)) return;
    for (const QByteArray& line : in.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        // Skips lines without exactly two words and comment lines such as the heading; a repeated
        // key keeps its last value.
        if (words.size() != 2 || words[0].startsWith('#')) continue;
        kept_[words[0].toStdString()] = words[1].toStdString();
    }
}

double SyncOffsets::Get(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto it = kept_.find(key);
    if (it == kept_.end()) return 0;
    const std::string& text = it->second;
    double offset = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), offset);
    // Trailing text such as "110deg" rejects the whole entry, which then reads as 0.
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    // The magnitude must stay under 360: "-3.5" gives -3.5, while "400" gives 0.
    return std::isfinite(offset) && std::fabs(offset) < 360 ? offset : 0;
}

bool SyncOffsets::Set(const std::string& key, double offset, std::string* why) {
    std::lock_guard lock(mutex_);
    char number[32];
    // to_chars writes the shortest text that from_chars reads back to the same double; 32
    // characters hold any double.
    const auto end = std::to_chars(number, number + sizeof number, offset).ptr;
    // Works on a copy that replaces kept_ only after the file is committed, so after a failed
    // write memory and file still agree.
    std::map<std::string, std::string> next = kept_;
    next[key] = std::string(number, end);
    QByteArray text = QByteArray::fromStdString("# " + heading_ +
                                                " (sky angle minus the driver's angle, degrees)\n");
    for (const auto& [name, value] : next)
        text += QByteArray::fromStdString(name + " " + value + "\n");
    QSaveFile out(QString::fromStdString(file_));
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        *why = "cannot write " + file_ + ": " + out.errorString().toStdString();
        return false;
    }
    kept_ = std::move(next);
    return true;
}

}  // namespace korvex::com
