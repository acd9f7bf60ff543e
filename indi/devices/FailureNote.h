// A driver failure seen by the poll is logged once, not at every tick, until it changes or the
// driver answers again.
#pragma once

#include <QString>

namespace korvex::indi {

class FailureNote {
  public:
    // True when `text` is new and should go to the log.
    bool Note(const QString& text) {
        if (text == last_) return false;
        last_ = text;
        return true;
    }
    void Clear() { last_.clear(); }
    bool Active() const { return !last_.isEmpty(); }

  private:
    QString last_;
};

}  // namespace korvex::indi
