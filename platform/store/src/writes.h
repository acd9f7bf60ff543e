// Committing writes, and the queue of writes that waited too long for another process's lock
// (internal to korvex_store).
#pragma once

#include <vector>

#include "connection.h"
#include "journal.h"

namespace korvex::store::detail {

enum class Outcome { Committed, Busy, Failed };

// Commits the queued writes and then `ops`, in this order, in one transaction; on success they
// join the session's record and the queue is empty. `changes`, when given, receives the number
// of rows the last of `ops` changed. Busy: another process held the lock past the session's wait
// (nothing written, LastError set). Failed: the store failed (LastError set and reported).
Outcome Commit(Session& session, const std::vector<Op>& ops, int* changes = nullptr);

}  // namespace korvex::store::detail
