// An ordered record of settings writes, one entry per target (internal to korvex_store).
//
// The store keeps two: the writes queued behind another process's lock, and the writes this
// process committed to the open file (written again when that file is replaced under it).
// Adding a write drops every earlier one it overrides, so the record stays as small as the set
// of values touched, and replaying it in order gives the same values as the original writes.
#pragma once

#include <list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvex::store::detail {

struct Op {
    enum class Kind { Set, Delete, DeleteKey };
    Kind kind;
    std::string key;
    std::string name;   // unused for DeleteKey
    std::string value;  // Set only
};

class Journal {
  public:
    Journal() = default;
    Journal(const Journal& other) { *this = other; }
    Journal& operator=(const Journal& other);
    // Moving keeps the list's nodes, so the indexes stay valid.
    Journal(Journal&&) = default;
    Journal& operator=(Journal&&) = default;

    // Appends `op` and drops the earlier writes it overrides: a Set or Delete those of the same
    // key and name, a DeleteKey every write under its key.
    void Add(Op op);
    void Add(const Journal& later);
    void Clear();
    bool Empty() const { return ops_.empty(); }
    size_t Size() const { return ops_.size(); }
    const std::list<Op>& Ops() const { return ops_; }

    // What the record says of one value: nullopt when it says nothing; a present but empty
    // optional when the value was deleted; else the value written.
    std::optional<std::optional<std::string>> Find(const std::string& key,
                                                   const std::string& name) const;

    // Applies the record to a copy of the stored values, keyed by (key, name).
    void ApplyTo(std::map<std::pair<std::string, std::string>, std::string>* values) const;

  private:
    using Target = std::pair<std::string, std::string>;
    std::list<Op> ops_;
    std::map<Target, std::list<Op>::iterator> byValue_;     // Set and Delete
    std::map<std::string, std::list<Op>::iterator> byKey_;  // DeleteKey
};

}  // namespace korvex::store::detail
