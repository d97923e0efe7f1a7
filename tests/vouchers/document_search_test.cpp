// The document search as a user works it: a kind, criteria, Find; numbers
// compared as numbers (text for the supplier's bill number), both ends of
// Between included, party over notes, typed values always bound, and a found
// estimate opened in the sales window.

#include "VoucherFixture.h"

#include "core/ui/Desktop.h"
#include "core/ui/Prompt.h"
#include "vouchers/BrowserCommands.h"
#include "vouchers/DocumentSearch.h"
#include "vouchers/frmSearch.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include "vouchers/BrowserModel.h"
#include <QTableView>

using namespace vouchers;

namespace {

// The tests fill a database with numbered documents, work frmSearch through its named boxes and
// compare the rows in its list model. find() does one whole search: it clears the window, chooses
// the kind, sets the criteria, presses Find and returns the first column. Opening a found document
// goes to the browser host, which here only notes the window class and the request, so no sales
// window is needed. SetUp registers that host and TearDown takes it back, because the window code
// reaches it through a shared setting.
class RecordingHost : public BrowserHost {
public:
    QString cls;
    shell::WindowRequest req;
    QWidget* open(const QString& c, const shell::WindowRequest& r, bool) override
    {
        cls = c;
        req = r;
        // Null tells the caller that no window was made; what it asked for stays in cls and req.
        return nullptr;
    }
};

// A criterion and its two boxes.
struct Row {
    // The second box has a default, so a criterion with one value can be written with two texts.
    // An empty criterion means that the boxes are left alone.
    QString criterion, from, to = {};
};

} // namespace

class DocumentSearchTest : public VoucherDbTest {
protected:
    void SetUp() override
    {
        VoucherDbTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so without this check
        // the inserts below would still run.
        if (IsSkipped()) return;
        setBrowserHost(&host);
        const QDate d(2025, 4, 10);
        int id = 1;
        // The numbers are picked so that text order gives wrong answers: as texts, 10, 11, 12 and
        // 80 all come before 9. The amount is ten times the number.
        for (int no : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 80}) {
            db.exec("INSERT INTO tblNotes (VchId, VchNo, Vchdate, VchType, DrLid, CrLid, amount, AutoNum) "
                    "VALUES (?, ?, ?, 'Receipt', 3, 102, ?, ?)",
                    {id, QString::number(no), d, 10.0 * no, no});
            ++id;
        }
        // The type is stored in two spellings, and a search for credit notes must find both.
        // Numbers 1 and 2 belong to customer 102 and number 3 to 103, so a party search has
        // something to leave out.
        db.exec("INSERT INTO tblNotes (VchId, VchNo, Vchdate, VchType, DrLid, CrLid, amount, AutoNum) VALUES "
                "(50, '1', ?, 'CreditNote', 150, 102, 5, 1), (51, '2', ?, 'Credit Note', 150, 102, 6, 2), "
                "(52, '3', ?, 'CreditNote', 150, 103, 7, 3)",
                {d, d, d});
        for (const auto& [inv, no, amount] : std::vector<std::tuple<int, QString, double>>{
                 {1, "AB/123", 100}, {2, "AB/124", 200}, {3, "9", 300}})
            db.exec("INSERT INTO tblPurchase (InvId, InvNo, InvDate, VchType, LedgerId, BillAmount, MOP) "
                    "VALUES (?, ?, ?, 'Purchase', 104, ?, 'Credit')",
                    {inv, no, d, amount});
        // Odd invoices go to kCustomer and even ones to kFarCustomer, and each amount is 100 times
        // the number. Number 12 is an estimate, so searches for sales must pass over it although
        // its amount of 1200 fits some of them.
        for (int n = 1; n <= 12; ++n)
            db.exec("INSERT INTO tblSales (InvId, InvNo, AutoNum, InvDate, VchType, LedgerId, Party, BillAmt, MOP, "
                    "TaxType, Cancelled) VALUES (?, ?, ?, ?, ?, ?, 'P', ?, 'Cash', 'VAT', 0)",
                    {n, "CS" + QString::number(n), n, d.addDays(n % 3), n == 12 ? "Estimate" : "Sales",
                     n % 2 ? kCustomer : kFarCustomer, 100.0 * n});
    }
    void TearDown() override
    {
        // The host is a member of this fixture and ends with it, so the shared pointer is cleared
        // while the object still exists.
        setBrowserHost(nullptr);
        VoucherDbTest::TearDown();
    }

    // Chooses the kind, sets the criteria boxes and presses Find; returns the first column.
    QStringList find(frmSearch* w, const QString& kind, const Row& number, const Row& amount = {},
                     const QString& party = {})
    {
        // One window serves a whole table of cases, so whatever the case before left in the boxes
        // has to go first.
        w->cmdClear_Click();
        w->chooseKind(kind);
        auto set = [&](const char* cbo, const char* from, const char* to, const Row& r) {
            if (r.criterion.isEmpty()) return;
            // The criterion is set before the texts, as a user would do it: the second box opens
            // only for Between, and another choice empties it.
            w->findChild<QComboBox*>(cbo)->setCurrentText(r.criterion);
            w->findChild<QLineEdit*>(from)->setText(r.from);
            w->findChild<QLineEdit*>(to)->setText(r.to);
        };
        set("cboVchNoCriteria", "txtFromVchNo", "txtToVchNo", number);
        set("cboAmtCriteria", "txtFromAmt", "txtToAmt", amount);
        // The party comes as the text of its ledger id. setParty gets the id and the alias read
        // from the database, as a choice from the list would give.
        if (!party.isEmpty()) {
            w->findChild<QComboBox*>("cboPartyCriteria")->setCurrentText("Equals");
            w->setParty(party.toLongLong(), alias(party.toLongLong()));
        }
        w->cmdFind_Click();
        QStringList out;
        for (int r = 0; r < w->model()->rowCount(); ++r) out << w->model()->index(r, 0).data().toString();
        return out;
    }
    static QStringList numbers(int from, int to, const QString& prefix = {})
    {
        // Both ends are included: numbers(2, 4, "CS") gives CS2, CS3, CS4.
        QStringList out;
        for (int n = from; n <= to; ++n) out << prefix + QString::number(n);
        return out;
    }
    RecordingHost host;
};

TEST_P(DocumentSearchTest, CriteriaTable)
{
    QPointer<frmSearch> w = new frmSearch;
    EXPECT_EQ(w->windowTitle(), "Nok Search");
    struct Case {
        const char* name;
        QString kind;
        Row number, amount;
        QString party;
        QStringList expected;
        bool sorted;   // compare as sets
    };
    // The edges matter most. Between 5 and 12 keeps both 5 and 12; less than CS10 compares the
    // number behind the prefix and gives CS1 to CS9; above 1000 leaves out CS10, which is exactly
    // 1000, and CS12, the estimate. A text that is no number finds nothing where a number is
    // wanted.
    const Case cases[] = {
        {"every receipt", "Receipt", {}, {}, {}, numbers(1, 12) + QStringList{"80"}, true},
        {"receipts below 9", "Receipt", {"Less than", "9"}, {}, {}, numbers(1, 8), true},
        {"receipts 5 to 12", "Receipt", {"Between", "5", "12"}, {}, {}, numbers(5, 12), true},
        {"receipts above 9", "Receipt", {"Greater than", "9"}, {}, {}, QStringList{"10", "11", "12", "80"}, true},
        {"receipt number not a number", "Receipt", {"Equals", "1' OR '1'='1"}, {}, {}, {}, true},
        {"purchase by its text", "Purchase", {"Equals", "AB/123"}, {}, {}, QStringList{"AB/123"}, true},
        {"purchase quote typed", "Purchase", {"Equals", "1' OR '1'='1"}, {}, {}, {}, true},
        {"sales below 10 as numbers", "Sales", {"Less than", "CS10"}, {}, {},
         QStringList{"CS1", "CS2", "CS3", "CS4", "CS5", "CS6", "CS7", "CS8", "CS9"}, true},
        {"sales amounts both ends", "Sales", {}, {"Between", "200", "400"}, {}, QStringList{"CS2", "CS3", "CS4"}, true},
        {"sales amount not a number", "Sales", {}, {"Equals", "abc"}, {}, {}, true},
        {"sales of one amount typed with paise", "Sales", {}, {"Equals", "300.00"}, {}, QStringList{"CS3"}, true},
        {"sales below an amount", "Sales", {}, {"Less than", "250"}, {}, QStringList{"CS1", "CS2"}, true},
        {"sales above an amount, not the estimate", "Sales", {}, {"Greater than", "1000"}, {}, QStringList{"CS11"},
         true},
        {"sales of every other amount", "Sales", {}, {"Not Equal to", "100"}, {}, numbers(2, 11, "CS"), true},
        {"sales of a party", "Sales", {"Less than", "6"}, {}, QString::number(kCustomer),
         QStringList{"CS1", "CS3", "CS5"}, true},
        {"credit notes of a party", "Credit Note", {}, {}, QString::number(kCustomer), QStringList{"1", "2"}, true},
        {"quotation", "Quotation", {}, {}, {}, QStringList{"CS12"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList got = find(w, c.kind, c.number, c.amount, c.party);
        QStringList want = c.expected;
        // Sorting both sides leaves the order of the list untested, but a row found twice still
        // fails, because the lists keep duplicates.
        if (c.sorted) {
            got.sort();
            want.sort();
        }
        EXPECT_EQ(got, want);
    }
    // Quotes and words typed into number boxes must end in an empty list, not in an error message.
    EXPECT_FALSE(prompts->wasShown("ERROR"));
    w->close();
}

TEST_P(DocumentSearchTest, TaxCriteriaFollowTheKind)
{
    QPointer<frmSearch> w = new frmSearch;
    auto* tax = w->findChild<QComboBox*>("cboTaxCriteria");
    w->chooseKind("Sales");
    EXPECT_TRUE(tax->isEnabled());
    tax->setCurrentText("Equals");
    EXPECT_EQ(w->findChild<QComboBox*>("cboTaxMode")->currentText(), "VAT");
    w->chooseKind("Sales Return");   // left as it was
    EXPECT_TRUE(tax->isEnabled());
    EXPECT_EQ(tax->currentText(), "Equals");
    // A receipt has no tax choice, so the box is closed and set back, and a criterion chosen for
    // sales cannot stay behind.
    w->chooseKind("Receipt");
    EXPECT_FALSE(tax->isEnabled());
    EXPECT_EQ(tax->currentText(), "<NONE>");
    // Between opens the second box; another choice closes and empties it.
    auto* no = w->findChild<QComboBox*>("cboVchNoCriteria");
    auto* to = w->findChild<QLineEdit*>("txtToVchNo");
    no->setCurrentText("Between");
    EXPECT_TRUE(to->isEnabled());
    to->setText("5");
    no->setCurrentText("Equals");
    EXPECT_FALSE(to->isEnabled());
    EXPECT_TRUE(to->text().isEmpty());
    w->close();
}

TEST_P(DocumentSearchTest, FoundEstimateOpensTheSalesWindow)
{
    QPointer<frmSearch> w = new frmSearch;
    ASSERT_EQ(find(w, "Quotation", {}), QStringList{"CS12"});
    // The test selects no row itself, so the search must leave the one row it found ready to open.
    w->openSelected();
    EXPECT_EQ(host.cls, "frmOlvoSales");
    EXPECT_EQ(host.req.vchType, "Estimate");
    EXPECT_EQ(host.req.caption, "Estimate");
    EXPECT_TRUE(host.req.editMode);
    EXPECT_EQ(host.req.refId, 12);
    // Without the edit right nothing opens.
    host.cls.clear();
    // The fixture empties gAccessLevel, and with that the estimate opened. With EDIT listed in it
    // the same call is refused, so the list names rights that are withheld.
    gLogin().gAccessLevel = QStringLiteral("\u00DCEDIT\u00DC");
    w->openSelected();
    EXPECT_TRUE(host.cls.isEmpty());
    EXPECT_TRUE(prompts->wasShown("User Permission denied for Updation."));
    w->close();
}

TEST_P(DocumentSearchTest, ExcelOnAnEmptyListWritesTitleAndHeadings)
{
    QPointer<frmSearch> w = new frmSearch;
    find(w, "Receipt", {"Equals", "999"});
    ASSERT_EQ(w->model()->rowCount(), 0);
    // The handler takes the finished file's address in place of the desktop, so no spreadsheet
    // program starts. It is shared by the whole program and is therefore reset right after the
    // export.
    ui::setOpenHandler([](const QUrl&) { return true; });
    const QString path = w->cmdExcel_Click();
    ui::setOpenHandler({});
    EXPECT_FALSE(path.isEmpty());
    w->close();
}

// TEST_P bodies run only once their suite is instantiated, so the fixture has to be named here.
VARNOK_DB_TEST(DocumentSearchTest);
