#pragma once
// A company for the accounts voucher tests: a salesman, two customers (the
// first party, LID 102, in this state and one in another state), a supplier,
// expense ledgers and the three GST ledgers.

#include "core/Globals.h"
#include "core/db/Dialect.h"
#include "support/DbTest.h"
#include "vouchers/VoucherAsk.h"
#include "vouchers/VoucherStore.h"

// The store as the windows drive it: the starting-number question (through
// the documents' asking loop, which shows a refusal) and the delete question
// are asked through the prompt layer (the store asks nothing).
class AskingVoucherStore : public vouchers::VoucherStore {
public:
    using VoucherStore::VoucherStore;
    vouchers::SaveResult save(vouchers::AccountsVoucher& v)
    {
        return document::askThrough([&](const document::Answers& a) { return VoucherStore::save(v, a); });
    }
    vouchers::SaveResult saveNote(vouchers::AccountsVoucher& v)
    {
        return document::askThrough([&](const document::Answers& a) { return VoucherStore::saveNote(v, a); });
    }
    bool deleteEntry(const vouchers::AccountsVoucher& v, bool* deleted = nullptr)
    {
        return vouchers::deleteAsking(*this, v, deleted);
    }
};

class VoucherDbTest : public DbTest {
protected:
    static constexpr qint64 kCash = 3, kBank = 4, kCustomer = 102, kFarCustomer = 103, kSupplier = 104;
    static constexpr qint64 kRent = 150, kDiscount = 151, kFreight = 41;
    static constexpr qint64 kSgst = 160, kCgst = 161, kIgst = 162;
    static constexpr qint64 kSalesman = 7;

    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gAppDate = QDate(2025, 4, 10);
        gLogin().gFyStartDate = QDate(2025, 4, 1);
        gLogin().gAccessLevel.clear();
        gLogin().gUserName = "ADMIN";
        gLogin().gCompanyName = "MEDI STORES";
        gSettings().gStateCode = 32;
        gSettings().gAmtFormat = "#0.00";
        db.exec("INSERT INTO tblEmployeeMaster (Empid, EmpCode, EmpFname) VALUES (?, 'S1', 'SALESMAN')", {kSalesman});
        addLedger(kCustomer, "ANAND MEDICALS", "CUSTOMER", 10, 32);
        addLedger(kFarCustomer, "BANGALORE PHARMA", "CUSTOMER", 10, 29);
        addLedger(kSupplier, "CIPLA DIST", "SUPPLIER", 11, 32);
        addLedger(kRent, "RENT", "InDirect Expense", 9, 32);
        addLedger(kDiscount, "SALES DISCOUNT", "InDirect Expense", 9, 32);
        addLedger(kSgst, "SGST INPUT", "Duties & Taxes", 15, 32);
        addLedger(kCgst, "CGST INPUT", "Duties & Taxes", 15, 32);
        addLedger(kIgst, "IGST INPUT", "Duties & Taxes", 15, 32);
    }

    void addLedger(qint64 lid, const QString& alias, const QString& group, qint64 groupId, int state)
    {
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, StateID) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {lid, alias, alias, group, groupId, state});
    }

    AskingVoucherStore store() const { return AskingVoucherStore(db, 32); }

    // A new voucher of the kind with the header ledger on a side and lines.
    vouchers::AccountsVoucher voucher(const QString& kind, const QString& side, qint64 header,
                                      std::vector<std::pair<qint64, double>> lines)
    {
        vouchers::AccountsVoucher v;
        v.kind = kind;
        v.vchId = store().nextVchId();
        v.vchNo = QString::number(store().nextAutoNum(kind));
        v.vchDate = QDate(2025, 4, 10);
        v.drCr = side;
        v.headerLedger = header;
        v.headerText = alias(header);
        v.salesManId = kSalesman;
        v.chequeDate = v.vchDate;
        v.stateId = 32;
        for (const auto& [lid, amount] : lines)
            v.lines.push_back({lid, alias(lid), amount});
        return v;
    }
    // A new note to a party.
    vouchers::AccountsVoucher note(const QString& kind, qint64 party, std::vector<std::pair<qint64, double>> lines)
    {
        vouchers::AccountsVoucher v = voucher(kind, "Dr", 0, std::move(lines));
        v.noteParty = party;
        v.partyText = alias(party);
        return v;
    }

    QString alias(qint64 lid) const
    {
        return db::toText(db.scalar("SELECT LAliasName FROM tblLedger WHERE LID = ?", {lid}));
    }
    int count(const QString& sql, const db::Params& p = {}) const { return int(db::toInt(db.scalar(sql, p))); }
    int notes() const { return count("SELECT COUNT(*) FROM tblNotes"); }
    int postings() const { return count("SELECT COUNT(DISTINCT MainID) FROM tblVoucher"); }
    // Debit less credit of a ledger over its postings of a kind.
    double net(qint64 lid, const QString& kind = {}) const
    {
        if (kind.isEmpty())
            return db::toDouble(db.scalar("SELECT SUM(AmountD - AmountC) FROM tblVoucher WHERE DrLID = ?", {lid}));
        return db::toDouble(
            db.scalar("SELECT SUM(AmountD - AmountC) FROM tblVoucher WHERE DrLID = ? AND TrType = ?", {lid, kind}));
    }
};
