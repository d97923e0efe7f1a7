#include "core/posting/DocumentLock.h"

namespace posting {

void lockDocument(const db::Database& db, const QString& kind, qint64 id) {
    // The id-lock mechanism keys its advisory locks by a name; a document's
    // name cannot meet a table's because tables have no ":" in their names.
    db.lockForNewId(QStringLiteral("doc:") + kind.toLower() + QLatin1Char(':') + QString::number(id));
}

} // namespace posting
