// The product list: one search at a time, every item with a manufacturer row
// when a box is cleared, and the workbook.

#include "ItemFixture.h"
#include "masters/items/frmProductList.h"
#include "support/DbTest.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include "core/ui/Desktop.h"

using namespace masters;

namespace {

class ProductListTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped()) return;
        itemtest::addManufacturer(db, 1, "ZYDUS", "ZY");
        itemtest::addManufacturer(db, 2, "ABBOTT", "AB");
        itemtest::addItem(db, {1, "P1", "PARA 500", "paracetamol", 1, 1, 1});
        itemtest::addItem(db, {2, "P2", "CROCIN", "paracetamol", 0, 1, 2});
        itemtest::addItem(db, {3, "A1", "AMOX 250", "amoxycillin", 1, 1, 2});
        itemtest::addItem(db, {4, "N1", "NO MAKER", "paracetamol", 1, 1, 99});
        w = new frmProductList;
    }
    void TearDown() override
    {
        delete w.data();
        DbTest::TearDown();
    }
    QStringList names() const
    {
        QStringList l;
        auto* g = w->findChild<QTableWidget*>("msg");
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->item(r, 2))
                l << g->item(r, 2)->text();
        return l;
    }
    QPointer<frmProductList> w;
};

TEST_P(ProductListTest, SearchesOneBoxAtATime)
{
    w->findChild<QComboBox*>("cboComposition")->setEditText("CETAMOL");
    EXPECT_EQ(names(), (QStringList{"CROCIN", "PARA 500"}));   // by manufacturer, inactive too
    auto* g = w->findChild<QTableWidget*>("msg");
    EXPECT_EQ(g->item(0, 4)->text(), "PARACETAMOL");
    EXPECT_EQ(g->horizontalHeaderItem(1)->text(), "MnfName");
    EXPECT_EQ(g->rowCount(), 3);   // rows and the empty row

    w->findChild<QLineEdit*>("txtproductName")->setText("amox");
    EXPECT_EQ(names(), QStringList{"AMOX 250"});                 // the composition is not kept
    w->findChild<QLineEdit*>("txtproductName")->setText("");
    EXPECT_EQ(names(), (QStringList{"AMOX 250", "CROCIN", "PARA 500"}));   // never the one without maker
    w->findChild<QLineEdit*>("txtRack")->setText("%");
    EXPECT_TRUE(names().isEmpty());                              // a literal %
}

TEST_P(ProductListTest, Workbook)
{
    w->findChild<QLineEdit*>("txtproductName")->setText("A");
    QString opened;
    ui::setOpenHandler([&](const QUrl& u) { opened = u.toLocalFile(); return true; });
    const QString path = w->exportToExcel();
    ui::setOpenHandler({});
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(opened, path);
}

// A NUL character pasted into a search box is left out where the text meets
// the database: the search runs, no database message is shown.
TEST_P(ProductListTest, ANulCharacterPastedIntoASearchBoxIsLeftOut)
{
    w->findChild<QLineEdit*>("txtproductName")->setText(QStringLiteral("am") + QChar(0) + QStringLiteral("ox"));
    EXPECT_EQ(names(), QStringList{"AMOX 250"});
    w->findChild<QComboBox*>("cboComposition")->setEditText(QStringLiteral("CETA") + QChar(0));
    EXPECT_EQ(names(), (QStringList{"CROCIN", "PARA 500"}));
    EXPECT_TRUE(prompts->texts().isEmpty());
}

VARNOK_DB_TEST(ProductListTest);

} // namespace
