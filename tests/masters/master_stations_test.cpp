// Two stations on one master: a window left open, or two saves at once, never
// undo each other's change. The later save (or delete) is refused with the
// documents' message and the window keeps what was typed. And the names and
// codes every master keeps: too long, NUL only or blanks only are refused
// plainly on both engines.

#include "company/UserGroups.h"
#include "company/Users.h"
#include "core/Globals.h"
#include "core/document/MasterStamp.h"
#include "core/posting/DocumentStamp.h"
#include "masters/MasterText.h"
#include "masters/items/Categories.h"
#include "masters/items/ItemMaster.h"
#include "masters/items/Manufacturers.h"
#include "masters/items/frmNewItem.h"
#include "masters/parties/AccountLogic.h"
#include "masters/parties/CustomerLogic.h"
#include "masters/parties/LedgerLogic.h"
#include "masters/parties/LedgerStore.h"
#include "masters/parties/PriceUpdaterLogic.h"
#include "masters/parties/frmCustomer.h"
#include "support/DbTest.h"
#include "vouchers/RecordGuards.h"
#include "masters/items/ItemFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

using namespace masters;

namespace {

class MasterStationsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gFyStartDate = QDate(2024, 4, 1);
        gLogin().gAppDate = QDate(2024, 6, 30);
        itemtest::addCategory(db, 2, "TABLETS", "3004", 12);
        itemtest::addManufacturer(db, 1, "CIPLA LTD", "CIP");
        itemtest::addItem(db, {7, "PCM500", "PARACETAMOL 500"});
        db.exec("UPDATE tblItemMaster SET IGSTTaxPer = 12, CGSTTaxPer = 6, SGSTTaxPer = 6 WHERE ItemID = 7");
    }
    // The other workstation: a connection of its own.
    db::Database station() { return db::Database::open(server->config(), dbName); }
    qint64 newCustomer(const QString& code, const QString& name)
    {
        CustomerInput c;
        c.code = code;
        c.name = name;
        c.opBalance = "0";
        c.stateId = 32;
        const SaveOutcome o = CustomerLogic(db).save(c, false);
        EXPECT_TRUE(o.saved);
        return o.id;
    }
    double openingPosted(qint64 lid)
    {
        return db::toDouble(db.scalar("SELECT COALESCE(SUM(AmountD), 0) FROM tblVoucher WHERE TrType = 'Opening' "
                                      "AND DrLID = ?",
                                      {lid}));
    }
    qint64 count(const QString& sql) { return db::toInt(db.scalar(sql)); }
};

// A customer window left open while the other counter sets his opening
// balance: its save is refused, the balance and its posting stay, and the
// window still shows what its user typed. Reopened, it saves.
TEST_P(MasterStationsTest, CustomerWindowLeftOpenDoesNotUndoTheOtherStation)
{
    const qint64 lid = newCustomer("C1", "ANU MEDICALS");
    frmCustomer w;
    ASSERT_TRUE(w.LoadWindow(lid, true, false));

    db::Database other = station();
    LedgerRow r;
    ASSERT_TRUE(readLedger(other, lid, &r));
    r.opBalance = 500;
    QString focus;
    ASSERT_TRUE(storeLedger(other, r, true, QDate(2024, 4, 1), &focus));

    w.findChild<QLineEdit*>("txtPhone")->setText("0484 999");
    w.findChild<QLineEdit*>("txtOpeningBalance")->setText("0.00");
    EXPECT_FALSE(w.save());
    EXPECT_EQ(prompts->last(), posting::changedElsewhereText("customer"));
    EXPECT_EQ(w.findChild<QLineEdit*>("txtPhone")->text(), "0484 999");
    EXPECT_EQ(w.findChild<QLineEdit*>("txtOpeningBalance")->text(), "0.00");
    LedgerRow stored;
    ASSERT_TRUE(readLedger(db, lid, &stored));
    EXPECT_DOUBLE_EQ(stored.opBalance, 500);
    EXPECT_NE(stored.phone, "0484 999");
    EXPECT_DOUBLE_EQ(openingPosted(lid), 500);

    // Opened again, the window shows the balance and saves the phone.
    ASSERT_TRUE(w.LoadWindow(lid, true, false));
    w.findChild<QLineEdit*>("txtPhone")->setText("0484 999");
    EXPECT_TRUE(w.save());
    ASSERT_TRUE(readLedger(db, lid, &stored));
    EXPECT_EQ(stored.phone, "0484 999");
    EXPECT_DOUBLE_EQ(openingPosted(lid), 500);
}

// The item window open at one counter while the other sets the GST to 18 %.
TEST_P(MasterStationsTest, ItemWindowLeftOpenDoesNotUndoTheOtherStation)
{
    frmNewItem w;
    ASSERT_TRUE(w.LoadWindow(false, 7));

    db::Database other = station();
    auto rec = itemmaster::load(other, 7);
    ASSERT_TRUE(rec);
    rec->igst = 18;
    rec->cgst = rec->sgst = 9;
    itemmaster::save(other, *rec, true);

    w.findChild<QLineEdit*>("txtItemName")->setText("PARACETAMOL 500 TAB");
    EXPECT_FALSE(w.cmdSave_Click());
    EXPECT_EQ(prompts->last(), posting::changedElsewhereText("item"));
    EXPECT_EQ(w.findChild<QLineEdit*>("txtItemName")->text(), "PARACETAMOL 500 TAB");
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT IGSTTaxPer FROM tblItemMaster WHERE ItemID = 7")), 18);
    EXPECT_EQ(db::toText(db.scalar("SELECT ItemName FROM tblItemMaster WHERE ItemID = 7")), "PARACETAMOL 500");
}

// Both stations open the same ledger, customer or item and save: the first
// save stands, the second is refused, whatever the store.
TEST_P(MasterStationsTest, TheSecondOfTwoOpenWindowsIsRefused)
{
    const qint64 lid = newCustomer("C2", "BINU STORES");
    db::Database other = station();

    LedgerRow a, b;
    ASSERT_TRUE(readLedger(db, lid, &a));
    ASSERT_TRUE(readLedger(other, lid, &b));
    a.opBalance = 500;
    b.phone = "0484 2";
    QString focus;
    ASSERT_TRUE(storeLedger(db, a, true, QDate(2024, 4, 1), &focus));
    EXPECT_FALSE(storeLedger(other, b, true, QDate(2024, 4, 1), &focus));
    EXPECT_EQ(prompts->last(), posting::changedElsewhereText("customer"));
    EXPECT_DOUBLE_EQ(openingPosted(lid), 500);
    // The first station's window holds the row as it saved it: it saves again.
    a.phone = "0484 1";
    EXPECT_TRUE(storeLedger(db, a, true, QDate(2024, 4, 1), &focus));

    // A general ledger through its window's logic.
    LedgerInput l;
    l.name = "RENT";
    l.groupText = "Indirect Expense";
    l.groupId = 15;
    l.opBalance = "0";
    ASSERT_TRUE(LedgerLogic(db).save(l, false).saved);
    LedgerInput l2 = l;
    l.address = "FIRST";
    l2.address = "SECOND";
    EXPECT_TRUE(LedgerLogic(db).save(l, true).saved);
    EXPECT_FALSE(LedgerLogic(other).save(l2, true).saved);
    EXPECT_EQ(prompts->last(), posting::changedElsewhereText("ledger"));

    auto i1 = itemmaster::load(db, 7), i2 = itemmaster::load(other, 7);
    i1->igst = 18;
    i2->rack = "R9";
    itemmaster::save(db, *i1, true);
    EXPECT_THROW(itemmaster::save(other, *i2, true), posting::ChangedElsewhere);
    EXPECT_EQ(db::toText(db.scalar("SELECT Rack FROM tblItemMaster WHERE ItemID = 7")), "R1");

    // A small master the same way.
    auto m1 = manufacturers::byId(db, 1), m2 = manufacturers::byId(other, 1);
    m1->mobile = "111";
    m2->mobile = "222";
    manufacturers::save(db, *m1, true);
    EXPECT_THROW(manufacturers::save(other, *m2, true), posting::ChangedElsewhere);
    EXPECT_EQ(db::toText(db.scalar("SELECT MobileNo FROM tblManufacturers WHERE MnfID = 1")), "111");

    // A user group: the rights given at one station are not taken back by
    // the other's rename.
    company::groups::Group g{0, "COUNTER", "ÜÜ", {}};
    const auto created = company::groups::save(db, g);
    ASSERT_TRUE(created.ok);
    auto g1 = company::groups::load(db, created.id), g2 = company::groups::load(other, created.id);
    g1->accessLevel = "ÜDELETEÜÜ";
    g2->name = "COUNTER 2";
    ASSERT_TRUE(company::groups::save(db, *g1).ok);
    EXPECT_THROW(company::groups::save(other, *g2), posting::ChangedElsewhere);
    EXPECT_EQ(company::groups::load(db, created.id)->name, "COUNTER");

    // The columnar price updater: each station sets the item's price in a list.
    PriceListInput pl;
    pl.name = "RETAIL";
    pl.calculationType = "BasedonSRate";
    const qint64 plid = savePriceList(db, pl, false);
    ASSERT_GT(plid, 0);
    QVector<qint64> plids;
    QVector<QString> heads;
    for (const PriceListColumn& c : updaterColumns(db)) {
        plids << c.plid;
        heads << priceColumnHeading(c);
    }
    const int col = int(plids.indexOf(plid));
    ASSERT_GE(col, 0);
    QVector<PriceUpdaterRow> mine = updaterRows(db, updaterColumns(db), 0, {});
    QVector<PriceUpdaterRow> theirs = updaterRows(other, updaterColumns(other), 0, {});
    ASSERT_EQ(mine.size(), 1);
    theirs[0].cells[col] = "5";
    ASSERT_TRUE(savePriceUpdater(other, plids, heads, theirs));
    mine[0].cells[col] = "7";
    EXPECT_FALSE(savePriceUpdater(db, plids, heads, mine));
    EXPECT_EQ(prompts->last(), posting::changedElsewhereText("price list"));
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SrPercent FROM tblPriceList WHERE PLID = ? AND ItemID = 7", {plid})), 5);
}

// The price updater saves every item of a shop in one transaction under one
// lock, however many items: more than a transaction's share of the server's
// lock table (and, on SQLite, more than one statement's bound values, so the
// stamps are read in parts). One item changed at the other station, or given
// its first price there, refuses the whole save; while the save holds the
// items, a save of one item's prices waits for it.
TEST_P(MasterStationsTest, PriceUpdaterSavesMoreItemsThanALockTableHoldsPerTransaction)
{
    const int perTransaction = isPg() ? db::toText(db.scalar("SHOW max_locks_per_transaction")).toInt() : 64;
    const int n = std::max(1000, perTransaction * 4);
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, ActiveStatus, MRP, SRate, PRate) "
            "SELECT 1000 + i, 'PU' || i, 'PRICED ' || i, 1, 10, 9, 5 FROM n",
            {n});
    const qint64 last = 1000 + n;
    PriceListInput pl;
    pl.name = "WHOLESALE";
    pl.calculationType = "BasedonSRate";
    const qint64 plid = savePriceList(db, pl, false);
    ASSERT_GT(plid, 0);
    QVector<qint64> plids;
    QVector<QString> heads;
    for (const PriceListColumn& c : updaterColumns(db)) {
        plids << c.plid;
        heads << priceColumnHeading(c);
    }
    const int col = int(plids.indexOf(plid));
    ASSERT_GE(col, 0);
    auto setAll = [&](QVector<PriceUpdaterRow>& rows, const QString& value) {
        for (PriceUpdaterRow& r : rows) r.cells[col] = r.itemId == 7 ? QString() : value;
    };
    auto priced = [&](double value) {
        return count(QStringLiteral("SELECT COUNT(*) FROM tblPriceList WHERE PLID = %1 AND ItemID > 0 "
                                    "AND SrPercent = %2").arg(plid).arg(value));
    };
    auto only = [&](const db::Database& station, qint64 item, const QString& value) {
        for (PriceUpdaterRow r : updaterRows(station, updaterColumns(station), 0, {}))
            if (r.itemId == item) {
                r.cells[col] = value;
                return savePriceUpdater(station, plids, heads, {r});
            }
        return false;
    };

    QVector<PriceUpdaterRow> rows = updaterRows(db, updaterColumns(db), 0, {});
    ASSERT_EQ(rows.size(), n + 1);
    setAll(rows, "4");
    db::Database other = station();
    {
        // The save's transaction becomes a part of this one, which shows the
        // locks it holds.
        db::Transaction t(db);
        ASSERT_TRUE(savePriceUpdater(db, plids, heads, rows));
        if (isPg()) {
            // Two however many items: the price lists' (none deleted meanwhile)
            // and the one over every item's rows.
            EXPECT_EQ(count("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid()"), 2);
            db::Transaction waits(other);
            other.exec("SET LOCAL lock_timeout = '200ms'");
            EXPECT_THROW(document::checkMaster(other, priceRowsRecord(), last, {}), db::DbError);
        }
        t.commit();
    }
    EXPECT_EQ(priced(4), n);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblPriceList WHERE ItemID = 7"), 0);

    // Item 7 given its first price at the other station, then the item read
    // last: each time nothing of the stale save is written.
    for (const auto& [item, value] : {std::pair<qint64, const char*>{7, "6"}, {last, "7"}}) {
        SCOPED_TRACE(item);
        rows = updaterRows(db, updaterColumns(db), 0, {});
        setAll(rows, "5");
        ASSERT_TRUE(only(other, item, value));
        EXPECT_FALSE(savePriceUpdater(db, plids, heads, rows));
        EXPECT_EQ(prompts->last(), posting::changedElsewhereText("price list"));
        EXPECT_EQ(priced(5), 0);
        EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SrPercent FROM tblPriceList WHERE ItemID = ?", {item})),
                         QString(value).toDouble());
    }
    // Read again, it saves; a price emptied deletes the item's row.
    rows = updaterRows(db, updaterColumns(db), 0, {});
    setAll(rows, "5");
    ASSERT_TRUE(savePriceUpdater(db, plids, heads, rows));
    EXPECT_EQ(priced(5), n);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblPriceList WHERE ItemID = 7"), 0);
}

// Saves of one record at the same moment on two connections: in every trial
// exactly one goes through.
TEST_P(MasterStationsTest, SavesAtTheSameMomentLetOneThrough)
{
    const qint64 lid = newCustomer("C3", "RACE MEDICALS");
    const document::MasterRecord rec = ledgerRecord(QStringLiteral("customer"));
    const db::ServerConfig cfg = server->config();
    for (int trial = 0; trial < 10; ++trial) {
        SCOPED_TRACE(trial);
        const QString opened = document::masterStamp(db, rec, lid);
        std::atomic<int> ready{0}, saved{0}, refused{0};
        QString failure;
        auto save = [&](int n) {
            try {
                db::Database c = db::Database::open(cfg, dbName);
                ++ready;
                while (ready < 2) std::this_thread::yield();
                try {
                    db::Transaction t(c);
                    document::checkMaster(c, rec, lid, opened);
                    c.exec("UPDATE tblLedger SET Phone = ? WHERE LID = ?", {QString::number(trial * 10 + n), lid});
                    t.commit();
                    ++saved;
                } catch (const posting::ChangedElsewhere&) {
                    ++refused;
                }
            } catch (const db::DbError& e) {
                failure = e.text();
            }
        };
        std::thread one(save, 1), two(save, 2);
        one.join();
        two.join();
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_EQ(saved, 1);
        EXPECT_EQ(refused, 1);
    }
}

// A delete confirmed after the record changed at another computer is refused.
TEST_P(MasterStationsTest, DeleteOfAChangedRecordIsRefused)
{
    db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode, MobileNo) VALUES (5, 'GONE SOON', 'GS', '')");
    db::Database other = station();
    struct ChangeOnQuestion : ui::Prompter {
        std::function<void()> change;
        QStringList shown;
        int ask(const ui::PromptRequest& req) override
        {
            shown << req.text;
            if (!(req.buttons & ui::No)) return ui::Ok;
            change();
            return ui::Yes;
        }
        QString input(const QString&, const QString&, const QString&, bool* ok) override
        {
            if (ok) *ok = false;
            return {};
        }
    } answers;
    answers.change = [&] { other.exec("UPDATE tblManufacturers SET MobileNo = '999' WHERE MnfID = 5"); };
    ui::setPrompter(&answers);
    const vouchers::DeleteOutcome out = vouchers::MasterDelete(db).run("Manufacturer", 5, "GONE SOON");
    ui::setPrompter(&*prompts);
    EXPECT_EQ(out, vouchers::DeleteOutcome::Refused);
    ASSERT_FALSE(answers.shown.isEmpty());
    EXPECT_EQ(answers.shown.last(), posting::changedElsewhereText("manufacturer"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblManufacturers WHERE MnfID = 5"), 1);

    // Unchanged since the question, it is deleted.
    answers.change = [] {};
    ui::setPrompter(&answers);
    EXPECT_EQ(vouchers::MasterDelete(db).run("Manufacturer", 5, "GONE SOON"), vouchers::DeleteOutcome::Deleted);
    ui::setPrompter(&*prompts);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblManufacturers WHERE MnfID = 5"), 0);
}

// Every name and code box of the masters, with a text no engine should take:
// refused with a plain message, nothing stored, the same on both engines.
TEST_P(MasterStationsTest, LongNulAndBlankNamesAreRefusedPlainly)
{
    const QString nul(1, QChar(0));
    struct Text {
        const char* what;
        QString text;
    };
    const Text texts[] = {{"10,000 characters", QString(10000, QChar('N'))}, {"NUL only", nul}, {"blanks only", "   "},
                          {"invisible blanks only", QString::fromUtf8("\u200B \u00A0\u200B")}};
    struct Box {
        const char* name;
        const char* countSql;   // the rows the save would add to
        std::function<bool(const QString&)> save;   // true when stored
    };
    auto throwsBadName = [&](const std::function<void()>& f) {
        try {
            f();
        } catch (const BadName&) {
            return false;
        } catch (const db::DbError& e) {
            ADD_FAILURE() << "raw error: " << e.text().toStdString();
            return false;
        }
        return true;
    };
    auto item = [](const QString& code, const QString& name) {
        ItemRecord r;
        r.itemCode = code;
        r.itemName = name;
        r.categoryId = 2;
        r.mnfId = 1;
        r.manufacturer = "CIPLA LTD";
        return r;
    };
    auto customer = [&](const QString& code, const QString& name) {
        CustomerInput c;
        c.code = code;
        c.name = name;
        c.opBalance = "0";
        return CustomerLogic(db).save(c, false).saved;
    };
    const std::vector<Box> boxes = {
        {"customer code", "SELECT COUNT(*) FROM tblLedger", [&](const QString& t) { return customer(t, "GOOD NAME"); }},
        {"customer name", "SELECT COUNT(*) FROM tblLedger", [&](const QString& t) { return customer("GOODCODE", t); }},
        {"ledger name", "SELECT COUNT(*) FROM tblLedger",
         [&](const QString& t) {
             LedgerInput l;
             l.name = t;
             l.groupText = "Indirect Expense";
             l.groupId = 15;
             l.opBalance = "0";
             return LedgerLogic(db).save(l, false).saved;
         }},
        {"item code", "SELECT COUNT(*) FROM tblItemMaster",
         [&](const QString& t) {
             ItemRecord r = item(t, "GOOD ITEM");
             return throwsBadName([&] { itemmaster::save(db, r, false); });
         }},
        {"item name", "SELECT COUNT(*) FROM tblItemMaster",
         [&](const QString& t) {
             ItemRecord r = item("GOODITEM", t);
             return throwsBadName([&] { itemmaster::save(db, r, false); });
         }},
        {"manufacturer", "SELECT COUNT(*) FROM tblManufacturers",
         [&](const QString& t) {
             manufacturers::Manufacturer m{0, t, "CODE", "", {}};
             return throwsBadName([&] { manufacturers::save(db, m, false); });
         }},
        {"category", "SELECT COUNT(*) FROM tblCategories",
         [&](const QString& t) {
             categories::Category c;
             c.name = t;
             return throwsBadName([&] { categories::insert(db, c); });
         }},
        {"account group", "SELECT COUNT(*) FROM tblAccountGroup",
         [&](const QString& t) { return saveAccountGroup(db, "Fixed Asset", t, false, 0, {}) != 0; }},
        {"employee code", "SELECT COUNT(*) FROM tblEmployeeMaster",
         [&](const QString& t) {
             EmployeeInput e;
             e.code = t;
             e.name = "RAVI";
             e.sex = "Male";
             return saveEmployee(db, e, true) != 0;
         }},
        {"price list", "SELECT COUNT(*) FROM tblPriceList",
         [&](const QString& t) {
             PriceListInput p;
             p.name = t;
             p.calculationType = "BasedonSRate";
             return savePriceList(db, p, false) != 0;
         }},
        {"user group", "SELECT COUNT(*) FROM tblUserGroupMaster",
         [&](const QString& t) {
             company::groups::Group g;
             g.name = t;
             g.accessLevel = "ÜÜ";
             return company::groups::save(db, g).ok;
         }},
    };
    for (const Box& box : boxes) {
        for (const Text& t : texts) {
            SCOPED_TRACE(std::string(box.name) + ": " + t.what);
            const qint64 before = count(QString::fromLatin1(box.countSql));
            prompts->clear();
            EXPECT_FALSE(box.save(t.text));
            EXPECT_EQ(count(QString::fromLatin1(box.countSql)), before);
            for (const QString& shown : prompts->texts()) EXPECT_FALSE(shown.contains("index row")) << shown.toStdString();
        }
    }
    // Boxes that may stay empty still keep their length (the composition and
    // the rack are looked up by, as names are).
    const QString tooLong(10000, QChar('N'));
    const std::vector<std::function<void(ItemRecord&)>> optional = {
        [&](ItemRecord& r) { r.description = tooLong; }, [&](ItemRecord& r) { r.rack = tooLong; },
        [&](ItemRecord& r) { r.unit = tooLong; }, [&](ItemRecord& r) { r.marketing = tooLong; }};
    for (const auto& set : optional) {
        ItemRecord r = item("LONGONE", "LONG ONE");
        set(r);
        EXPECT_THROW(itemmaster::save(db, r, false), BadName);
    }
    manufacturers::Manufacturer longCode{0, "GOOD MNF", tooLong, "", {}};
    EXPECT_THROW(manufacturers::save(db, longCode, false), BadName);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblItemMaster WHERE ItemCode = 'LONGONE'"), 0);

    // The rule itself, once: each kind of text gets its own plain refusal.
    EXPECT_EQ(nameRefusal("item name", QString(10000, QChar('N'))),
              "The item name is too long: it can hold at most 100 characters.");
    EXPECT_EQ(nameRefusal("item name", nul), "Please enter the item name.");
    EXPECT_EQ(nameRefusal("item name", "   "), "Please enter the item name.");
    EXPECT_EQ(nameRefusal("item name", "AB" + nul), "The item name holds a control character, which cannot be "
                                                     "stored. Please type it again.");
    EXPECT_EQ(nameRefusal("item name", QString(100, QChar('N'))), "");
}

// The item window shows the refusal and keeps the typing.
TEST_P(MasterStationsTest, TheItemWindowKeepsARefusedName)
{
    frmNewItem w;
    ASSERT_TRUE(w.LoadWindow(true, 0));
    const QString nul(1, QChar(0));
    w.findChild<QLineEdit*>("txtitemcode")->setText("NEW1");
    w.findChild<QLineEdit*>("txtItemName")->setText(nul);
    auto* cat = w.findChild<QComboBox*>("cbocategory");
    cat->setCurrentIndex(cat->findText("TABLETS"));
    auto* mnf = w.findChild<QComboBox*>("cboManufacturer");
    mnf->setCurrentIndex(mnf->findText("CIPLA LTD"));
    EXPECT_FALSE(w.cmdSave_Click());
    EXPECT_EQ(prompts->last(), "Please enter the item name.");
    EXPECT_EQ(w.findChild<QLineEdit*>("txtItemName")->text(), nul);
    EXPECT_EQ(w.findChild<QLineEdit*>("txtitemcode")->text(), "NEW1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblItemMaster WHERE ItemCode = 'NEW1'"), 0);
}

// A prompter both stations of a race may call at once: it records every text
// and answers Yes to a question.
struct StationRacePrompts : ui::Prompter {
    std::mutex m;
    QStringList shown;
    int ask(const ui::PromptRequest& req) override
    {
        std::lock_guard<std::mutex> l(m);
        shown << req.text;
        return (req.buttons & ui::Yes) ? ui::Yes : ui::Ok;
    }
    QString input(const QString&, const QString&, const QString&, bool* ok) override
    {
        if (ok) *ok = false;
        return {};
    }
};

// Runs `one` and `two` at the same moment, each on a connection of its own.
void stationsAtOnce(const db::ServerConfig& cfg, const QString& dbName,
            const std::function<void(const db::Database&)>& one,
            const std::function<void(const db::Database&)>& two, QString* failure)
{
    std::atomic<int> ready{0};
    std::mutex m;
    auto run = [&](const std::function<void(const db::Database&)>& f) {
        try {
            db::Database c = db::Database::open(cfg, dbName);
            ++ready;
            while (ready < 2) std::this_thread::yield();
            f(c);
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> l(m);
            *failure = QString::fromUtf8(e.what());
        }
    };
    std::thread a(run, one), b(run, two);
    a.join();
    b.join();
}

// Two stations adding one name at the same moment, on every master whose
// names are unique: the name is stored once and the other station is told
// plainly, never with the database's own text.
TEST_P(MasterStationsTest, TwoStationsAddingOneNameStoreItOnce)
{
    const qint64 adminGroup = db::toInt(db.scalar("SELECT MIN(ID) FROM tblUserGroupMaster"));
    struct Kind {
        const char* what;
        const char* countSql;   // rows holding the name (bound once)
        const char* refusal;    // part of the loser's message
        std::function<bool(const db::Database&, const QString&)> save;   // true when stored
    };
    // A store that throws its refusal: the text the window shows is recorded.
    StationRacePrompts shared;
    auto refused = [&](const std::function<void()>& f) {
        try {
            f();
        } catch (const NameTaken& e) {
            std::lock_guard<std::mutex> l(shared.m);
            shared.shown << e.text();
            return false;
        } catch (const DuplicateItem&) {
            return false;
        }
        return true;
    };
    const std::vector<Kind> kinds = {
        {"category", "SELECT COUNT(*) FROM tblCategories WHERE Category = ?", "already exists",
         [&](const db::Database& c, const QString& name) {
             categories::Category x;
             x.name = name;
             return refused([&] { categories::insert(c, x); });
         }},
        {"manufacturer", "SELECT COUNT(*) FROM tblManufacturers WHERE MnfName = ?", "already exists",
         [&](const db::Database& c, const QString& name) {
             manufacturers::Manufacturer m{0, name, "MC", "", {}};
             return refused([&] { manufacturers::save(c, m, false); });
         }},
        {"ledger", "SELECT COUNT(*) FROM tblLedger WHERE LAliasName = ?", "Already Exists",
         [&](const db::Database& c, const QString& name) {
             LedgerInput l;
             l.name = name;
             l.groupText = "Indirect Expense";
             l.groupId = 15;
             l.opBalance = "0";
             return LedgerLogic(c).save(l, false).saved;
         }},
        {"item code", "SELECT COUNT(*) FROM tblItemMaster WHERE ItemCode = ?", "",
         [&](const db::Database& c, const QString& code) {
             static std::atomic<int> n{0};
             ItemRecord r;
             r.itemCode = code;
             r.itemName = code + " NAME " + QString::number(++n);
             r.categoryId = 2;
             r.mnfId = 1;
             r.manufacturer = "CIPLA LTD";
             return refused([&] { itemmaster::save(c, r, false); });
         }},
        {"price list", "SELECT COUNT(DISTINCT PLID) FROM tblPriceList WHERE PriceList = ?", "already exists",
         [&](const db::Database& c, const QString& name) {
             PriceListInput p;
             p.name = name;
             p.calculationType = "BasedonSRate";
             return savePriceList(c, p, false) != 0;
         }},
        {"account group", "SELECT COUNT(*) FROM tblAccountGroup WHERE AccountGroup = ?", "already exists",
         [&](const db::Database& c, const QString& name) { return saveAccountGroup(c, "Fixed Asset", name, false, 0, {}) != 0; }},
        {"user group", "SELECT COUNT(*) FROM tblUserGroupMaster WHERE GroupName = ?", "",
         [&](const db::Database& c, const QString& name) {
             company::groups::Group g;
             g.name = name;
             g.accessLevel = "ÜÜ";
             return company::groups::save(c, g).ok;
         }},
        {"user", "SELECT COUNT(*) FROM tblUserMaster WHERE UserName = ?", "",
         [&](const db::Database& c, const QString& name) {
             company::users::User u;
             u.name = name;
             u.groupId = adminGroup;
             return company::users::save(c, u, "pw-1", "pw-1", {}).ok;
         }},
    };
    ui::setPrompter(&shared);
    // Each station writes through its own connection only: the activity log,
    // which goes through the program's one connection, is left out here.
    const db::Database program = gLogin().gAdoConnection;
    gLogin().gAdoConnection = db::Database();
    const db::ServerConfig cfg = server->config();
    for (const Kind& k : kinds) {
        for (int trial = 0; trial < 6; ++trial) {
            SCOPED_TRACE(std::string(k.what) + " trial " + std::to_string(trial));
            const QString name = QStringLiteral("TWIN%1%2").arg(QString::fromLatin1(k.what).left(3).toUpper()).arg(trial);
            shared.shown.clear();
            std::atomic<int> stored{0};
            QString failure;
            auto save = [&](const db::Database& c) {
                if (k.save(c, name)) ++stored;
            };
            stationsAtOnce(cfg, dbName, save, save, &failure);
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
            EXPECT_EQ(stored, 1) << shared.shown.join(" | ").toStdString();
            EXPECT_EQ(db::toInt(db.scalar(QString::fromLatin1(k.countSql), {name})), 1);
            bool told = false;
            for (const QString& t : shared.shown) {
                EXPECT_FALSE(t.contains("UNIQUE", Qt::CaseInsensitive) || t.contains("duplicate key") ||
                             t.contains("constraint") || t.contains("locked"))
                    << t.toStdString();
                told = told || t.contains(QString::fromLatin1(k.refusal));
            }
            if (*k.refusal) {
                EXPECT_TRUE(told) << shared.shown.join(" | ").toStdString();
            }
        }
    }
    gLogin().gAdoConnection = program;
    ui::setPrompter(&*prompts);
}

// A price list deleted while another station's price updater shows it: the
// updater's save is refused in plain words and no row of the list is left.
// Run at the same moment, one of the two goes through and no row is ever
// left without its list.
TEST_P(MasterStationsTest, ThePriceUpdaterOfADeletedListIsRefused)
{
    StationRacePrompts shared;
    ui::setPrompter(&shared);
    const db::ServerConfig cfg = server->config();
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE(trial);
        PriceListInput pl;
        pl.name = QStringLiteral("GOING%1").arg(trial);
        pl.calculationType = "BasedonSRate";
        const qint64 plid = savePriceList(db, pl, false);
        ASSERT_GT(plid, 0);
        QVector<qint64> plids;
        QVector<QString> heads;
        for (const PriceListColumn& c : updaterColumns(db)) {
            plids << c.plid;
            heads << priceColumnHeading(c);
        }
        const int col = int(plids.indexOf(plid));
        ASSERT_GE(col, 0);
        QVector<PriceUpdaterRow> rows = updaterRows(db, updaterColumns(db), 0, {});
        ASSERT_EQ(rows.size(), 1);
        rows[0].cells[col] = "5";
        shared.shown.clear();
        std::atomic<int> saved{0}, deleted{0};
        QString failure;
        auto remove = [&](const db::Database& c) {
            if (vouchers::MasterDelete(c).run("PriceList", plid, pl.name) == vouchers::DeleteOutcome::Deleted) ++deleted;
        };
        auto update = [&](const db::Database& c) {
            if (savePriceUpdater(c, plids, heads, rows)) ++saved;
        };
        if (trial == 0) {
            // The delete first, then the save of the window left open.
            db::Database other = station();
            remove(other);
            update(db);
            EXPECT_EQ(saved, 0);
            ASSERT_FALSE(shared.shown.isEmpty());
            EXPECT_EQ(shared.shown.last(), "The price list " + pl.name +
                                               " was deleted at another workstation. Nothing is saved; close this "
                                               "window and open it again.");
        } else {
            // At the same moment: the save first, and the delete is refused
            // as the list changed since its question (or, asked after the
            // save was stored, deletes the list with the saved rows); or the
            // delete first, and the save is refused. Never neither.
            const db::Database program = gLogin().gAdoConnection;
            gLogin().gAdoConnection = db::Database();   // the log: the program's own connection
            stationsAtOnce(cfg, dbName, remove, update, &failure);
            gLogin().gAdoConnection = program;
            EXPECT_GE(saved + deleted, 1) << shared.shown.join(" | ").toStdString();
        }
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        // No row of a list without its list.
        const qint64 rowsLeft = db::toInt(db.scalar("SELECT COUNT(*) FROM tblPriceList WHERE PLID = ?", {plid}));
        const bool listLeft = db.scalar("SELECT 1 FROM tblPriceList WHERE PLID = ? AND ItemID = 0", {plid}).isValid();
        EXPECT_EQ(rowsLeft == 0, !listLeft);
        EXPECT_EQ(listLeft, deleted == 0);
        for (const QString& t : shared.shown) EXPECT_FALSE(t.contains("constraint")) << t.toStdString();
    }
    ui::setPrompter(&*prompts);
}

// Names that only look alike are one name: two stations adding at the same
// moment the plain name and a look-alike of it (letter case, trailing blanks,
// a zero-width space pasted from a web page, no-break spaces, a double blank
// inside) store it once, as the user sees it: no invisible character, no blank
// at either end, one blank between words. Users' names as masters' names.
TEST_P(MasterStationsTest, LookAlikeNamesFromTwoStationsAreOneName)
{
    struct Kind {
        const char* what;
        const char* namesSql;   // every stored name of the master
        std::function<void(const db::Database&, const QString&)> save;
    };
    auto quiet = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const NameTaken&) {
        } catch (const DuplicateItem&) {
        }
    };
    const std::vector<Kind> kinds = {
        {"category", "SELECT Category FROM tblCategories",
         [&](const db::Database& c, const QString& name) {
             categories::Category x;
             x.name = name;
             quiet([&] { categories::insert(c, x); });
         }},
        {"manufacturer", "SELECT MnfName FROM tblManufacturers",
         [&](const db::Database& c, const QString& name) {
             manufacturers::Manufacturer m{0, name, name, "", {}};
             quiet([&] { manufacturers::save(c, m, false); });
         }},
        {"price list", "SELECT DISTINCT PriceList FROM tblPriceList",
         [](const db::Database& c, const QString& name) {
             PriceListInput p;
             p.name = name;
             p.calculationType = "BasedonSRate";
             savePriceList(c, p, false);
         }},
        {"account group", "SELECT AccountGroup FROM tblAccountGroup",
         [](const db::Database& c, const QString& name) { saveAccountGroup(c, "Fixed Asset", name, false, 0, {}); }},
        {"ledger", "SELECT LAliasName FROM tblLedger",
         [](const db::Database& c, const QString& name) {
             LedgerInput l;
             l.name = name;
             l.groupText = "Indirect Expense";
             l.groupId = 15;
             l.opBalance = "0";
             LedgerLogic(c).save(l, false);
         }},
        {"item", "SELECT ItemName FROM tblItemMaster",
         [&](const db::Database& c, const QString& name) {
             ItemRecord r;
             r.itemCode = name;
             r.itemName = name;
             r.categoryId = 2;
             r.mnfId = 1;
             r.manufacturer = "CIPLA LTD";
             quiet([&] { itemmaster::save(c, r, false); });
         }},
        {"user", "SELECT UserName FROM tblUserMaster",
         [&](const db::Database& c, const QString& name) {
             company::users::User u;
             u.name = name;
             u.groupId = db::toInt(c.scalar("SELECT MIN(ID) FROM tblUserGroupMaster"));
             company::users::save(c, u, "pw-1", "pw-1", {});
         }},
    };
    const QChar zeroWidth(0x200B), noBreak(0x00A0);
    struct Variant {
        const char* what;
        std::function<QString(const QString&)> of;
    };
    const std::vector<Variant> variants = {
        {"as typed", [](const QString& n) { return n; }},
        {"lower case", [](const QString& n) { return n.toLower(); }},
        {"trailing blanks", [](const QString& n) { return n + "   "; }},
        {"zero-width space", [&](const QString& n) { return n + zeroWidth; }},
        {"no-break spaces", [&](const QString& n) { return QString(noBreak) + QString(n).replace(' ', noBreak); }},
        {"double blanks inside", [](const QString& n) { return QString(n).replace(' ', "  "); }},
        {"a no-break space beside a blank", [&](const QString& n) {
             return QString(n).replace(' ', QString(noBreak) + ' ');
         }},
    };
    StationRacePrompts shared;
    ui::setPrompter(&shared);
    const db::Database program = gLogin().gAdoConnection;
    gLogin().gAdoConnection = db::Database();
    const db::ServerConfig cfg = server->config();
    for (const Kind& k : kinds) {
        for (size_t v = 0; v < variants.size(); ++v) {
            SCOPED_TRACE(std::string(k.what) + ", " + variants[v].what);
            const QString plain =
                QStringLiteral("LOOK %1 %2 TAB").arg(QString::fromLatin1(k.what).left(3).toUpper()).arg(v);
            const QString alike = variants[v].of(plain);
            QString failure;
            stationsAtOnce(
                cfg, dbName, [&](const db::Database& c) { k.save(c, plain); },
                [&](const db::Database& c) { k.save(c, alike); }, &failure);
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
            QStringList stored;
            for (const db::Row& r : db.rows(QString::fromLatin1(k.namesSql)))
                if (cleanName(db::toText(r[0])).compare(plain, Qt::CaseInsensitive) == 0) stored << db::toText(r[0]);
            ASSERT_EQ(stored.size(), 1) << stored.join(" | ").toStdString();
            EXPECT_EQ(stored.front().toUpper(), plain) << "stored as the user sees it";
        }
    }
    gLogin().gAdoConnection = program;
    ui::setPrompter(&*prompts);
}

// The name as stored: invisible characters out, every kind of space plain,
// the ends trimmed, a run of blanks inside made one.
TEST(MasterText, ANameIsStoredAsTheUserSeesIt)
{
    const struct {
        QString typed, stored;
    } cases[] = {
        {"PARACETAMOL", "PARACETAMOL"},
        {"PARACETAMOL\u200B", "PARACETAMOL"},
        {"\uFEFFPARA\u200DCETAMOL", "PARACETAMOL"},
        {"  PARACETAMOL  500   ", "PARACETAMOL 500"},
        {"PARACETAMOL \u00A0\u2003 500", "PARACETAMOL 500"},
        {"PARACETAMOL\u200B \u200B 500", "PARACETAMOL 500"},
        {"\u00A0PARACETAMOL\u00A0500\u2003", "PARACETAMOL 500"},
        {"PARACETAMOL\u00AD500", "PARACETAMOL500"},
        {"\u200B \u00A0", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(cleanName(c.typed), c.stored) << c.typed.toStdString();
    EXPECT_EQ(nameRefusal("category", "\u200B\u00A0"), "Please enter the category.");
    EXPECT_EQ(nameRefusal("category", QString(100, QChar('N')) + "\u200B   "), "");
}

} // namespace

VARNOK_DB_TEST(MasterStationsTest);
