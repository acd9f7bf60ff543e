// The read batch: the values under one key read from one snapshot of the store for a run of
// reads (internal to korvex_store). Its state is guarded by the store mutex.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "journal.h"

namespace korvex::store::detail {

// ReadValue's lookup inside a batch: true with the result in *rc (kOk with the value in *out, or
// kMissing) when the batch answered; false when the read must go to the store on its own (no
// batch, a key outside it, or a snapshot that could not be taken; LastError is then the
// separate read's). Takes the store mutex.
bool ReadBatched(std::string_view key, std::string_view name, std::string* out, int32_t* rc);

// Mutex held by the callers of these.
// Writes this process committed: the snapshot takes them (in this order).
void SnapshotCommitted(const Journal& queued, const std::vector<Op>& ops);
// The connection was closed (file replaced, damaged, path changed, Close), or reopened on
// another file than before: the next read in the batch takes a new snapshot.
void ForgetSnapshot();
// In a forked child: the parent's batch is not the child's.
void ForgetBatchInChild();

}  // namespace korvex::store::detail
