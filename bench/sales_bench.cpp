// Sales bill arithmetic on a 200-line bill:
//   SalesCalcAmounts200    CalcAmounts over 200 lines and the totals (no widgets)
//   SalesQtyKeyPress200    a key press in the quantity editor of the sales bill
//                          window holding 200 lines: the cell, every line and all
//                          totals updated (the window's whole key path)
// Needs the QApplication of bench/main.cpp; the window runs on a small
// generated SQLite company database.

#include "DataGenerator.h"

#include "core/Globals.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Prompt.h"
#include "sales/SalesBillCalc.h"
#include "sales/SalesColumns.h"
#include "sales/frmOlvoSales.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <benchmark/benchmark.h>

namespace {

// Times the arithmetic of one generated bill twice: alone on an in-memory table, then through a
// real sales window. Both runs fill their lines with fillLine, which writes to either kind of
// table, so the two work on the same figures. The window run also needs a database, the global
// login state and a prompter that answers by itself, all set before the window is made.
constexpr int kLines = 200;

// Line i: rate, quantity, free and GST of a varied bill.
template <typename Table>
void fillLine(Table& t, int r)
{
    using namespace sales;
    static const char* rates[] = {"0", "2.5", "6", "9", "14"};
    const QString half = rates[r % 5];
    t.setItemId(r, r);
    t.setCell(r, ColItemCode, QString("IT%1").arg(r));
    t.setCell(r, ColItemName, QString("Item %1").arg(r));
    t.setCell(r, ColBatch, "B1");
    t.setCell(r, ColRate, QString::number(10 + r % 37 + 0.35, 'f', 2));
    t.setCell(r, ColQty, QString::number(1 + r % 9));
    t.setCell(r, ColFree, r % 7 == 0 ? "1" : "");
    t.setCell(r, ColCgstPer, half);
    t.setCell(r, ColSgstPer, half);
    t.setCell(r, ColIgstPer, "0");
    t.setCell(r, ColCessPer, r % 11 == 0 ? "1" : "0");
    t.setCell(r, ColRateIncl, r % 2 ? "Yes" : "No");
    t.setCell(r, ColDiscPer, r % 4 == 0 ? "5" : "");
}

void SalesCalcAmounts200(benchmark::State& state)
{
    // Row 0 is not a bill line, so lines run from 1 to kLines.
    sales::MemoryLineTable t(kLines + 1);
    for (int r = 1; r <= kLines; ++r) fillLine(t, r);
    sales::CalcSettings s;
    s.companyStateCode = 32;
    sales::BillBoxes b;
    // Same state as the company, to match lines that carry CGST and SGST but zero IGST.
    b.stateCode = 32;
    b.discPer = 2;
    b.billDate = QDate(2025, 4, 1);
    for (auto _ : state) {
        sales::CalcAmounts(t, b, s);
        benchmark::DoNotOptimize(b.balance);
    }
    state.SetLabel(b.balance.toStdString());
}
BENCHMARK(SalesCalcAmounts200)->Unit(benchmark::kMicrosecond);

class QuietPrompter : public ui::Prompter {
public:
    // Answers at once, so no question can stop the timed loop waiting for a user.
    int ask(const ui::PromptRequest& req) override { return (req.buttons & ui::Ok) ? ui::Ok : ui::Yes; }
    QString input(const QString&, const QString&, const QString& def, bool* ok) override
    {
        if (ok) *ok = true;
        return def;
    }
};

void SalesQtyKeyPress200(benchmark::State& state)
{
    // Static because the early return on a database error leaves it installed.
    static QuietPrompter quiet;
    ui::setPrompter(&quiet);
    bench::GenSizes sizes;
    sizes.items = 500;
    sizes.batches = 1000;
    sizes.stockRows = 5000;
    sizes.voucherRows = 5000;
    sizes.customers = 50;
    sizes.suppliers = 10;
    sizes.manufacturers = 20;
    sizes.busyPartyPostings = 100;
    try {
        gLogin().gAdoConnection = bench::benchDatabase(db::Engine::SQLite, sizes);
    } catch (const db::DbError& e) {
        state.SkipWithError(e.what());
        return;
    }
    gLogin().gAppDate = QDate(2025, 4, 1);
    gLogin().gApp = "varnok_bench";
    gLogin().gBlnAdmin = true;
    gLogin().gAccessLevel.clear();

    auto* w = new sales::frmOlvoSales;
    w->resize(1280, 800);
    w->LoadWindow("Sales", false, 0, "", false);
    w->show();
    QApplication::setActiveWindow(w);
    // Waits at most two seconds for activation, then goes on regardless.
    QElapsedTimer wait;
    wait.start();
    while (!w->isActiveWindow() && wait.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);

    sales::QTableLineTable t(w->msg);
    // Row 0, the 200 lines and one empty row after them.
    w->msg->setRowCount(kLines + 2);
    for (int r = 1; r <= kLines; ++r) fillLine(t, r);
    w->CalcAmounts();
    w->gridController()->goTo(kLines / 2, sales::ColQty);
    QLineEdit* editor = w->txtfloat;
    editor->setFocus();
    editor->setText("5");
    // Cursor at the end with nothing selected, so the 7 is appended.
    editor->end(false);

    // Alternates 5 to 57 and back to 5, so the text never grows and every press changes the
    // quantity.
    bool grow = true;
    for (auto _ : state) {
        const int key = grow ? Qt::Key_7 : Qt::Key_Backspace;
        const QString text = grow ? "7" : "\b";
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        // sendEvent returns only after the handlers have run, so their work falls inside the
        // timing.
        QApplication::sendEvent(editor, &press);
        QApplication::sendEvent(editor, &release);
        grow = !grow;
    }
    state.SetLabel(w->txtBalance->text().toStdString());
    w->setProperty("closeConfirmed", true);
    delete w;
    ui::setPrompter(nullptr);
}
// An even count ends on a Backspace, so the label shows the balance at quantity 5.
BENCHMARK(SalesQtyKeyPress200)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
