#pragma once
// The checks every database of the run index passes, SQLite and PostgreSQL alike: the
// fleet added, added again (skipped), searched with filters and followed as a trend.

#include "fleet.h"
#include "index/indexstore.h"

namespace runscope::test {

// Adds the fleet twice through `address` and checks the outcome, the filters and trends.
void checkIndexOver(const index::DatabaseAddress &address, const Fleet &fleet);

// An index as the schema before the stored pressure series left it (the fleet's archive
// a1 added, then the series' columns dropped) is brought up to date when opened: its runs
// stay findable, without a series, and its source is read again when added again, which
// fills the series in.
void checkSeriesMigration(const index::DatabaseAddress &address, const Fleet &fleet);

// Runs written straight into the store (ties in every column, runs without Pump A
// pressure) come in pages, each run once, in the order of each column of the "Find Runs..."
// table both ways; a paged find given up after its first page ends there and leaves the
// connection ready for the next query.
void checkPagesAndOrders(const index::DatabaseAddress &address);

// Two runscope-cli processes add the same folder of archives to `url` at once: afterwards
// every run is there exactly once, and each process counted every run as added or skipped.
void checkTwoIndexersAtOnce(const QString &url, const QString &workFolder);

} // namespace runscope::test
