/*
 * Reads and writes single manufacturer rows. byId hands out a row together with its stamp, and
 * save takes that stamp back to check an edit against the stored row. save checks and tidies the
 * fields before the transaction starts, then does the stamp check, the name check and the write
 * inside it.
 */
#include "masters/items/Manufacturers.h"

#include "masters/MasterText.h"

namespace masters::manufacturers {

document::MasterRecord record()
{
    return document::masterRow(QStringLiteral("manufacturer"), QStringLiteral("tblManufacturers"),
                               QStringLiteral("MnfID"));
}

std::optional<Manufacturer> byId(const db::Database& db, qint64 id)
{
    const auto rows = db.rows(record().select, {id});
    if (rows.empty())
        return std::nullopt;
    const db::Row& r = rows.front();
    return Manufacturer{db::toInt(r["MnfID"]), db::toText(r["MnfName"]), db::toText(r["MnfCode"]),
                        db::toText(r["MobileNo"]), document::masterStamp(rows)};
}

void save(const db::Database& db, Manufacturer& m, bool edit)
{
    checkName(QStringLiteral("manufacturer's name"), m.name);
    checkName(QStringLiteral("manufacturer's code"), m.code);
    checkName(QStringLiteral("contact number"), m.mobile, kNameLength, false);
    // Stored as the user sees them, and compared so.
    m.name = cleanName(m.name);
    m.code = cleanName(m.code);
    m.mobile = m.mobile.trimmed();
    const QString taken = QStringLiteral("Manufacturer with the same name already exists");
    db::Transaction t(db);
    if (edit) document::checkMaster(db, record(), m.id, m.stamp);
    // False for a new manufacturer and for an edited id without a row. The write below then
    // inserts, keeping an edited id of 1 or more.
    const bool exists =
        edit && db.scalar("SELECT MnfID FROM tblManufacturers WHERE MnfID = ?", {m.id}).isValid();
    refuseTakenName(
        db, QStringLiteral("tblManufacturers"),
        [&] {
            // An edited row leaves itself out, so saving id 7 under its unchanged name is no
            // clash.
            return db.scalar("SELECT MnfID FROM tblManufacturers WHERE MnfName = ? AND MnfID <> ?",
                             {m.name, exists ? m.id : qint64(-1)})
                .isValid();
        },
        taken);
    writeUnique(
        [&] {
            if (exists) {
                db.exec("UPDATE tblManufacturers SET MnfName = ?, MnfCode = ?, MobileNo = ? WHERE MnfID = ?",
                        {m.name, m.code, m.mobile, m.id});
            } else {
                if (!edit || m.id < 1)
                    m.id = db.nextId("tblManufacturers", "MnfID");
                db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode, MobileNo) VALUES (?, ?, ?, ?)",
                        {m.id, m.name, m.code, m.mobile});
            }
        },
        taken);
    // Read before the commit, so it belongs to this write. m.stamp changes only after the commit,
    // so a failed save leaves the caller's old stamp.
    const QString saved = document::masterStamp(db, record(), m.id);
    t.commit();
    m.stamp = saved;
}

} // namespace masters::manufacturers
