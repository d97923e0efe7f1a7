#include "core/schema/Schema.h"

namespace schema {

void buildCompanySchema(const db::Database&) {}

QString fingerprint() { return QStringLiteral("empty-1"); }

} // namespace schema
