#pragma once
// How much room a box gives the text it shows, for the tests that check a
// window at 1024 pixels shows its texts whole.
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace testsupport {

// The width of a list box's shown entry (its box less the arrow and frame).
inline int comboTextRoom(const QComboBox* c)
{
    QStyleOptionComboBox o;
    o.initFrom(c);
    o.editable = c->isEditable();
    o.currentText = c->currentText();
    return c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c).width();
}

// True when the list box shows its current entry whole.
inline bool comboShowsWhole(const QComboBox* c)
{
    return c->fontMetrics().horizontalAdvance(c->currentText()) <= comboTextRoom(c);
}

} // namespace testsupport
