/*
 * Gives windows a common look and common rules for Enter, focus and typing. SetFormStyle styles
 * the controls present at that moment, marks the window with a property and, with form keys on,
 * hangs one shared event filter on it and its descendants; controls added later get the filter but
 * not the styling. On focus and key events the filter asks whether the nearest marked window has
 * form keys on, then calls the same helpers that callers can use directly. Settings of single
 * controls travel as dynamic properties. Enter is turned into a Tab key event, so Qt's tab order
 * decides where the focus goes.
 */
#include "core/ui/FormStyle.h"
#include "core/ui/TypedDate.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/ui/Calculator.h"
#include "core/ui/Icons.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>

namespace mdlControlManager {

namespace {

// Grid colours (&HBBGGRR in the original numbering).
const QColor kGridBody(0x7C, 0xB3, 0xEF);    // &HEFB37C
const QColor kGridFixed(0xEF, 0xF9, 0x97);   // &H97F9EF
constexpr double kGridRowTwips = 350;
constexpr double kButtonTwips = 350;
constexpr double kWideButtonTwips = 1100;

const char* kListShut = "vkListShut";   // a list box whose list is not dropped on entry
const char* kStyled = "vkFormKeys";      // on the styled window: shared keys on/off
const char* kKeyFilter = "vkKeyFilter";  // on a line edit: KeyFilter as int
const char* kMaxLines = "vkMaxLines";    // on a multi-line box
const char* kEnterNav = "vkEnterNav";    // false: leave Enter alone
const char* kAttached = "vkAttached";

// This is the Base role, the fill of input boxes; focusTo puts it back when a control loses the
// focus.
QColor windowBackground() { return QApplication::palette().color(QPalette::Base); }

void setRole(QWidget* w, QPalette::ColorRole role, const QColor& c)
{
    QPalette p = w->palette();
    // A control that already shows the colour gets no palette of its own and so goes on following
    // the inherited one. ownFill depends on this too, as it tests whether a palette was set.
    if (p.color(role) == c) return;
    p.setColor(role, c);
    w->setPalette(p);
}

// Internal parts of compound controls (a combo box's line edit, a spin box's
// line edit) are handled through their owner.
bool isInternal(const QWidget* w)
{
    const QWidget* p = w->parentWidget();
    return p && (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p));
}

bool tagIsOne(const QWidget* w)
{
    const QVariant tag = w->property("tag");
    return tag.isValid() && Numbers::Val(tag.toString()) == 1;
}

void tahomaBold(QWidget* w)
{
    QFont f = w->font();
    f.setFamily("Tahoma");
    f.setPointSize(8);
    f.setBold(true);
    w->setFont(f);
}

// A control that paints its own background (its own palette and fill, such as
// a calculator's readout) keeps it.
bool ownFill(const QWidget* w) { return w->autoFillBackground() && w->testAttribute(Qt::WA_SetPalette); }

// An editable combo can keep its current index while the text is being changed, so the index alone
// does not prove a choice; the text must still equal that entry.
bool comboHasChoice(const QComboBox* c)
{
    if (c->currentIndex() < 0) return false;
    return !c->isEditable() || c->currentText() == c->itemText(c->currentIndex());
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Enter on the number pad carries the keypad modifier, which is masked out here and in
// plainOrShift so that both Enter keys act alike.
bool shiftOnly(Qt::KeyboardModifiers m)
{
    return (m & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

bool plainOrShift(Qt::KeyboardModifiers m)
{
    const auto rest = m & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    return rest == Qt::NoModifier;
}

// The character code of a key press as the key-press filters see it, or -1 for
// keys that are not characters (arrows, function keys, shortcuts).
int keyAsciiOf(const QKeyEvent* e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return -1;
    // Backspace is tested before the text, because its control character would be turned down by
    // the test for codes below 32. The filters know it as 8.
    if (e->key() == Qt::Key_Backspace) return 8;
    const QString t = e->text();
    if (t.isEmpty() || t.at(0).unicode() < 32 || t.at(0).unicode() == 127) return -1;
    return t.at(0).unicode();
}

// The box's text once the character is typed over the selection at the caret.
QString textAfterKey(const QLineEdit* box, QChar ch)
{
    QString t = box->text();
    int pos = box->cursorPosition();
    if (box->hasSelectedText()) {
        pos = box->selectionStart();
        t.remove(pos, box->selectedText().size());
    }
    return t.insert(pos, ch);
}

// The box's text without the part a typed character would replace.
QString textKept(const QLineEdit* box)
{
    QString t = box->text();
    if (box->hasSelectedText()) t.remove(box->selectionStart(), box->selectedText().size());
    return t;
}

bool isAsciiLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }

void focusTo(QWidget* ctl, bool blnFocus, bool dropList);
void watchListKeys(QComboBox* combo);

// The nearest styled window decides; a window of its own (a message box, a
// dialog parented here) is not part of the form.
bool formKeysOn(const QWidget* w)
{
    for (const QWidget* x = w; x; x = x->parentWidget()) {
        const QVariant v = x->property(kStyled);
        // The property is read before the window test, so the styled window itself is found. A
        // window that is reached without the property ends the search with false.
        if (v.isValid()) return v.toBool();
        if (x->isWindow()) return false;
    }
    return false;
}

// The shared behaviour: one filter object installed on every control of the
// styled windows.
class FormBehaviour : public QObject {
public:
    static FormBehaviour* instance()
    {
        // Created on first use and owned by the application object, so a QApplication must exist
        // by then. It is shared by every styled window and keeps no state of its own.
        static FormBehaviour* s = new FormBehaviour(qApp);
        return s;
    }

    void attach(QWidget* w)
    {
        // The mark stops the walk at controls already handled when a window is styled again;
        // children they gained since came in through ChildAdded.
        if (w->property(kAttached).toBool()) return;
        w->setProperty(kAttached, true);
        w->installEventFilter(this);
        for (QObject* c : w->children())
            if (c->isWidgetType()) attach(static_cast<QWidget*>(c));
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::ChildAdded: {
            QObject* c = static_cast<QChildEvent*>(e)->child();
            // The child may still be inside its constructor here, so attach uses only what QObject
            // and QWidget already offer and does not ask for the final class.
            if (c->isWidgetType() && o->isWidgetType()) attach(static_cast<QWidget*>(c));
            return false;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::KeyPress:
            break;
        default:
            return false;
        }
        if (!o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason) {
            // A combo box's list opening (on entry, by F4 or by the mouse).
            auto* combo = qobject_cast<QComboBox*>(w);
            // This has to come before the isInternal test below, since the event may come from the
            // line edit inside an editable combo.
            if (!combo && isInternal(w)) combo = qobject_cast<QComboBox*>(w->parentWidget());
            if (combo && keysOn(combo)) watchListKeys(combo);
            return false;
        }
        if (isInternal(w) || !keysOn(w)) return false;

        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
            // The input controls take the focus colour by themselves; grids,
            // lists and buttons only when their window asks (FocusTo).
            if (!isInput(w)) return false;
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            // A combo's own list taking and giving back the focus is no move.
            if (reason == Qt::PopupFocusReason) return false;
            // A mouse click or a return to the window colours the control but drops no list; Tab,
            // Shift+Tab and focus set by code do.
            const bool drop = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                              || reason == Qt::OtherFocusReason;
            focusTo(w, e->type() == QEvent::FocusIn, drop);
            return false;
        }
        return keyPress(w, static_cast<QKeyEvent*>(e));
    }

private:
    using QObject::QObject;

    static bool isInput(const QWidget* w)
    {
        return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
               || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QComboBox*>(w)
               || qobject_cast<const QDateTimeEdit*>(w);
    }

    static bool keysOn(const QWidget* w) { return formKeysOn(w); }

    // True swallows the key, false leaves it to the control. Ctrl+Enter and Alt+Enter are left
    // alone, and so is Enter on buttons, lists and grids, which have no branch here.
    static bool keyPress(QWidget* w, QKeyEvent* e)
    {
        const int key = e->key();
        if (isEnter(key)) {
            if (!plainOrShift(e->modifiers())) return false;
            const QVariant nav = w->property(kEnterNav);
            if (nav.isValid() && !nav.toBool()) return false;
            // A box without the property gives 0, which EnterKeyNav reads as its default limit.
            if (auto* pt = qobject_cast<QPlainTextEdit*>(w))
                return EnterKeyNav(key, e->modifiers(), pt, pt->property(kMaxLines).toInt());
            if (auto* cb = qobject_cast<QComboBox*>(w)) return ComboKeyNav(cb, key, e->modifiers());
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)
                || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)
                || qobject_cast<QTextEdit*>(w)) {
                MoveFocus(w, !shiftOnly(e->modifiers()));
                return true;
            }
            return false;
        }
        auto* box = qobject_cast<QLineEdit*>(w);
        if (!box) return false;
        const auto filter = KeyFilter(box->property(kKeyFilter).toInt());
        if (filter == KeyFilter::None) return false;
        // The filters take the code by reference and set it to 0 to refuse the key, which the last
        // line turns into true. After the switch w is not used again, because NumKeyPress can run
        // the calculator and the box may be gone when it returns.
        int ascii = keyAsciiOf(e);
        if (ascii < 0) return false;
        switch (filter) {
        case KeyFilter::Numeric: NumKeyPress(ascii, box, false); break;
        case KeyFilter::Integer: NumKeyPress(ascii, box, true); break;
        case KeyFilter::Alpha: AlphaKeyPress(ascii, box); break;
        case KeyFilter::Percent: NumericKeyPressText(ascii, box); break;
        case KeyFilter::None: break;
        }
        return ascii == 0;
    }
};

// Enter in an open combo list chooses the entry, closes the list and moves on.
class ComboListKeys : public QObject {
public:
    explicit ComboListKeys(QComboBox* combo) : QObject(combo), m_combo(combo) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        // Enter, and Tab as from the closed box: the entry marked is taken
        // and the focus goes on (Shift: back), so that a list dropped on
        // entering the box does not hold the Tab key.
        const bool tab = ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab;
        if ((!isEnter(ke->key()) && !tab) || !plainOrShift(ke->modifiers())) return false;
        const QModelIndex idx = m_combo->view()->currentIndex();
        // The row marked in the list is not yet the combo's entry, so it is taken over before the
        // list closes and the focus moves.
        if (idx.isValid()) m_combo->setCurrentIndex(idx.row());
        m_combo->hidePopup();
        // Shift+Tab normally arrives as Backtab, while Shift+Enter keeps its key code, so both
        // forms are tested for going back.
        MoveFocus(m_combo, ke->key() != Qt::Key_Backtab && !shiftOnly(ke->modifiers()));
        return true;
    }

private:
    QComboBox* m_combo;
};

// A function key pressed in an open list is the window's key, as from the
// closed box: the list closes keeping the box's entry, and the key goes to
// the box, and from there to the window (F5 saves from an open list too).
// F4 stays the list's own key (it closes the list).
class ComboListWindowKeys : public QObject {
public:
    explicit ComboListWindowKeys(QComboBox* combo) : QObject(combo), m_combo(combo) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() < Qt::Key_F1 || ke->key() > Qt::Key_F12 || ke->key() == Qt::Key_F4) return false;
        if (!formKeysOn(m_combo) || !m_combo->view()->isVisible()) return false;
        // Closing the list, moving the focus and the key itself can run handlers that delete the
        // combo, hence the guard and its repeated tests. The key is copied first, to be sent on
        // after the list has closed.
        QPointer<QComboBox> combo(m_combo);
        QKeyEvent windowKey(QEvent::KeyPress, ke->key(), ke->modifiers(), ke->text(), ke->isAutoRepeat(),
                            ke->count());
        combo->hidePopup();
        // Back in the box as from its own list: the list is not dropped again.
        if (combo && !combo->hasFocus()) combo->setFocus(Qt::PopupFocusReason);
        if (combo) QCoreApplication::sendEvent(combo, &windowKey);
        return true;
    }

private:
    QComboBox* m_combo;
};

// The property keeps a second filter off the same view, which would send a function key to the
// window twice. Both ways a list can open lead here, from dropList and from the focus loss seen in
// FormBehaviour.
void watchListKeys(QComboBox* combo)
{
    if (combo->property("vkListWindowKeys").toBool()) return;
    combo->setProperty("vkListWindowKeys", true);
    combo->view()->installEventFilter(new ComboListWindowKeys(combo));
}

void dropList(QComboBox* combo)
{
    if (!combo->property("vkListKeys").toBool()) {
        combo->setProperty("vkListKeys", true);
        combo->view()->installEventFilter(new ComboListKeys(combo));
    }
    watchListKeys(combo);
    QPointer<QComboBox> guard(combo);
    // The list opens only after the current focus change has run its course. By then the focus may
    // have moved on or the box may be disabled, so the conditions are tested again.
    QTimer::singleShot(0, combo, [guard] {
        // A window being opened holds its lists closed ("vkHoldList").
        if (guard && guard->hasFocus() && guard->isEnabled() && !guard->view()->isVisible() &&
            !guard->property("vkHoldList").toBool())
            guard->showPopup();
    });
}

// On entry the text is selected as well as coloured, so the first key typed replaces the old
// value. On leaving, the palette's Base colour comes back. The drop argument matters only for
// combo boxes.
void focusTo(QWidget* ctl, bool blnFocus, bool drop)
{
    if (!ctl) return;
    if (blnFocus) {
        const QColor fc = FocusColor();
        if (auto* le = qobject_cast<QLineEdit*>(ctl)) {
            setRole(le, QPalette::Base, fc);
            le->selectAll();
        } else if (auto* pt = qobject_cast<QPlainTextEdit*>(ctl)) {
            setRole(pt, QPalette::Base, fc);
            pt->selectAll();
        } else if (auto* te = qobject_cast<QTextEdit*>(ctl)) {
            setRole(te, QPalette::Base, fc);
            te->selectAll();
        } else if (auto* cb = qobject_cast<QComboBox*>(ctl)) {
            setRole(cb, QPalette::Base, fc);
            // Since the list is dropped only in the else branch, an editable combo gets its text
            // selected and never a dropped list.
            if (cb->isEditable() && cb->lineEdit()) cb->lineEdit()->selectAll();
            // An open list would take the typing from an editable box, whose
            // entries are completed as typed instead.
            else if (drop && cb->isEnabled() && cb->count() > 0 && !cb->property(kListShut).toBool()) dropList(cb);
        } else if (auto* de = qobject_cast<QDateTimeEdit*>(ctl)) {
            // For a date box the focus colour goes to its calendar, not to the box itself.
            if (de->calendarPopup() && de->calendarWidget()) setRole(de->calendarWidget(), QPalette::Base, fc);
        } else if (qobject_cast<QAbstractItemView*>(ctl)) {
            setRole(ctl, QPalette::Base, fc);
        }
        return;
    }
    const QColor normal = windowBackground();
    if (auto* de = qobject_cast<QDateTimeEdit*>(ctl)) {
        if (de->calendarPopup() && de->calendarWidget()) setRole(de->calendarWidget(), QPalette::Base, normal);
    } else if (qobject_cast<QComboBox*>(ctl) || qobject_cast<QLineEdit*>(ctl)
               || qobject_cast<QPlainTextEdit*>(ctl) || qobject_cast<QTextEdit*>(ctl)) {
        setRole(ctl, QPalette::Base, normal);
    } else if (auto* pb = qobject_cast<QPushButton*>(ctl)) {
        QFont f = pb->font();
        if (f.bold()) {
            f.setBold(false);
            pb->setFont(f);
        }
    }
}

// A grid paints its rows in its own colour (its palette's Base); the area
// below the last row and right of the last column keeps the window's
// background, so a short list looks short.
class GridRowsOnly : public QObject {
public:
    // One object serves the viewports of all styled grids; it works out the grid from the viewport
    // at each paint and stores nothing.
    static GridRowsOnly* instance()
    {
        static GridRowsOnly* s = new GridRowsOnly(qApp);
        return s;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Paint) return false;
        auto* viewport = static_cast<QWidget*>(o);
        auto* grid = qobject_cast<QTableView*>(viewport->parentWidget());
        if (!grid || grid->viewport() != viewport) return false;
        const QHeaderView* cols = grid->horizontalHeader();
        const QHeaderView* rows = grid->verticalHeader();
        // The header length is the sum of its sections and the offset is how far it is scrolled.
        // Columns totalling 600 pixels, scrolled by 100, with 200 pixels of rows give a rectangle
        // of 500 by 200.
        const QRect cells(0, 0, cols->length() - cols->offset(), rows->length() - rows->offset());
        const QRect area = cells & static_cast<QPaintEvent*>(e)->rect();
        if (!area.isEmpty()) {
            QPainter painter(viewport);
            // The filter runs before the grid's own painting, so this fill lies beneath the cells;
            // returning false lets the grid draw over it.
            painter.fillRect(area, grid->palette().color(QPalette::Base));
        }
        return false;
    }

private:
    using QObject::QObject;
};

// The type tests run from special to general. Tables, labels and text boxes are frames too, so the
// plain QFrame branch has to stay last, or they would be treated as bare frames.
void styleControl(QWidget* w, const QColor& face)
{
    if (isInternal(w)) return;
    const bool tag1 = tagIsOne(w);
    if (auto* grid = qobject_cast<QTableView*>(w)) {
        QPalette p = grid->palette();
        p.setColor(QPalette::Base, kGridBody);
        p.setColor(QPalette::Window, kGridBody);
        grid->setPalette(p);
        // The rows take the grid colour as they are painted; the viewport
        // itself is filled with the window's background.
        QPalette empty = grid->viewport()->palette();
        empty.setColor(QPalette::Base, face);
        empty.setColor(QPalette::Window, face);
        grid->viewport()->setPalette(empty);
        // Installing the same filter object again does not add a second copy, so styling a window
        // twice still fills the rows once per paint.
        grid->viewport()->installEventFilter(GridRowsOnly::instance());
        grid->setFrameShape(QFrame::NoFrame);
        grid->setShowGrid(true);
        grid->setGridStyle(Qt::SolidLine);
        for (QHeaderView* h : {grid->horizontalHeader(), grid->verticalHeader()}) {
            QPalette hp = h->palette();
            hp.setColor(QPalette::Button, kGridFixed);
            hp.setColor(QPalette::Window, kGridFixed);
            hp.setColor(QPalette::ButtonText, Qt::black);
            hp.setColor(QPalette::WindowText, Qt::black);
            h->setPalette(hp);
        }
        QFont f = grid->font();
        f.setBold(true);
        grid->setFont(f);
        const int rowPx = ui::pxFromTwips(kGridRowTwips);
        // Rows cannot be made lower than 350 twips, just under a quarter of an inch (1440 twips to
        // the inch). A grid whose default rows are already taller keeps them.
        grid->verticalHeader()->setMinimumSectionSize(rowPx);
        if (grid->verticalHeader()->defaultSectionSize() < rowPx)
            grid->verticalHeader()->setDefaultSectionSize(rowPx);
        if (tag1) tahomaBold(grid);
        return;
    }
    if (auto* de = qobject_cast<QDateEdit*>(w)) {
        ui::acceptTypedDates(de);
        // The English locale fixes the month names, so 5 April 2024 shows as "05/Apr/2024"
        // whatever the system language is.
        de->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        de->setDisplayFormat("dd/MMM/yyyy");
        de->setCalendarPopup(true);
        // Only the date box of this name, in any letter case, is limited to the two login dates.
        // Unset or reversed dates leave it unlimited. Setting the range also moves a date that
        // lies outside it to the nearer end.
        if (de->objectName().toUpper() == "DTPVCHDATE") {
            const QDate from = gLogin().gFyStartDate, to = gLogin().gFyEndDate;
            if (from.isValid() && to.isValid() && from <= to) {
                de->setDateRange(from, to);
                de->setToolTip(Dates::shortDate(from) + " To " + Dates::shortDate(to));
            }
        }
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->frameShape() == QFrame::NoFrame && !ownFill(label)) label->setAutoFillBackground(false);
        if (tag1) tahomaBold(label);
        return;
    }
    if (auto* pb = qobject_cast<QPushButton*>(w)) {
        QFont f = pb->font();
        f.setPointSize(8);
        pb->setFont(f);
        setRole(pb, QPalette::Button, face);
        pb->setCursor(Qt::PointingHandCursor);
        ui::setCaptionIcon(pb);
        // The size hint depends on the font, so it is read after the font is set. Only buttons
        // that want more than 1100 twips of width get the fixed height; narrower ones keep the
        // height of their layout.
        if (pb->sizeHint().width() > ui::pxFromTwips(kWideButtonTwips))
            pb->setFixedHeight(ui::pxFromTwips(kButtonTwips));
        return;
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        if (!ownFill(w)) setRole(w, QPalette::Window, face);
        w->setCursor(Qt::PointingHandCursor);
        return;
    }
    if (auto* cb = qobject_cast<QComboBox*>(w)) {
        // Typed text never becomes a new entry of the list.
        if (cb->isEditable()) cb->setInsertPolicy(QComboBox::NoInsert);
        if (tag1) tahomaBold(cb);
        return;
    }
    if (qobject_cast<QLineEdit*>(w)) {
        if (tag1) tahomaBold(w);
        return;
    }
    if (auto* pt = qobject_cast<QPlainTextEdit*>(w)) {
        // Tab then leaves the box instead of being typed into the text.
        pt->setTabChangesFocus(true);
        if (tag1) tahomaBold(pt);
        return;
    }
    if (qobject_cast<QGroupBox*>(w)) {
        if (!ownFill(w)) setRole(w, QPalette::Window, face);
        return;
    }
    // Scroll areas are frames as well, and they are left out here so that lists and similar views
    // keep their own colours.
    if (auto* fr = qobject_cast<QFrame*>(w); fr && !qobject_cast<QAbstractScrollArea*>(w)) {
        if (!ownFill(fr)) setRole(fr, QPalette::Window, face);
    }
}

} // namespace

// The lowest byte is red, the next green, the third blue. "&H97F9EF" gives red EF, green F9 and
// blue 97, the same colour as kGridFixed. Text without "&H" is read as a decimal number; hex
// digits that cannot be read give 0, which is black.
QColor ColorFromNumber(const QString& number)
{
    QString t = number.trimmed();
    qint64 n = 0;
    if (t.startsWith("&H", Qt::CaseInsensitive)) {
        t = t.mid(2);
        if (t.endsWith('&')) t.chop(1);
        n = t.toLongLong(nullptr, 16);
    } else {
        n = qint64(Numbers::Val(t));
    }
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

// The inverse of ColorFromNumber, in decimal: red FF, green C0 and blue FF give 255 + 192 * 256 +
// 255 * 65536 = 16761087.
QString NumberFromColor(const QColor& c)
{
    return QString::number(qint64(c.red()) | (qint64(c.green()) << 8) | (qint64(c.blue()) << 16));
}

QColor FocusColor()
{
    // The reference writes the default back into the login data, so later readers of gFocusColor
    // find a filled value.
    QString& fc = gLogin().gFocusColor;
    if (fc.trimmed().isEmpty()) fc = NumberFromColor(QColor(0xFF, 0xC0, 0xFF));   // &HFFC0FF
    return ColorFromNumber(fc);
}

// Null is ignored. The search for children goes through all levels but sees only those that exist
// now, so the call belongs after the controls have been created.
void SetFormStyle(QWidget* form, bool blnFormKeys)
{
    if (!form) return;
    const QColor face = QApplication::palette().color(QPalette::Button);
    gLogin().gFormColor = NumberFromColor(face);
    setRole(form, QPalette::Window, face);
    form->setAutoFillBackground(true);
    for (QWidget* w : form->findChildren<QWidget*>()) styleControl(w, face);
    // False is stored as well as true: it switches the shared keys off for a window whose controls
    // already carry the filter, and it ends the search in formKeysOn at this window.
    form->setProperty(kStyled, blnFormKeys);
    if (blnFormKeys) FormBehaviour::instance()->attach(form);
}

// A direct call allows a combo list to drop whatever moved the focus, while the event filter
// decides that by the focus reason.
void FocusTo(QWidget* ctl, bool blnFocus) { focusTo(ctl, blnFocus, true); }

// Moves the focus by sending the control a Tab or Backtab of its own. The settings that would make
// a text box or grid keep the key are changed for that one event and then put back.
void MoveFocus(QWidget* from, bool next)
{
    if (!from) return;
    // A multi-line box or a grid would take the Tab for itself.
    auto* pt = qobject_cast<QPlainTextEdit*>(from);
    auto* te = qobject_cast<QTextEdit*>(from);
    auto* view = qobject_cast<QAbstractItemView*>(from);
    const bool ptTab = pt && pt->tabChangesFocus();
    const bool teTab = te && te->tabChangesFocus();
    const bool viewTab = view && view->tabKeyNavigation();
    if (pt) pt->setTabChangesFocus(true);
    if (te) te->setTabChangesFocus(true);
    if (view) view->setTabKeyNavigation(false);
    // A date box takes a Tab to its next section; from its last (or, going back,
    // its first) section the Tab leaves the box.
    if (auto* de = qobject_cast<QDateTimeEdit*>(from); de && de->sectionCount() > 0)
        de->setCurrentSectionIndex(next ? de->sectionCount() - 1 : 0);
    QKeyEvent tab(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab,
                  next ? Qt::NoModifier : Qt::ShiftModifier);
    // sendEvent returns only after the key has been handled, which is why the old settings can be
    // restored directly below. The key carries no text, so the key filters of line edits let it
    // through.
    QCoreApplication::sendEvent(from, &tab);
    if (pt) pt->setTabChangesFocus(ptTab);
    if (te) te->setTabChangesFocus(teTab);
    if (view) view->setTabKeyNavigation(viewTab);
}

// The same move for callers that handle Enter themselves, starting from whatever control has the
// focus. True means the key was used.
bool ChangeFocus(int KeyCode, Qt::KeyboardModifiers Shift)
{
    if (!isEnter(KeyCode) || !plainOrShift(Shift)) return false;
    QWidget* from = QApplication::focusWidget();
    if (!from) return false;
    MoveFocus(from, !shiftOnly(Shift));
    return true;
}

// True means the focus moved and the key must not reach the box; false lets Enter start a new
// line.
bool EnterKeyNav(int KeyCode, Qt::KeyboardModifiers Shift, QPlainTextEdit* ctl, int maxLines)
{
    if (!ctl || !isEnter(KeyCode) || !plainOrShift(Shift)) return false;
    if (shiftOnly(Shift)) {
        MoveFocus(ctl, false);
        return true;
    }
    if (maxLines == 0) maxLines = 3;
    // Line breaks in the whole text are counted, wherever the caret stands; wrapped lines do not
    // count. With a limit of 3, a text with one break takes another, and one with two breaks
    // (three lines) sends the focus on.
    if (ctl->toPlainText().count('\n') >= maxLines - 1) {
        MoveFocus(ctl, true);
        return true;
    }
    return false;
}

// Going forward, unfinished text in an editable combo is first completed: "Ca" chooses the first
// entry that starts so, such as "Cash". Text that starts no entry stays as typed and the focus
// still moves. Shift+Enter goes back without choosing anything.
bool ComboKeyNav(QComboBox* combo, int KeyCode, Qt::KeyboardModifiers Shift)
{
    if (!combo || !isEnter(KeyCode) || !plainOrShift(Shift)) return false;
    if (!shiftOnly(Shift) && combo->isEditable() && combo->count() > 0 && !comboHasChoice(combo)
        && !combo->currentText().trimmed().isEmpty()) {
        const int i = combo->findText(combo->currentText(), Qt::MatchStartsWith);
        if (i >= 0) combo->setCurrentIndex(i);
    }
    MoveFocus(combo, !shiftOnly(Shift));
    return true;
}

// The point is looked for only in the text that will remain: with all of "12.5" selected a new
// point is accepted, with nothing selected it is refused. A minus sign is not accepted.
bool IsNumericKey(int KeyAscii, const QLineEdit* ctl)
{
    if (isDigit(KeyAscii) || KeyAscii == 8) return true;
    return KeyAscii == '.' && ctl && !textKept(ctl).contains('.');
}

// Refuses a key by setting KeyAscii to 0. A letter first runs the calculator on the box, and the
// call returns only when that has closed.
void NumKeyPress(int& KeyAscii, QLineEdit* ctl, bool blnInteger)
{
    if (!ctl) return;
    if (isAsciiLetter(KeyAscii)) {
        // The calculator starts from 1 on an empty box; left without a result,
        // the box shows what it had before.
        const QString before = ctl->text();
        // The box can be destroyed while the calculator is open, so it is reached through the
        // guard afterwards and ctl is not used again if it is gone.
        const QPointer<QLineEdit> box(ctl);
        if (Numbers::Val(before) == 0) ctl->setText("1");
        if (!frmCalculator::OpenOn(ctl) && box && box->text() != before) box->setText(before);
        if (!box) {
            KeyAscii = 0;
            return;
        }
    }
    // The letter that opened the calculator ends here too: it is no numeric key, so it is not
    // typed into the box.
    if (!IsNumericKey(KeyAscii, ctl) || (blnInteger && KeyAscii == '.')) KeyAscii = 0;
}

// Accepts A to Z in both cases and Backspace; spaces, digits and accented letters are refused.
void AlphaKeyPress(int& KeyAscii, QLineEdit*)
{
    if (!isAsciiLetter(KeyAscii) && KeyAscii != 8) KeyAscii = 0;
}

void NumericKeyPressText(int& KeyAscii, QLineEdit* ctl)
{
    if (KeyAscii == 8) return;
    if (!ctl || (!isDigit(KeyAscii) && KeyAscii != '.')) {
        KeyAscii = 0;
        return;
    }
    if (KeyAscii == '.' && textKept(ctl).contains('.')) {
        KeyAscii = 0;
        return;
    }
    // The value is judged as it would be after the key: "10" followed by "0" gives 100 and is
    // accepted, "10" followed by "5" gives 105 and is refused.
    if (Numbers::Val(textAfterKey(ctl, QChar(KeyAscii))) > 100) KeyAscii = 0;
}

// The filter is read from the property at each key press, so a change works at once. It acts only
// while the box stands in a window with form keys on, as do the settings of the next three
// functions.
void SetKeyFilter(QLineEdit* box, KeyFilter filter)
{
    if (box) box->setProperty(kKeyFilter, int(filter));
}

void SetMaxLines(QPlainTextEdit* box, int maxLines)
{
    if (box) box->setProperty(kMaxLines, maxLines);
}

// A control on which this was never called counts as on. Switched off, Enter goes to the control
// itself.
void SetEnterNav(QWidget* ctl, bool on)
{
    if (ctl) ctl->setProperty(kEnterNav, on);
}

// Only the dropping on entry is stopped; the user can still open the list with the mouse or the
// keyboard.
void KeepListShut(QComboBox* box)
{
    if (box) box->setProperty(kListShut, true);
}

// The first entry whose data has the number id is chosen; with no match the current choice stays.
// Entries without data are passed over, so they are not mistaken for id 0.
void SelectByItemData(QComboBox* combo, qint64 id)
{
    if (!combo) return;
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant d = combo->itemData(i);
        if (d.isValid() && qint64(Numbers::Val(d.toString())) == id) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

// True means the control is filled. The message takes the object name without its first three
// characters, so "txtName" asks "Please enter Name". A control of any other type gives false
// without a message.
bool CheckRequired(QWidget* ctl)
{
    if (!ctl) return false;
    const QString text = "Please enter " + ctl->objectName().mid(3);
    bool empty = false;
    ui::Icon icon = ui::Icon::Information;
    if (auto* le = qobject_cast<QLineEdit*>(ctl)) empty = le->text().trimmed().isEmpty();
    else if (auto* pt = qobject_cast<QPlainTextEdit*>(ctl)) empty = pt->toPlainText().trimmed().isEmpty();
    else if (auto* te = qobject_cast<QTextEdit*>(ctl)) empty = te->toPlainText().trimmed().isEmpty();
    else if (auto* cb = qobject_cast<QComboBox*>(ctl)) {
        // Text typed into an editable combo that differs from its chosen entry counts as not
        // filled.
        empty = !comboHasChoice(cb);
        icon = ui::Icon::Warning;
    } else {
        return false;
    }
    if (!empty) return true;
    ui::msgBox(text, ui::Ok, icon);
    // The filter treats this focus reason as a move, so a combo that is not editable can drop its
    // list at once in a styled window.
    ctl->setFocus(Qt::OtherFocusReason);
    return false;
}

// With blnCells the cells are copied with their formatting, otherwise only their text. Whatever
// the target held before is cleared. Headers and cells are cloned, because an item can belong to
// one table only.
void CopyGridFormat(const QTableWidget* source, QTableWidget* target, bool blnCells)
{
    if (!source || !target) return;
    target->clear();
    target->setRowCount(source->rowCount());
    target->setColumnCount(source->columnCount());
    for (int c = 0; c < source->columnCount(); ++c)
        if (auto* h = source->horizontalHeaderItem(c)) target->setHorizontalHeaderItem(c, h->clone());
    for (int r = 0; r < source->rowCount(); ++r) {
        if (auto* h = source->verticalHeaderItem(r)) target->setVerticalHeaderItem(r, h->clone());
        for (int c = 0; c < source->columnCount(); ++c) {
            const QTableWidgetItem* it = source->item(r, c);
            if (!it) continue;
            if (blnCells) {
                target->setItem(r, c, it->clone());
            } else {
                target->setItem(r, c, new QTableWidgetItem(it->text()));
            }
        }
    }
}

// Scales the widths in proportion so that together they fill gridWidth less 400 twips. Widths of
// 1000, 0 and 1000 in a grid of 4400 have 4000 to share and become 2000, 0 and 2000. A width of 0
// stays 0, and when the sum is 0 the widths come back unchanged, which also avoids dividing by it.
QVector<double> FitColumnWidths(const QVector<double>& widths, double gridWidth)
{
    double sum = 0;
    for (double w : widths) sum += w;
    if (sum <= 0) return widths;
    const double room = gridWidth - 400;
    QVector<double> out = widths;
    for (double& w : out)
        if (w != 0) w = double(Numbers::CLng(room * w / sum));
    return out;
}

void FitGridColumns(QTableView* grid)
{
    if (!grid) return;
    const int n = ui::columnCount(grid);
    QVector<double> widths(n);
    for (int c = 0; c < n; ++c) widths[c] = ui::columnTwips(grid, c);
    double width = ui::twipsFromPx(grid->width());
    const QHeaderView* vh = grid->verticalHeader();
    // A row header that is not hidden but not yet on screen, as before the window is first shown,
    // has no dependable width, so its size hint is used.
    if (!vh->isHidden()) width -= ui::twipsFromPx(vh->isVisible() ? vh->width() : vh->sizeHint().width());
    const QVector<double> fitted = FitColumnWidths(widths, width);
    // Columns of width 0 are left alone. The lower bound of 1 keeps the others from being rounded
    // to nothing, or from going negative in a grid narrower than 400 twips.
    for (int c = 0; c < n; ++c)
        if (widths[c] != 0) ui::setColumnTwips(grid, c, std::max(1.0, fitted[c]));
}

namespace {

// An item that shows a tick box counts as chosen when ticked.
bool hasTick(const QListWidgetItem* it) { return it->data(Qt::CheckStateRole).isValid(); }

bool isChosen(const QListWidgetItem* it)
{
    return hasTick(it) ? it->checkState() == Qt::Checked : it->isSelected();
}

void choose(QListWidgetItem* it)
{
    if (hasTick(it)) it->setCheckState(Qt::Checked);
    else it->setSelected(true);
}

// Shared by the two public functions below: key turns an item into its text for the list of
// values, and match compares an item with one such value. Setting only adds to the choice by
// ticking or selecting; ticks already there are not removed.
template <typename Key, typename Match>
QString listSelection(QListWidget* list, bool blnSet, const QString& csv, Key key, Match match,
                      bool trailingComma)
{
    if (!list) return {};
    if (!blnSet) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            if (isChosen(list->item(i))) out << key(list->item(i));
        // Chosen ids 4 and 7 give "4,7," with the trailing comma, and an empty choice gives an
        // empty text rather than a lone comma.
        if (trailingComma) return out.isEmpty() ? QString() : out.join(',') + ',';
        return out.join(',');
    }
    // A blank list of values chooses every item, so it must not be passed to mean none.
    if (csv.trimmed().isEmpty()) {
        for (int i = 0; i < list->count(); ++i) choose(list->item(i));
        return {};
    }
    // Values come in list order; blank values (the trailing comma) are no values.
    QStringList values;
    for (const QString& v : csv.split(','))
        if (!v.trimmed().isEmpty()) values << v.trimmed();
    int next = 0;
    // One pass walks the items and values together, so the values must follow the order of the
    // list. With items 1, 2, 3 the values "1,3" choose both, while "3,1" chooses only 3, as item 1
    // has already been passed.
    for (int i = 0; i < list->count() && next < values.size(); ++i) {
        if (match(list->item(i), values.at(next))) {
            choose(list->item(i));
            ++next;
        }
    }
    return {};
}

} // namespace

// Items are known by the number in their user data, compared as numbers, so blanks or leading
// zeros in a value make no difference.
QString ListSelection(QListWidget* list, bool blnSet, const QString& csv)
{
    auto number = [](const QListWidgetItem* it) { return Numbers::Val(it->data(Qt::UserRole).toString()); };
    return listSelection(
        list, blnSet, csv,
        [&](const QListWidgetItem* it) { return QString::number(qint64(number(it))); },
        [&](const QListWidgetItem* it, const QString& v) { return number(it) == Numbers::Val(v); }, true);
}

QString ListBoxSelection(QListWidget* list, bool blnSet, const QString& csv)
{
    return listSelection(
        list, blnSet, csv, [](const QListWidgetItem* it) { return it->text().trimmed(); },
        [](const QListWidgetItem* it, const QString& v) { return it->text().trimmed() == v; }, false);
}

// Thousands commas are removed for the conversion: "1,234.5" becomes "1234.50" and gets four
// spaces in front to make 11 characters. Text that is no number is padded unchanged, longer text
// is not cut, and empty text stays empty.
QString RightAlignAmount(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    bool ok = false;
    const double v = QString(t).remove(',').toDouble(&ok);
    const QString shown = ok ? Numbers::Format(v, "#0.00") : t;
    return shown.rightJustified(11, ' ');
}

QString DecimalFormat(int n) { return Numbers::decimalPattern(n); }

} // namespace mdlControlManager

namespace mdlAgentry {

void SetTopMost(QWidget* window, bool blnTop)
{
    if (!window) return;
    QWidget* w = window->window();
    // Leaving early matters because changing a window flag hides the window, even when the flag
    // ends up the same.
    if (bool(w->windowFlags() & Qt::WindowStaysOnTopHint) == blnTop) return;
    const bool visible = w->isVisible();
    const QRect geometry = w->geometry();
    const bool quiet = w->testAttribute(Qt::WA_ShowWithoutActivating);
    w->setWindowFlag(Qt::WindowStaysOnTopHint, blnTop);
    if (visible) {
        // The flag change has hidden the window, so it is put back in its place and shown again.
        // The attribute keeps it from taking the activation from the window in use, and its
        // earlier value is restored afterwards. A window that was hidden stays hidden.
        w->setAttribute(Qt::WA_ShowWithoutActivating, true);
        w->setGeometry(geometry);
        w->show();
        w->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    }
}

} // namespace mdlAgentry
