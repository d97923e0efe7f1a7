/*
 * Puts the user's side around the store: typed text becomes the start of a series, a failed read
 * or a refusal becomes a message box, and a delete goes through the right, the question and the
 * store in that order, ending at the first that stops it.
 */
#include "vouchers/VoucherAsk.h"

#include "core/document/Figures.h"
#include "core/ui/Prompt.h"

#include <cmath>

namespace vouchers {

std::optional<qint64> readStartingNumber(const QString& typed, QString* problem)
{
    if (typed.trimmed().isEmpty()) return 1;
    const QString what = QStringLiteral("the starting number");
    const auto n = document::readFigure(typed, document::Figure::Quantity, what, document::Formats::asTyped(), problem);
    if (!n) return std::nullopt;
    if (*n != std::floor(*n)) {
        *problem = QStringLiteral("The value of %1 must be a whole number (\"%2\").").arg(what, typed.trimmed());
        return std::nullopt;
    }
    // The whole-number test comes before this lift to 1, so 0 gives 1, while a fraction below 1
    // has already been refused.
    return *n < 1 ? 1 : qint64(*n);
}

qint64 ledgerIdShown(const VoucherStore& store, const QString& name)
{
    QString problem;
    const qint64 id = store.ledgerIdFromName(name, &problem);
    if (!problem.isEmpty()) ui::warn(problem);
    return id;
}

bool deleteAsking(VoucherStore& store, const AccountsVoucher& v, bool* deleted)
{
    if (deleted) *deleted = false;
    if (const auto no = store.deleteRight(v)) {
        no->show();
        return false;
    }
    if (ui::msgBox(VoucherStore::deleteQuestion(), ui::YesNo, ui::Icon::Question) != ui::Yes) return true;
    if (const auto refusal = store.deleteVoucher(v)) {
        refusal->show();
        return false;
    }
    if (deleted) *deleted = true;
    return true;
}

} // namespace vouchers
