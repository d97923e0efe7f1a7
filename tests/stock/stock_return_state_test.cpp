// The sales return window's place of supply follows the party chosen: a
// party without a state of the list (the walk-in customer of older books, a
// party in state 0) buys where the shop is, whatever party came before.
#include "StockFixture.h"

#include "masters/parties/LedgerSelection.h"
#include "stock/frmStockJournal.h"
#include "ui/UiHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

using namespace stock;

class StockReturnStateTest : public StockDbTest {
protected:
    void TearDown() override
    {
        delete w;
        gLedgerSelection().clear();
        StockDbTest::TearDown();
    }
    // The party as the party picker hands it back, then the focus back in the party box.
    void choose(qint64 lid, const QString& name)
    {
        w->txtParty->clearFocus();
        QApplication::processEvents();
        LedgerSelection& sel = gLedgerSelection();
        sel.clear();
        sel.set("LedgerID", QString::number(lid));
        sel.set("LedgerName", name);
        w->txtParty->setFocus();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    frmStockJournal* w = nullptr;
};

TEST_P(StockReturnStateTest, APartyWithoutAStateTakesTheCompanysState)
{
    addParty(200, "HYD PHARMA", "CUSTOMER", 36);
    addParty(201, "OLD CUSTOMER", "CUSTOMER", 0);
    db.exec("INSERT INTO tblStates (StateId, StateCode, State, StateType) VALUES (0, '00', 'Other', 'STATE')");
    db.exec("UPDATE tblLedger SET StateID = NULL WHERE LID = 100");

    w = new frmStockJournal;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1280, 800);
    w->SetFormLayout(SalesReturn);
    w->mEnumWinMode = SalesReturn;
    w->setWindowTitle(kindOfMode(SalesReturn));
    ASSERT_TRUE(w->LoadWindow(kindOfMode(SalesReturn), false, 0));
    ASSERT_TRUE(uitest::activate(w));
    // State 0 is no place a new document is offered.
    EXPECT_LT(w->cboState->findData(0), 0);

    for (const auto& [lid, name] : std::vector<std::pair<qint64, QString>>{{100, "<GENERAL CUSTOMER>"},
                                                                          {201, "OLD CUSTOMER"}}) {
        SCOPED_TRACE(name.toStdString());
        choose(200, "HYD PHARMA");
        EXPECT_EQ(w->txtParty->text(), "HYD PHARMA");
        EXPECT_GE(w->cboState->findData(36), 0) << w->cboState->count();
        EXPECT_EQ(w->cboState->currentData().toInt(), 36);
        choose(lid, name);
        EXPECT_EQ(w->txtParty->text(), name);
        EXPECT_EQ(w->cboState->currentData().toInt(), 32);
    }
}

VARNOK_DB_TEST(StockReturnStateTest);
