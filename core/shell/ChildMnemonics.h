#pragma once
// Alt+letter of a menu of the main window's menu bar opens that menu,
// wherever in the main window the focus is: no child window's control, nor a
// window left open behind the active one, shadows a menu key. Any other
// Alt+letter inside a child window goes to that window's own control (its
// button pressed, its label's box or its tab given the focus), as a dialog's
// keys do. In a window of its own (a dialog over the main window) every
// Alt+letter is the window's. Two controls of one window sharing a letter take the focus in
// turn, as Qt does for an ambiguous key. Ctrl+PageDown and
// Ctrl+PageUp turn the pages of the window's tabs (the main area keeps
// Ctrl+Tab for going from window to window).

#include <QObject>

class QAction;
class QKeyEvent;
class QMdiArea;
class QMenuBar;
class QWidget;

namespace shell {

class ChildMnemonics : public QObject {
public:
    explicit ChildMnemonics(QMdiArea* area);

    // The control of `window` whose mnemonic is the key, or null. With several,
    // the one after `current` in the window's order.
    static QWidget* target(QWidget* window, const QKeyEvent* key, QWidget* current, int* count = nullptr);
    // Runs the key on a button (focus, and a press when it is the only one
    // with the key) or a label (its buddy takes the focus).
    static void activate(QWidget* control, bool alone);
    // Gives the window's captions letters that work: a caption whose letter
    // is one of `taken` (the menu bar's) or already another caption's of the
    // window gets the first free letter of its own text instead, or none.
    static void settleLetters(QWidget* window, const QString& taken);
    // The letters of the menu bar's menus.
    static QString menuLetters(const QMenuBar* bar);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* childWindowOf(QObject* o) const;
    // The menu of the main window's menu bar whose mnemonic is the key, when
    // `o` lies in the main window; null otherwise.
    QAction* menuOf(QObject* o, const QKeyEvent* key) const;
    QMdiArea* m_area;
};

} // namespace shell
