#pragma once

namespace db {

// Gathers SQLite's writes to a write-ahead log into large writes (see the
// .cpp). Installed once, before the first SQLite database opens; every
// SQLite connection opened afterwards in this program uses it.
void installWalWriteBuffer();

// Whether the connections opened from now on go through it.
bool walWriteBufferInstalled();

} // namespace db
