// The link between a bill line and the returns drawn on it: the one list of
// rules both ends keep, and what a return of some of its units gives back.

#include "core/document/ReturnLinks.h"

#include <gtest/gtest.h>

#include <functional>

using namespace document;

namespace {

// Item id, batch and name are fixed, so two lines built here differ only in the figures passed in.
LinkLine billLine(double charged, double free, double taxable, TaxRates rates, TaxAmounts tax)
{
    LinkLine l;
    l.itemId = 1;
    l.batch = "B1";
    l.item = "Item A";
    l.charged = charged;
    l.free = free;
    l.taxable = taxable;
    l.rates = rates;
    l.tax = tax;
    return l;
}

} // namespace

// Returns of some of a line's units, one after another: each gives back its
// share of the value and of each tax, and all the units together give back
// exactly what the line charged.
TEST(ReturnLinks, AReturnGivesBackItsShareOfWhatTheLineCharged)
{
    struct Case {
        const char* what;
        LinkLine source;
        // The three lists run in step: returns[i] is expected to give back taxable[i] and cgst[i],
        // so a new case needs as many entries in each.
        std::vector<std::pair<double, double>> returns;   // charged, free
        std::vector<double> taxable, cgst;                // what each gives back
    };
    // First case: one unit of three gives 535.71 / 3 = 178.57 and tax 32.14 / 3 = 10.71, and the
    // other two take the rest, 357.14 and 21.43. In the third, 6 % of 100.00 is 6.00, so the 1.20
    // above it in 7.20 belongs to the two free units. In the fourth the tax is exactly 6.00, and
    // nothing is left for them.
    const std::vector<Case> cases = {
        {"3 at 178.57 with 12 %: one unit, then the other two",
         billLine(3, 0, 535.71, {6, 6, 0, 0, 0}, {32.14, 32.14, 0, 0, 0}),
         {{1, 0}, {2, 0}},
         {178.57, 357.14},
         {10.71, 21.43}},
        {"a unit's value rounds up: the last unit takes what is left",
         billLine(2, 0, 250000.01, {6, 6, 0, 0, 0}, {15000.00, 15000.00, 0, 0, 0}),
         {{1, 0}, {1, 0}},
         {125000.01, 125000.00},
         {7500.00, 7500.00}},
        {"free goods taxed with the line give back their tax alone",
         billLine(10, 2, 100.00, {6, 6, 0, 0, 0}, {7.20, 7.20, 0, 0, 0}),
         {{0, 2}, {10, 0}},
         {0, 100.00},
         {1.20, 6.00}},
        {"free goods the line did not tax give back nothing",
         billLine(10, 2, 100.00, {6, 6, 0, 0, 0}, {6.00, 6.00, 0, 0, 0}),
         {{0, 2}, {10, 0}},
         {0, 100.00},
         {0, 6.00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double charged = 0, free = 0, taxable = 0, cgst = 0;
        for (size_t i = 0; i < c.returns.size(); ++i) {
            const auto [q, f] = c.returns[i];
            // The totals passed in are those of the earlier returns, without this one. They let
            // the last return take the remainder: the second of two units of 250000.01 gets
            // 250000.01 - 125000.01 = 125000.00, where rounding its own half again would give back
            // a paisa too much.
            const ReturnedShare s = returnedShare(c.source, charged, free, q, f);
            EXPECT_DOUBLE_EQ(s.taxable, c.taxable[i]);
            EXPECT_DOUBLE_EQ(s.tax.cgst, c.cgst[i]);
            // Both halves of the tax have the same rate and amount in each case, so one list of
            // expectations serves both.
            EXPECT_DOUBLE_EQ(s.tax.sgst, c.cgst[i]);
            charged += q;
            free += f;
            taxable += s.taxable;
            cgst += s.tax.cgst;
        }
        // The shares are summed as doubles, so the sums are compared with a small tolerance
        // instead of exactly.
        EXPECT_NEAR(taxable, c.source.taxable, 1e-9);
        EXPECT_NEAR(cgst, c.source.tax.cgst, 1e-9);
    }
}

// The rules a return keeps against its bill, each broken alone.
TEST(ReturnLinks, EachParticularOfTheBillIsARule)
{
    const LinkHead bill{200, "7", QDate(2025, 4, 10), "GST", "Export With pay", ""};
    // The third place of the rates and of the taxes is IGST: 12 % of 1000 is 120.
    const LinkLine line = billLine(10, 0, 1000, {0, 0, 12, 0, 0}, {0, 0, 120, 0, 0});
    struct Case {
        const char* what;
        std::function<void(LinkHead&, LinkLine&)> change;
        LinkRule rule;
        QString billHas, returnHas;
    };
    const std::vector<Case> cases = {
        {"another party", [](LinkHead& h, LinkLine&) { h.party = 201; }, LinkRule::Party, "200", "201"},
        {"another number", [](LinkHead& h, LinkLine&) { h.number = "8"; }, LinkRule::Number, "7", "8"},
        {"dated before the bill", [](LinkHead& h, LinkLine&) { h.date = QDate(2025, 4, 9); }, LinkRule::Date,
         "10-Apr-2025", "09-Apr-2025"},
        {"another tax mode", [](LinkHead& h, LinkLine&) { h.taxMode = "<None>"; }, LinkRule::TaxMode, "GST",
         "<None>"},
        {"an export without payment", [](LinkHead& h, LinkLine&) { h.billType = "Export Withpout Pay"; },
         LinkRule::BillKind, "Export With pay", "Export Withpout Pay"},
        {"a registered buyer", [](LinkHead& h, LinkLine&) { h.gstin = "32AAACR5055K1ZG"; }, LinkRule::Registration,
         "no GSTIN", "GSTIN 32AAACR5055K1ZG"},
        {"another head", [](LinkHead&, LinkLine& l) { l.rates = {6, 6, 0, 0, 0}; }, LinkRule::Rates, "IGST 12.00 %",
         "CGST 6.00 %, SGST 6.00 %"},
        {"a flood cess", [](LinkHead&, LinkLine& l) { l.rates.floodCess = 1; }, LinkRule::Rates, "IGST 12.00 %",
         "IGST 12.00 %, flood cess 1.00 %"},
    };
    // An unchanged copy breaks no rule, so a breach in the loop below comes from the one change
    // its case makes.
    EXPECT_TRUE(linkBreaches(BillSide::sales(), bill, {line}, bill, {line}).empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh copies for each case, so that changes don't add up from one case to the next.
        LinkHead drawn = bill;
        LinkLine back = line;
        c.change(drawn, back);
        const std::vector<LinkBreach> broken = linkBreaches(BillSide::sales(), bill, {line}, drawn, {back});
        // Exactly one breach: a change must not trip a second rule. The assertion also stops the
        // test before broken[0] is read from an empty list.
        ASSERT_EQ(broken.size(), 1u);
        EXPECT_EQ(broken[0].rule, c.rule);
        EXPECT_EQ(broken[0].billHas, c.billHas);
        EXPECT_EQ(broken[0].returnHas, c.returnHas);
    }
    // A purchase bill's GSTIN emptied: its input tax is no longer claimed.
    const LinkHead bought{5001, "KA/77", QDate(2025, 4, 8), "GST", "Regular Purchase", "32AAACR5055K1ZG"};
    LinkHead unregistered = bought;
    unregistered.gstin.clear();
    // The bill comes first and the return second; here it is the bill that lost the GSTIN while
    // the return still has it. Without lines on either side only the rules of the heads can be
    // broken. The sales case above broke Registration alone, but on the purchase side the claim of
    // input tax goes with it, as a second breach after the first.
    const std::vector<LinkBreach> broken = linkBreaches(BillSide::purchase(), unregistered, {}, bought, {});
    ASSERT_EQ(broken.size(), 2u);
    EXPECT_EQ(broken[0].rule, LinkRule::Registration);
    EXPECT_EQ(broken[1].rule, LinkRule::InputTax);
    EXPECT_EQ(broken[1].billHas, "no input tax claimed");
}
