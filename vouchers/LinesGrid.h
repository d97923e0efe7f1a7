#pragma once
// The lines grid of the voucher and note windows: "No", "Ledger", "Amount",
// the ledger list floated over column 1 and the amount box over column 2,
// each line's ledger id kept with its row, the last row always empty.

#include "vouchers/AccountsVoucher.h"
#include "vouchers/VoucherStore.h"

#include <QObject>

namespace document { class FigureReader; }

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace ui { class GridEditController; }

namespace vouchers {

class LinesGrid : public QObject {
    Q_OBJECT
public:
    explicit LinesGrid(QWidget* parent);

    QTableWidget* msg;
    QComboBox* cbo;         // ledger editor
    QLineEdit* txtfloat;    // amount editor
    ui::GridEditController* ctl;

    // Fills the ledger editor (text = alias, data = LID).
    void setLedgers(const std::vector<std::pair<qint64, QString>>& ledgers);
    // The lines as the grid shows them. With `strict` every amount is read
    // through it, once, as a save reads it (the first that is no amount is
    // kept there, naming its line and row); without, as the running total
    // reads a cell.
    std::vector<VoucherLine> lines(document::FigureReader* strict = nullptr) const;
    // The amounts' texts as the grid shows them, for the close question.
    QString amountTexts() const;
    void setLines(const std::vector<VoucherLine>& lines);
    void clear();
    qint64 rowLedger(int row) const;
    void setRowLedger(int row, qint64 id);
    // Closing a voucher with unsaved changes asks first; true when it may close.
    static bool mayClose(bool changed);
    // Puts the focus on line 1's ledger with the editor open.
    void focusFirst();
    // After a refused save (the message shown, the lines as the store left
    // them): the focus on the amount of the line it names (or line 1).
    void focusRefusal(const document::Refusal& r);
    // A figure the window could not read: the message shown, the focus on
    // the amount of the row it names; the grid stays as typed.
    void showFigureRefusal(const document::Refusal& r);
    // Chooses a ledger for the current line, as choosing it in the list does.
    void chooseLedger(const QString& alias);

signals:
    void totalChanged();
    void ledgerChosen(qint64 lid);
    void pastEnd();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void renumber();
    void onAmountEdited(const QString& text);
    void onLedgerLeft(int row);
};

} // namespace vouchers
