#pragma once
// What the process does when a statement names a table, view or column a
// database lacks, beside telling the caller in plain words.

#include <QString>
#include <functional>

namespace db {

// Called with the database's name whenever a statement names a table, view or
// column the database lacks (the schema upkeep sets it: that database's
// upkeep then runs in full at its next login). Any thread may call it.
void setMissingObjectHook(std::function<void(const QString& database)> hook);

} // namespace db
