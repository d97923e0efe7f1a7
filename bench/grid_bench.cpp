// Moving through a 200-line document grid by Enter: one step of the grid edit
// controller (write-back, next cell, floating editor, focus) per iteration.
// Needs the QApplication of bench/main.cpp.

#include "core/ui/FormStyle.h"
#include "core/ui/GridEditController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Sends synthetic Return keys to a shown grid window and times each press and release as one step.
// GridWindow sets up the grid, its editors and the controller once, before timing starts. Each
// step asks the controller which editor serves the current column, so the key follows the cell as
// it moves. Past the last filled row, the clock stops while the cell goes back to the top.
constexpr int kLines = 200;
constexpr int kColumns = 12;

struct GridWindow {
    QWidget w;
    QTableWidget* grid = new QTableWidget(0, kColumns, &w);
    std::unique_ptr<ui::GridEditController> ctl;

    GridWindow()
    {
        (new QVBoxLayout(&w))->addWidget(grid);
        w.resize(1000, 600);
        // One slot per column; a column left null has no editor, and enter() then sends the key to
        // the grid itself.
        QVector<QWidget*> map(kColumns, nullptr);
        for (int c : {1, 3, 5, 6, 8}) map[c] = new QLineEdit(&w);
        mdlControlManager::SetFormStyle(&w);
        ctl = std::make_unique<ui::GridEditController>(grid, map);
        for (int r = 0; r < kLines; ++r) {
            grid->insertRow(r);
            for (int c = 0; c < kColumns; ++c)
                grid->setItem(r, c, new QTableWidgetItem(QString("%1.%2").arg(r).arg(c)));
        }
        ctl->ensureEntryRow();
        w.show();
        QApplication::setActiveWindow(&w);
        w.activateWindow();
        // Activation comes from the window system through events, so they are handled until it
        // arrives, for about 2 seconds at most.
        QElapsedTimer t;
        t.start();
        while (!w.isActiveWindow() && t.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
        ctl->goTo(0, ctl->firstEditableColumn());
    }
    // The controller was given the grid and editors, which are children of w, so it goes while
    // they still exist.
    ~GridWindow() { ctl.reset(); }

    // Enter on the editor of the current cell, as typed.
    void enter()
    {
        QWidget* target = ctl->editor(grid->currentColumn());
        if (!target) target = grid;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
};

void BM_GridEnterStep(benchmark::State& state)
{
    GridWindow g;
    for (auto _ : state) {
        // Filled rows are 0 to 199, so row 200 is the first one below them.
        if (g.grid->currentRow() >= kLines) {
            state.PauseTiming();
            g.ctl->goTo(0, g.ctl->firstEditableColumn());
            state.ResumeTiming();
        }
        g.enter();
    }
    state.counters["rows"] = g.grid->rowCount();
}
BENCHMARK(BM_GridEnterStep)->Unit(benchmark::kMicrosecond);

} // namespace
