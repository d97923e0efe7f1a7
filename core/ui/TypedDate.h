#pragma once
// A date box that takes a date typed as digits, as a shop types it: "15042025",
// "150425", "15/4/25", "15-04-2025" or "15.4.2025" (day, month, year; a year of
// two digits read as the program reads one). Each digit shows at once: the day
// after the first digits, then the month, then the year. Typing starts over
// when the box is entered again or another key is pressed; digits typed into a
// section chosen by the arrows or the mouse stay that section's. A day, month
// and year that make no date (29/02/2025, 31/04/2025) are refused in a message
// when the year is complete or the typing ends, and the box goes back to the
// date it held before.

class QDateEdit;

namespace ui {

void acceptTypedDates(QDateEdit* box);

} // namespace ui
