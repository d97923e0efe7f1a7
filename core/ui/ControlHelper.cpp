/*
 * Gives combo boxes completion of typed text and an in-list check on leaving, and keeps the column
 * widths of views in the registry. The first two work through event filters that are children of
 * their combo and hand the work to ComboComplete and CheckInList, which can also be called
 * directly. A dynamic property on the combo marks a filter as installed, so attaching twice adds
 * nothing. Both filters return false, so the combo still handles its own events. Saving and
 * restoring widths meet through one shared key builder.
 */
#include "core/ui/ControlHelper.h"

#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"
#include "core/ui/Twips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace ControlHelper {

namespace {

// Any key outside the listed ones and F1 to F35 counts as typing. Shift passes the modifier test,
// since capitals need it.
bool completes(int key, Qt::KeyboardModifiers mods)
{
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (key) {
    case Qt::Key_Backspace: case Qt::Key_Delete: case Qt::Key_Left: case Qt::Key_Right:
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Home: case Qt::Key_End:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Return: case Qt::Key_Enter:
    case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Escape: case Qt::Key_Shift:
    case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_Insert:
        return false;
    default:
        return key < Qt::Key_F1 || key > Qt::Key_F35;
    }
}

// Spaces around either text and letter case are ignored; of several equal entries the first wins,
// and -1 means none.
int findEqual(const QComboBox* combo, const QString& text)
{
    const QString t = text.trimmed();
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).trimmed().compare(t, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

class Completion : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyRelease) {
            auto* ke = static_cast<QKeyEvent*>(e);
            // On the release the line edit already holds the typed character, with the caret
            // behind it. The cast relies on AttachCompletion installing this filter on combo boxes
            // only.
            ComboComplete(static_cast<QComboBox*>(o), ke->key(), ke->modifiers());
        }
        return false;
    }
};

class InListGuard : public QObject {
public:
    InListGuard(QComboBox* combo, const QString& message) : QObject(combo), m_combo(combo), m_message(message) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // m_busy drops focus losses that arrive while the message of a running check is open, so
        // no second check is queued.
        if (e->type() != QEvent::FocusOut || m_busy) return false;
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // Opening the combo's own list or switching to another window does not count as leaving
        // the box.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return false;
        // Checked once the focus has settled on its new control.
        QPointer<QComboBox> combo(m_combo);
        QTimer::singleShot(0, this, [this, combo] {
            if (!combo || !combo->isVisible() || combo->hasFocus()) return;
            QWidget* now = QApplication::focusWidget();
            // Focus in another window skips the check; with no focused control at all, the check
            // still runs.
            if (now && now->window() != combo->window()) return;
            const QVariant validate = now ? now->property("causesValidation") : QVariant();
            if (validate.isValid() && !validate.toBool()) return;
            m_busy = true;
            const bool refused = CheckInList(combo, m_message, combo->currentText(), true);
            m_busy = false;
            if (refused && combo) combo->setFocus(Qt::OtherFocusReason);
        });
        return false;
    }

private:
    QComboBox* m_combo;
    QString m_message;
    bool m_busy = false;
};

} // namespace

// With the entries "Apple" and "Apricot", typing "ap" finds "Apple", shows it and selects "ple"
// (start 2, length 3). An "r" then replaces the selection, and "Apr" leads to "Apricot".
void ComboComplete(QComboBox* combo, int KeyCode, Qt::KeyboardModifiers Shift)
{
    if (!combo || !combo->isEditable() || !combo->lineEdit() || !completes(KeyCode, Shift)) return;
    QLineEdit* le = combo->lineEdit();
    // The selected part is the last completion, so only the text before it was typed.
    const QString typed = le->hasSelectedText() ? le->text().left(le->selectionStart())
                                                : le->text().left(le->cursorPosition());
    if (typed.isEmpty()) return;
    const int i = combo->findText(typed, Qt::MatchStartsWith);
    if (i < 0) return;
    const QString item = combo->itemText(i);
    if (combo->currentIndex() != i) combo->setCurrentIndex(i);
    // Choosing an index that is already current would not refresh the edit text, so the text is
    // compared and set by itself.
    if (le->text() != item) le->setText(item);
    le->setSelection(typed.size(), int(item.size() - typed.size()));
}

void AttachCompletion(QComboBox* combo)
{
    if (!combo || combo->property("vkCompletion").toBool()) return;
    combo->setProperty("vkCompletion", true);
    combo->setCompleter(nullptr);
    combo->installEventFilter(new Completion(combo));
}

bool CheckInList(QComboBox* combo, const QString& message, const QString& text, bool blnCheck)
{
    if (!combo) return false;
    if (text.trimmed().isEmpty()) return false;
    const int i = findEqual(combo, text);
    if (i >= 0) {
        if (combo->currentIndex() != i) combo->setCurrentIndex(i);
        // The entry's own spelling replaces what was typed, so " cash" becomes "Cash".
        if (combo->isEditable() && combo->currentText() != combo->itemText(i))
            combo->setEditText(combo->itemText(i));
        return false;
    }
    // Without blnCheck a match is still chosen above, but a text with no match passes silently.
    if (!blnCheck) return false;
    ui::msgBox(message.isEmpty() ? QString("Select from the list") : message, ui::Ok, ui::Icon::Information);
    return true;
}

void RequireInList(QComboBox* combo, const QString& message)
{
    if (!combo || combo->property("vkInList").toBool()) return;
    combo->setProperty("vkInList", true);
    combo->installEventFilter(new InListGuard(combo, message));
}

// A view named "grid" saved under "Main" gets "ColWidths_Main_grid", which keeps several views of
// one window apart; a view without an object name gets "ColWidths_Main".
QString ColumnWidthsKey(const QAbstractItemView* view, const QString& name)
{
    QString key = "ColWidths_" + name;
    if (view && !view->objectName().isEmpty()) key += "_" + view->objectName();
    return key;
}

void SaveColumnWidths(const QAbstractItemView* view, const QString& app, const QString& name)
{
    if (!view) return;
    QStringList widths;
    const int n = ui::columnCount(view);
    // Widths of 1200, 900 and 450 twips are stored as "1200:900:450", whole twips only.
    for (int c = 0; c < n; ++c) widths << QString::number(qint64(ui::columnTwips(view, c)));
    ui::Registry::set(app, "Settings", ColumnWidthsKey(view, name), widths.join(':'));
}

bool RestoreColumnWidths(QAbstractItemView* view, const QString& app, const QString& name)
{
    if (!view) return false;
    const QString key = ColumnWidthsKey(view, name);
    if (!ui::Registry::contains(app, "Settings", key)) return false;
    const QStringList widths = ui::Registry::get(app, "Settings", key).split(':', Qt::SkipEmptyParts);
    if (widths.isEmpty()) return false;
    // If the number of columns has changed since the save, extra columns keep their present width
    // and surplus stored widths are ignored.
    const int n = std::min<int>(ui::columnCount(view), int(widths.size()));
    for (int c = 0; c < n; ++c) {
        bool ok = false;
        const double w = widths.at(c).trimmed().toDouble(&ok);
        // An unreadable width leaves its column as it is, and the later widths still go to their
        // own columns.
        if (ok) ui::setColumnTwips(view, c, w);
    }
    return true;
}

} // namespace ControlHelper
