// The order form and the two price lists: the active items under their
// manufacturers, on paper or in the report window.

#include "reports/orders/OrderRun.h"

namespace reports::orders {

using namespace selector;

namespace {

// The latest batch of the item being updated: the latest expiry first, a
// batch without expiry last, and of equal expiries the newest batch row.
QString latest(const QString& column)
{
    return "COALESCE((SELECT s." + column + " FROM tblStock s WHERE s.ItemID = tblItemMaster.ItemID "
           "ORDER BY CASE WHEN s.Expiry IS NULL THEN 1 ELSE 0 END, s.Expiry DESC, s.StockId DESC LIMIT 1), "
           "tblItemMaster." + column + ")";
}

} // namespace

bool refreshItemRates(const db::Database& db, QString* error)
{
    try {
        db::Transaction t(db);
        db.exec("UPDATE tblItemMaster SET PTR = " + latest("PTR") + ", SRate = " + latest("SRate") +
                ", MRP = " + latest("MRP") + ", PRate = " + latest("PRate") +
                " WHERE EXISTS (SELECT 1 FROM tblStock s WHERE s.ItemID = tblItemMaster.ItemID)");
        t.commit();
        return true;
    } catch (const db::DbError& e) {
        if (error) *error = e.text();
        return false;
    }
}

RunOutput runOrderForm(const Ctx& c)
{
    const bool form = c.key == "SALES ORDER FORM";
    const bool customers = c.key == "PriceListForCustomers";
    if (!form) {
        QString error;
        if (!refreshItemRates(c.db, &error))
            return RunOutput::refuse("The item rates could not be brought up to date from the latest batches; "
                                     "nothing was changed.\n" + error);
    }
    const auto mnf = c.chosen("cboSalesMan");
    const auto category = c.chosen("cboVchType");
    // Every manufacturer with an item (active or not) of the category.
    Query parent;
    parent.add("SELECT DISTINCT UPPER(m.MnfName) AS \"MnfName\", m.MnfCode AS \"MnfCode\", m.MnfID AS \"MnfID\" "
               "FROM tblManufacturers m JOIN tblItemMaster i ON i.MnfID = m.MnfID WHERE 1 = 1");
    if (mnf) parent.add(" AND m.MnfID = ?", {mnf->id});
    if (category) parent.add(" AND i.CategoryID = ?", {category->id});
    parent.add(" ORDER BY 1, 3");
    // Their active items of the category.
    const QString rates = form ? "MRP AS \"MRP\", PRate AS \"PRate\", SRate AS \"SRate\""
                               : QString(customers ? "MRP AS \"MRP\", 0 AS \"PRate\"" : "MRP AS \"MRP\", PRate AS \"PRate\"") +
                                     ", PTR AS \"PTR\", SRate AS \"SRate\"";
    Query child;
    child.add("SELECT ItemCode AS \"ItemCode\", UPPER(ItemName) AS \"ItemName\", Marketing AS \"MarketedBy\", "
              "UPPER(Description) AS \"Description\", Unit AS \"Unit\", MnfID AS \"MnfID\", " + rates +
              " FROM tblItemMaster WHERE ActiveStatus = 1");
    if (mnf) child.add(" AND MnfID = ?", {mnf->id});
    if (category) child.add(" AND CategoryID = ?", {category->id});
    child.add(" ORDER BY UPPER(ItemName), ItemID");

    if (c.st.checked("optExcel")) {
        RunOutput r = windowQuery(c, parent, c.st.nodeText, c.st.nodeText,
                                  {widths(form ? QList<double>{0, 3000, 0, 0, 3000, 3000, 2000, 1000, 0, 0, 0, 0}
                                               : QList<double>{0, 3000, 0, 0, 3000, 2000, 2000, 1000, 0, 1000, 1000, 1000},
                                          false)},
                                  false);
        r.query.child = {child.sql, child.params};
        r.query.parentKey = r.query.childKey = "MnfID";
        r.ownWindow = false;
        return r;
    }
    RunOutput r = printed(c, form ? "rptOrderForm" : "rptPricelistVarn", parent, QString());
    // The designs keep their own headings.
    r.printed.controls.clear();
    r.printed.command = "DeStock.cmdOrderForm";
    printing::report::ChildQuery items;
    items.name = "cmdOrderChild";
    items.sql = child.sql;
    items.values = child.params;
    items.parentColumns = {"MnfID"};
    items.childColumns = {"MnfID"};
    r.printed.children << items;
    if (customers) {
        // No purchase rate on the customers' copy.
        printing::report::ControlSetting heading{3, "lblPrate", {}, false, {}};
        printing::report::ControlSetting field{4, "txtPrate", {}, false, {}};
        r.printed.controls << heading << field;
    }
    return r;
}

} // namespace reports::orders
