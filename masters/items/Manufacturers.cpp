#include "masters/items/Manufacturers.h"

namespace masters::manufacturers {

std::optional<Manufacturer> byId(const db::Database& db, qint64 id)
{
    const auto rows = db.rows("SELECT MnfID, MnfName, MnfCode, MobileNo FROM tblManufacturers WHERE MnfID = ?", {id});
    if (rows.empty())
        return std::nullopt;
    const db::Row& r = rows.front();
    return Manufacturer{db::toInt(r[0]), db::toText(r[1]), db::toText(r[2]), db::toText(r[3])};
}

void save(const db::Database& db, Manufacturer& m, bool edit)
{
    db::Transaction t(db);
    const bool exists =
        edit && db.scalar("SELECT MnfID FROM tblManufacturers WHERE MnfID = ?", {m.id}).isValid();
    if (exists) {
        db.exec("UPDATE tblManufacturers SET MnfName = ?, MnfCode = ?, MobileNo = ? WHERE MnfID = ?",
                {m.name, m.code, m.mobile, m.id});
    } else {
        if (!edit || m.id < 1)
            m.id = db.nextId("tblManufacturers", "MnfID");
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode, MobileNo) VALUES (?, ?, ?, ?)",
                {m.id, m.name, m.code, m.mobile});
    }
    t.commit();
}

} // namespace masters::manufacturers
