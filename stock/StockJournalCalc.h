#pragma once
// The arithmetic of a stock voucher: a line's tax, taxable value and amount
// from its figures, the voucher's totals, and the tax percentages of its lines
// from the item master under the voucher's tax mode and place of sale. It
// works on numbers (LineFigures, StockDocument); the overloads for the
// window's voucher take its cells as they show (shownFigures, shownDocument)
// and put the results back into them.

#include "core/GstRules.h"
#include "stock/StockJournal.h"

#include <QHash>

namespace stock {

// An item's tax percentages as the item master holds them.
struct ItemTaxRates {
    double cgst = 0, sgst = 0, igst = 0, gst = 0, cst = 0;
};
using ItemTaxTable = QHash<qint64, ItemTaxRates>;

class StockJournalCalc {
public:
    // taxOnFree: the setting BLNTAXONFREE (free goods bear tax).
    explicit StockJournalCalc(int companyStateCode, QString amtFormat = QStringLiteral("#0.00"), bool taxOnFree = true);

    // The rate a line is priced at (sales rate for delivery notes and sales
    // returns, purchase rate for the others) and the column of its
    // tax-inclusive flag.
    static int rateColumn(int mode);
    static int rateFlagColumn(int mode);

    // The line computation after a cell of `changedColumn` was typed: tax
    // amounts (unless the CGST amount itself was typed), taxable value, cess
    // and amount, by the documents' line-tax arithmetic (free goods taxed by
    // the setting, an inclusive rate holding the cess too, every amount to
    // the paisa).
    void computeLine(JournalLine& l, int mode, int changedColumn) const;
    void computeLine(LineFigures& f, int mode, int changedColumn) const;

    // A text typed into a quantity, rate or CGST amount cell of line `index`:
    // the cell takes it, a positive Qty+ clears Qty- and the other way round,
    // the line is computed (not for the PTR cell) and the totals follow.
    void typed(Voucher& v, size_t index, int column, const QString& text) const;

    // Serial numbers, the intra/inter-state flag and the totals.
    void CalculateAmount(Voucher& v) const;
    void CalculateAmount(StockDocument& d) const;

    // The extra charges into the totals: the amounts of the charges whose
    // operation is "+" become the other expenses, all others the discount
    // (both in the amount format); then the totals.
    void GetCarges(Voucher& v) const;

    // Tax percentages of one line (index) or of every line (index < 0) from
    // the item rates under the voucher's tax mode and place of sale; the
    // columns the mode does not use are cleared, each line is computed again
    // and then the totals. GST also sets the tax type.
    void ChangeTaxPercentages(Voucher& v, int index, const ItemTaxTable& rates) const;

    // The GSTR-1 section of a GST voucher as it now stands, by the rule of the
    // sales bills: "GSTR1 B2B" for a registered party, "GSTR1 B2CL" for an
    // inter-state one above the limit of the voucher's date, else "GSTR1 B2CS".
    // Other tax modes keep the chosen type.
    void setGstSection(Voucher& v) const;
    void setGstSection(StockDocument& d) const;

    bool interState(const VoucherHeader& v) const { return v.stateId != m_state; }
    // How the taxes fall on the voucher's lines: by its place of supply, the
    // party's registration and its bill type (a note of an SEZ supply or an
    // export bears IGST, or none under bond).
    gst::Supply supply(const VoucherHeader& v) const;
    QString amtFormat() const { return m_amtFormat; }

private:
    void setGstSection(VoucherHeader& h, double invoiceValue) const;

    int m_state;
    QString m_amtFormat;
    bool m_taxOnFree;
};

} // namespace stock
