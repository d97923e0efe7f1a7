// The GSTIN check: length, state code, PAN pattern, entity number, "Z" and
// the check character.

#include "core/GstRules.h"

#include <gtest/gtest.h>

TEST(Gstin, ValidAndInvalidNumbers)
{
    struct Case { const char* gstin; bool valid; const char* why; };
    // The refused numbers that resemble 27AAPFU0939F1ZV differ from it in the one part that their
    // reason names. Small letters and blanks at the ends are accepted, so callers need not tidy
    // the text first.
    const Case cases[] = {
        {"27AAPFU0939F1ZV", true, "a number as issued"},
        {"32AAACR5055K1ZG", true, "another state"},
        {"32aaacr5055k1zg", true, "letter case aside"},
        {" 32AAACR5055K1ZG ", true, "blanks around"},
        {"99AAACR5055K1Z?", false, "check character outside the alphabet"},
        {"27AAPFU0939F1ZW", false, "wrong check character"},
        {"00AAPFU0939F1ZV", false, "state 00"},
        {"39AAPFU0939F1ZV", false, "state 39"},
        {"27AAP1U0939F1ZV", false, "digit inside the PAN letters"},
        {"27AAPFU09X9F1ZV", false, "letter inside the PAN digits"},
        {"27AAPFU0939F0ZV", false, "entity number 0"},
        {"27AAPFU0939F1YV", false, "no Z"},
        {"27AAPFU0939F1Z", false, "14 characters"},
        {"URP00", false, "five characters"},
        {"", false, "empty"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gst::isValidGstin(QString::fromLatin1(c.gstin)), c.valid) << c.why;
    // The message shows the number without the blanks around it.
    EXPECT_EQ(gst::invalidGstinText(" URP00 "), "The GSTIN URP00 is not valid.");
}
