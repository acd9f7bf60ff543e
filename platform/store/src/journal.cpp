/*
 * Keeps an ordered list of writes with two indexes into it: byValue_ maps each (key, name) to its
 * live Set or Delete node, and byKey_ maps each key to its DeleteKey node. With these, adding a
 * write can erase the node it overrides without scanning the list. Copying rebuilds both indexes
 * by replaying the other list through Add, because copied iterators would still point into the
 * other list. Find answers one value from the indexes, and ApplyTo replays the list in order over
 * a map of stored values.
 */
#include "journal.h"

namespace korvex::store::detail {

Journal& Journal::operator=(const Journal& other) {
    if (this != &other) {
        Clear();
        // The other record holds no entry that overrides another, so replaying it keeps every
        // entry in the same order.
        for (const Op& op : other.ops_) Add(op);
    }
    return *this;
}

void Journal::Add(Op op) {
    if (op.kind == Op::Kind::DeleteKey) {
        // Every (key, name) of this key sorts between (key, "") and the next key.
        auto it = byValue_.lower_bound(Target(op.key, std::string()));
        while (it != byValue_.end() && it->first.first == op.key) {
            ops_.erase(it->second);
            it = byValue_.erase(it);
        }
        // A key keeps at most one DeleteKey, because an earlier one adds nothing once this one
        // follows it.
        if (auto old = byKey_.find(op.key); old != byKey_.end()) {
            ops_.erase(old->second);
            byKey_.erase(old);
        }
        // The key is copied first because op is moved into the list within the same call, and
        // argument evaluation order is unspecified.
        std::string key = op.key;
        byKey_.emplace(std::move(key), ops_.insert(ops_.end(), std::move(op)));
        return;
    }
    Target target(op.key, op.name);
    // When the target already has an entry, its old node is erased and the slot is reused. The new
    // write always lands at the list's end: Set(a,x,1) followed by Delete(a,x) leaves only
    // Delete(a,x).
    auto [slot, fresh] = byValue_.try_emplace(std::move(target));
    if (!fresh) ops_.erase(slot->second);
    slot->second = ops_.insert(ops_.end(), std::move(op));
}

void Journal::Add(const Journal& later) {
    for (const Op& op : later.ops_) Add(op);
}

void Journal::Clear() {
    ops_.clear();
    byValue_.clear();
    byKey_.clear();
}

std::optional<std::optional<std::string>> Journal::Find(const std::string& key,
                                                        const std::string& name) const {
    if (auto it = byValue_.find(Target(key, name)); it != byValue_.end()) {
        const Op& op = *it->second;
        if (op.kind == Op::Kind::Set) return std::optional<std::string>(op.value);
        return std::optional<std::string>();
    }
    // A DeleteKey dropped every earlier write of the key, so no later one is recorded here.
    if (byKey_.count(key)) return std::optional<std::string>();
    return std::nullopt;
}

void Journal::ApplyTo(std::map<Target, std::string>* values) const {
    // The list is replayed in order, so a DeleteKey clears the key before a later Set re-adds a
    // value: stored {(a,x):1,(a,y):2}, then DeleteKey a and Set (a,y)=3, gives {(a,y):3}.
    for (const Op& op : ops_) {
        switch (op.kind) {
            case Op::Kind::Set:
                (*values)[Target(op.key, op.name)] = op.value;
                break;
            case Op::Kind::Delete:
                values->erase(Target(op.key, op.name));
                break;
            case Op::Kind::DeleteKey: {
                auto it = values->lower_bound(Target(op.key, std::string()));
                while (it != values->end() && it->first.first == op.key) it = values->erase(it);
                break;
            }
        }
    }
}

}  // namespace korvex::store::detail
