/*
 * Shows message boxes, questions and input boxes, either through Qt dialogs or through whatever
 * Prompter is installed. The shorthands hand their arguments to prompter(), which picks the
 * installed object, or else the built-in DialogPrompter, at each call. That choice sits in one
 * static pointer, so setPrompter takes effect from the next prompt on.
 */
#include "core/ui/Prompt.h"
#include "core/Globals.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

// Returned by reference, so that setPrompter writes the same pointer prompter() reads. The pointer
// is not owned: an installed Prompter must stay alive until it is replaced or taken out with
// nullptr.
static Prompter*& current() {
    static Prompter* p = nullptr;
    return p;
}

void setPrompter(Prompter* p) { current() = p; }

Prompter& prompter() {
    static DialogPrompter dialogs;
    return current() ? *current() : dialogs;
}

static QString titleOr(const QString& title) {
    if (!title.isEmpty()) return title;
    return gLogin().gTitle.isEmpty() ? QStringLiteral("Varnok") : gLogin().gTitle;
}

int DialogPrompter::ask(const PromptRequest& req) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(titleOr(req.title));
    box.setText(req.text);
    switch (req.icon) {
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::None: break;
    }
    struct Map { int ours; QMessageBox::StandardButton qt; };
    // The order here, not the bit values, decides which button counts as the first: with
    // YesNoCancel that is Yes.
    static const Map map[] = {
        {Ok, QMessageBox::Ok},       {Yes, QMessageBox::Yes},       {No, QMessageBox::No},
        {Abort, QMessageBox::Abort}, {Retry, QMessageBox::Retry},   {Ignore, QMessageBox::Ignore},
        {Cancel, QMessageBox::Cancel},
    };
    int first = 0;
    for (const Map& m : map) {
        if (req.buttons & m.ours) {
            QPushButton* b = box.addButton(m.qt);
            if (!first) first = m.ours;
            if (req.defaultButton == m.ours) box.setDefaultButton(b);
            // Esc answers Cancel where it is offered, else No.
            if (m.ours == Cancel || (m.ours == No && !(req.buttons & Cancel))) box.setEscapeButton(b);
        }
    }
    // A request without any known button bit still gets an Ok button, so the box can be answered
    // and the caller receives Ok.
    if (!first) { box.addButton(QMessageBox::Ok); first = Ok; }
    if (!req.defaultButton) box.setDefaultButton(static_cast<QPushButton*>(box.buttons().value(0)));
    // exec() runs its own event loop, in which a second prompt can open. A counter, unlike a flag,
    // keeps isWaiting() true until the outermost one has closed.
    ++m_depth;
    box.exec();
    --m_depth;
    const auto clicked = box.standardButton(box.clickedButton());
    for (const Map& m : map)
        if (m.qt == clicked) return m.ours;
    // closed without a button: Cancel when offered, else No, else the first
    if (req.buttons & Cancel) return Cancel;
    if (req.buttons & No) return No;
    return first;
}

QString DialogPrompter::input(const QString& text, const QString& title,
                              const QString& defaultValue, bool* ok) {
    ++m_depth;
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(titleOr(title));
    dlg.setLabelText(text);
    dlg.setTextValue(defaultValue);
    // A long question wraps instead of stretching the dialog across the screen.
    if (auto* label = dlg.findChild<QLabel*>()) label->setWordWrap(true);
    // Wide enough for its caption in the title bar, not only for the box
    // (the dialog sizes itself from its box, so the box gets the width).
    if (auto* box = dlg.findChild<QLineEdit*>())
        box->setMinimumWidth(qMax(320, dlg.fontMetrics().horizontalAdvance(dlg.windowTitle()) + 120));
    const bool accepted = dlg.exec() == QDialog::Accepted;
    const QString r = dlg.textValue();
    --m_depth;
    if (ok) *ok = accepted;
    // A cancelled dialog and an accepted empty box both give empty text; *ok is what tells them
    // apart.
    return accepted ? r : QString();
}

int msgBox(const QString& text, int buttons, Icon icon, const QString& title) {
    PromptRequest r;
    r.text = text;
    r.buttons = buttons;
    r.icon = icon;
    r.title = title;
    return prompter().ask(r);
}

bool askDropUnsaved(const QString& text, const QString& title) {
    PromptRequest r;
    r.text = text;
    r.buttons = YesNo;
    r.icon = Icon::Question;
    r.title = title;
    r.defaultButton = No;
    return prompter().ask(r) == Yes;
}

QString inputBox(const QString& text, const QString& title, const QString& defaultValue, bool* ok) {
    bool accepted = false;
    const QString r = prompter().input(text, title, defaultValue, &accepted);
    if (ok) *ok = accepted;
    return r;
}

} // namespace ui
