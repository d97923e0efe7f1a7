/*
 * Connects the sales window to the shared item and ledger pickers. A picker is opened for a
 * control with the caller's tag, and the user's choice is left in a global selection object. The
 * take functions copy that choice into a map and clear it, so each choice is handed over once; the
 * has functions only look. Stepping back, hiding and querying a picker first test that it exists.
 */
#include "sales/SalesPickers.h"

#include "masters/items/ItemSelection.h"
#include "masters/items/frmSubWindow.h"
#include "masters/parties/LedgerSelection.h"
#include "masters/parties/frmLedgerSubWindow.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace sales::pickers {

namespace {
const QString kCaller = QStringLiteral("Sales");

// The party selection's keys as the sales window reads them.
const char* const kPartyKeys[] = {"AliasName", "Address", "Phone", "TaxNo", "LedgerID", "DLNos", "Balance",
                                  "LedgerName"};
} // namespace

QVariant pick(const QVariantMap& selection, const QString& key)
{
    // QVariantMap looks keys up by exact case, so the map is walked instead: "itemcode" finds
    // "ItemCode". An unknown key gives an invalid QVariant.
    for (auto it = selection.begin(); it != selection.end(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0) return it.value();
    return {};
}

bool showItemPicker(QWidget* focusControl, const QString& typed)
{
    auto* p = masters::frmSubWindow::instance();
    if (!p) return false;
    // The list is loaded only while it has no rows; later openings reuse it.
    if (p->model()->rowCount() == 0) p->ReloadData();
    p->startSearch(focusControl, kCaller, typed);
    return true;
}

QString itemPickerNext(QWidget* caller)
{
    auto* p = masters::frmSubWindow::instance();
    // Noted before selectNext, because the picker's visibility may change there and the later
    // steps depend on how it was at the start. A picker already on screen keeps its tag and focus
    // control.
    const bool shows = !p->isVisible();
    if (shows) {
        if (p->model()->rowCount() == 0) p->ReloadData();
        p->setListTag(kCaller);
        p->FocusControl = caller;
    }
    const QString code = p->selectNext();
    // The picker's own activation, when it was just shown, comes first; then
    // the item box takes the keyboard back.
    if (shows) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    p->giveFocusBack();
    return code;
}

QString itemPickerPrevious(QWidget* caller)
{
    if (!masters::frmSubWindow::exists()) return {};
    auto* p = masters::frmSubWindow::instance();
    const QString code = p->selectPrevious();
    // Focus is returned only when the picker is serving this caller, so another control's picker
    // is left alone.
    if (p->FocusControl == caller) p->giveFocusBack();
    return code;
}

bool itemPickerVisible()
{
    return masters::frmSubWindow::exists() && masters::frmSubWindow::instance()->isVisible();
}

void hideItemPicker()
{
    if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->hidePicker();
}

QVariantMap takeItemSelection()
{
    masters::ItemSelection& s = masters::gItemSelection();
    QVariantMap m;
    for (const QString& k : s.keys()) m.insert(k, s.value(k));
    // Cleared only after the copy, so the same item cannot be taken twice. The search box is
    // emptied too.
    s.clear();
    if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->txtItem()->clear();
    return m;
}

bool hasItemSelection() { return !masters::gItemSelection().isEmpty(); }

bool showPartyPicker(QWidget* focusControl, const QString& typed)
{
    auto* p = masters::frmLedgerSubWindow::instance();
    if (!p) return false;
    if (!p->isLoaded()) p->cmdREfresh_Click();
    p->popup(kCaller, focusControl, true, typed);
    return true;
}

QVariantMap takePartySelection()
{
    LedgerSelection& s = gLedgerSelection();
    QVariantMap m;
    // No choice gives an empty map; otherwise all the keys of kPartyKeys are present, even those
    // with empty values.
    if (s.isEmpty()) return m;
    for (const char* k : kPartyKeys) m.insert(QString::fromLatin1(k), s.value(QString::fromLatin1(k)));
    s.clear();
    return m;
}

bool hasPartySelection() { return !gLedgerSelection().isEmpty(); }

bool partySelectionBeginsWith(const QString& text)
{
    const LedgerSelection& s = gLedgerSelection();
    // Either the name or the alias may match. The stored values are trimmed but the text is not,
    // so a leading space in it prevents a match.
    for (const char* k : {"LedgerName", "AliasName"})
        if (s.value(QString::fromLatin1(k)).trimmed().startsWith(text, Qt::CaseInsensitive)) return true;
    return false;
}

QString partyPickerSearchText()
{
    return masters::frmLedgerSubWindow::exists() ? masters::frmLedgerSubWindow::instance()->searchBox()->text()
                                                 : QString();
}

} // namespace sales::pickers
