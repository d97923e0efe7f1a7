#pragma once
// The layout version a company database was last brought up to. Every
// program that brings a company up to date writes its own version there
// (never a lower one over a higher); a program whose layout is older than the
// company's refuses to open it, since its upkeep would take back what the
// newer program made (triggers, columns, the figures they keep).

#include "core/db/Database.h"

#include <QString>

namespace schema {

// The layout version of this program. Raise it with every release whose
// layout an older program would undo or misread.
inline constexpr int kLayoutVersion = 2;
// tblAppSettings keys: the layout version, and the release of the program
// that wrote it (named when an older program refuses the company).
inline constexpr const char* kLayoutVersionKey = "DBLAYOUTVERSION";
inline constexpr const char* kLayoutReleaseKey = "DBLAYOUTRELEASE";

// This program's release, "3.6.0".
QString programRelease();

// What the company holds: its layout version (0 when none is recorded, as
// in a database of an older release) and the release that wrote it.
struct LayoutStamp {
    int version = 0;
    QString release;
};
// Reads it; a database without the settings table holds none.
LayoutStamp readLayoutStamp(const db::Database& db);
// The stamp from the two stored values (either may be NULL).
LayoutStamp layoutStampOf(const QVariant& version, const QVariant& release);

// The refusal shown when `stamp` is newer than this program's layout; empty
// when this program may open the company.
QString newerLayoutText(const QString& company, const LayoutStamp& stamp);

// Thrown by the upkeep, which leaves a newer layout untouched; its text is
// the refusal to show.
struct NewerLayout : db::DbError {
    explicit NewerLayout(const QString& text) : db::DbError(text) {}
};

// Records this program's layout when the company holds an older one (or
// none). Returns the number of rows changed.
int stampLayout(const db::Database& db, const LayoutStamp& stored);

} // namespace schema
