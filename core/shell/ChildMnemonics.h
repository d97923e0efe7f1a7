#pragma once
// Alt+letter while a window has the focus is that window's first: a letter a
// control of the active window shows (a button, a label's box, a tab) always
// reaches that control, as a dialog's keys do. A menu of the main window's
// menu bar is reached by a letter no control of the active window shows (or
// by F10), and a letter nobody owns types nothing. Controls the window keeps
// hidden own no letter. Two controls of one window sharing a letter take the
// focus in turn, as Qt does for an ambiguous key. Ctrl+PageDown and
// Ctrl+PageUp turn the pages of the window's tabs (the main area keeps
// Ctrl+Tab for going from window to window).

#include <QObject>
#include <QPointer>

class QAction;
class QKeyEvent;
class QMdiArea;
class QMenuBar;
class QWidget;

namespace shell {

// A window's property naming the Alt letters it handles itself (its own key
// handler, no caption shows them), e.g. "CEP".
inline constexpr const char* kOwnAltLetters = "vkOwnAltLetters";

class ChildMnemonics : public QObject {
public:
    explicit ChildMnemonics(QMdiArea* area);

    // A caption's text with its letter, kept while its control cannot take it.
    static constexpr const char* kHeldCaption = "vkHeldCaption";
    // A window whose letters were settled once: settled again when one of its
    // controls is greyed or made usable.
    static constexpr const char* kSettled = "vkLettersSettled";

    // The control of `window` whose mnemonic is the key, or null. With several,
    // the one after `current` in the window's order.
    static QWidget* target(QWidget* window, const QKeyEvent* key, QWidget* current, int* count = nullptr);
    // Runs the key on a button (focus, and a press when it is the only one
    // with the key) or a label (its buddy takes the focus).
    static void activate(QWidget* control, bool alone);
    // Gives the window's captions letters that work: a caption whose letter
    // is one of `taken` or already another caption's of the window gets the
    // first free letter of its own text instead, or none. Captions of controls
    // the window keeps hidden are left as they are and take no letter; the
    // caption of a control that cannot be used now (greyed, or a label whose
    // box is hidden) shows no letter until the control can be used again.
    static void settleLetters(QWidget* window, const QString& taken = {});
    // The letters of the menu bar's menus.
    static QString menuLetters(const QMenuBar* bar);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* childWindowOf(QObject* o) const;
    // The menu of the main window's menu bar whose mnemonic is the key, when
    // `o` lies in the main window; null otherwise.
    QAction* menuOf(QObject* o, const QKeyEvent* key) const;
    // After Esc shut a menu of the menu bar, the control that had the keys
    // before the menu opened has them again (the bar lets them go).
    void giveKeysBack(QWidget* menu);
    QMdiArea* m_area;
    QPointer<QWidget> m_beforeMenu;
};

} // namespace shell
