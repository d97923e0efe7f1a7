#pragma once
// Fixture of the voucher window tests: the window's children by name, a
// closed window's end, and a line typed into the grid as a user types it.

#include "VoucherFixture.h"

#include "core/ui/GridEditController.h"
#include "vouchers/LinesGrid.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

class VoucherWindowTestBase : public VoucherDbTest {
protected:
    template <typename T>
    static T* child(QWidget* w, const char* name)
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    // True once a closed window (deleted on close) is gone.
    template <typename T>
    static bool gone(const QPointer<T>& w)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull();
    }
    // Types a line into the grid: the ledger chosen from the list, the amount.
    static void typeLine(vouchers::LinesGrid* g, int row, const QString& ledger, const QString& amount)
    {
        g->ctl->goTo(row, 1);
        g->chooseLedger(ledger);
        g->ctl->goTo(row, 2);
        g->txtfloat->setText(amount);
        emit g->txtfloat->textEdited(amount);
        g->ctl->leaveCell();
    }
};
