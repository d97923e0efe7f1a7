#include "core/shell/ChildMnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <functional>

namespace shell {

namespace {

// The Alt+letter of a key event, or 0 when it is no such key.
int altLetter(const QKeyEvent* k)
{
    const auto mods = k->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::AltModifier) return 0;
    const int key = k->key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
    return 0;
}

bool hasMnemonic(const QString& text, int key)
{
    return !text.isEmpty() && QKeySequence::mnemonic(text) == QKeySequence(int(Qt::AltModifier) | key);
}

bool usable(const QWidget* w) { return w->isVisible() && w->isEnabled(); }

// Ctrl+PageDown / Ctrl+PageUp: +1 / -1, else 0.
int pageStep(const QKeyEvent* k)
{
    if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return 0;
    if (k->key() == Qt::Key_PageDown) return 1;
    if (k->key() == Qt::Key_PageUp) return -1;
    return 0;
}

// The tabs the focus is in, else the window's first shown tabs.
QTabWidget* tabsOf(QWidget* window, QWidget* focus)
{
    for (QWidget* w = focus; w && w != window; w = w->parentWidget())
        if (auto* t = qobject_cast<QTabWidget*>(w); t && usable(t)) return t;
    for (QTabWidget* t : window->findChildren<QTabWidget*>())
        if (usable(t)) return t;
    return nullptr;
}

// Turns to the next or previous enabled page and gives its first box the focus.
bool turnPage(QTabWidget* tabs, int step)
{
    const int n = tabs->count();
    for (int i = 1; i < n; ++i) {
        const int at = ((tabs->currentIndex() + step * i) % n + n) % n;
        if (!tabs->isTabEnabled(at)) continue;
        // The focus leaves the old page first: hiding it would pass the focus
        // on as Tab does, and a list box reached so opens its list.
        tabs->tabBar()->setFocus(Qt::ShortcutFocusReason);
        tabs->setCurrentIndex(at);
        QWidget* page = tabs->widget(at);
        QWidget* first = page->nextInFocusChain();
        while (first && first != page && !(page->isAncestorOf(first) && usable(first) &&
                                            (first->focusPolicy() & Qt::TabFocus)))
            first = first->nextInFocusChain();
        // As a shortcut gives it: a list box takes the focus without opening.
        if (first && first != page) first->setFocus(Qt::ShortcutFocusReason);
        else tabs->tabBar()->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return false;
}

// The captions of a window that carry an Alt letter: buttons, labels with a
// box, group boxes and tabs, as (text, setter), with whether the control the
// letter leads to can take it now and where a letter held back is kept.
struct Caption {
    QString text;
    std::function<void(const QString&)> set;
    bool usable = true;
    QObject* keeper = nullptr;
    QByteArray heldName;
};

// Shown with its window: no control between it and the window is hidden,
// but for the pages of tabs (a stack hides all pages but one).
bool shownInWindow(const QWidget* w, const QWidget* window)
{
    for (; w && w != window; w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<const QStackedWidget*>(w->parentWidget())) return false;
    return true;
}

QList<Caption> captionsOf(QWidget* window)
{
    QList<Caption> out;
    const QByteArray held(ChildMnemonics::kHeldCaption);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window->window() || !shownInWindow(w, window)) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            out.push_back({b->text(), [b](const QString& t) { b->setText(t); }, b->isEnabled(), b, held});
        } else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) {
            const bool usable = l->buddy()->isEnabled() && shownInWindow(l->buddy(), window);
            out.push_back({l->text(), [l](const QString& t) { l->setText(t); }, usable, l, held});
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            out.push_back({g->title(), [g](const QString& t) { g->setTitle(t); }, g->isEnabled(), g, held});
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < t->count(); ++i)
                out.push_back({t->tabText(i), [t, i](const QString& x) { t->setTabText(i, x); },
                               t->isEnabled() && t->isTabEnabled(i), t, held + QByteArray::number(i)});
        }
    }
    return out;
}

// The shown text of a caption: its letter's mark taken out, "&&" kept.
QString withoutLetter(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            if (text[i + 1] == QLatin1Char('&')) out += QLatin1Char('&');
            ++i;
        }
        out += text[i];
    }
    return out;
}

// The Alt letter of a caption (upper case), or a null character.
QChar letterOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].isLetterOrNumber() ? text[i + 1].toUpper() : QChar();
    }
    return {};
}

// The caption with its letter moved to the first character not in `used`
// (which then takes it), or with no letter when there is none.
QString withFreeLetter(const QString& text, QString* used)
{
    QString plain;   // the shown text, "&&" read as "&"
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        plain += text[i];
    }
    qsizetype at = -1;
    for (qsizetype i = 0; i < plain.size() && at < 0; ++i) {
        const QChar c = plain[i].toUpper();
        if (c.isLetterOrNumber() && c.unicode() < 128 && !used->contains(c)) at = i;
    }
    QString out;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (i == at) out += QLatin1Char('&');
        out += plain[i] == QLatin1Char('&') ? QStringLiteral("&&") : QString(plain[i]);
    }
    if (at >= 0) *used += plain[at].toUpper();
    return out;
}

} // namespace

void ChildMnemonics::settleLetters(QWidget* window, const QString& taken)
{
    if (!window) return;
    window->setProperty(kSettled, true);
    QList<Caption> captions = captionsOf(window);
    // A control that cannot take its letter now (greyed, or a label's box
    // hidden) shows none: the caption with its letter is kept aside and given
    // back when the control can be used again, unless the window has set
    // another caption meanwhile.
    for (Caption& c : captions) {
        const QVariant held = c.keeper->property(c.heldName.constData());
        if (!c.usable) {
            if (!letterOf(c.text).isNull()) {
                c.keeper->setProperty(c.heldName.constData(), c.text);
                c.text = withoutLetter(c.text);
                c.set(c.text);
            }
            continue;
        }
        if (!held.isValid()) continue;
        c.keeper->setProperty(c.heldName.constData(), QVariant());
        if (letterOf(c.text).isNull() && withoutLetter(held.toString()) == c.text) {
            c.text = held.toString();
            c.set(c.text);
        }
    }
    // The letters that stay: neither the menus' nor given before.
    QString used = taken.toUpper();
    QList<int> moving;
    for (int i = 0; i < captions.size(); ++i) {
        if (!captions[i].usable) continue;
        const QChar l = letterOf(captions[i].text);
        if (l.isNull()) continue;
        if (used.contains(l)) moving << i;
        else used += l;
    }
    for (int i : moving) captions[i].set(withFreeLetter(captions[i].text, &used));
}

QString ChildMnemonics::menuLetters(const QMenuBar* bar)
{
    QString out;
    if (!bar) return out;
    for (QAction* a : bar->actions())
        if (const QKeySequence k = QKeySequence::mnemonic(a->text()); a->menu() && !k.isEmpty()) out += QChar(k[0].key());
    return out;
}

ChildMnemonics::ChildMnemonics(QMdiArea* area) : QObject(area), m_area(area) {}

QWidget* ChildMnemonics::childWindowOf(QObject* o) const
{
    if (!o || !o->isWidgetType()) return nullptr;
    for (QWidget* w = static_cast<QWidget*>(o); w; w = w->parentWidget()) {
        if (auto* sw = qobject_cast<QMdiSubWindow*>(w))
            return sw->mdiArea() == m_area ? sw->widget() : nullptr;
        if (w->isWindow()) {
            // A window of its own (a dialog over the main window, the login,
            // a preview) keeps its letters as a child window does.
            const Qt::WindowType type = w->windowType();
            if (w == m_area->window() || (type != Qt::Window && type != Qt::Dialog)) return nullptr;
            return w;
        }
    }
    return nullptr;
}

QAction* ChildMnemonics::menuOf(QObject* o, const QKeyEvent* key) const
{
    const int letter = altLetter(key);
    if (!letter || !o || !o->isWidgetType()) return nullptr;
    QWidget* main = m_area->window();
    if (static_cast<QWidget*>(o)->window() != main) return nullptr;
    auto* bar = main->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar || !bar->isVisible() || !bar->isEnabled()) return nullptr;
    for (QAction* a : bar->actions())
        if (a->menu() && a->isVisible() && a->isEnabled() && hasMnemonic(a->text(), letter)) return a;
    return nullptr;
}

QWidget* ChildMnemonics::target(QWidget* window, const QKeyEvent* key, QWidget* current, int* count)
{
    const int letter = altLetter(key);
    if (count) *count = 0;
    if (!window || !letter) return nullptr;
    QList<QWidget*> hits;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!usable(w)) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (hasMnemonic(b->text(), letter)) hits << b;
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->buddy() && usable(l->buddy()) && hasMnemonic(l->text(), letter)) hits << l;
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (hasMnemonic(g->title(), letter)) hits << g;
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabEnabled(i) && hasMnemonic(t->tabText(i), letter)) {
                    hits << t;
                    break;
                }
        }
    }
    if (count) *count = int(hits.size());
    if (hits.isEmpty()) return nullptr;
    if (hits.size() == 1 || !current) return hits.front();
    // Several: the one after the control that has the focus now.
    for (int i = 0; i < hits.size(); ++i) {
        QWidget* h = hits[i];
        QWidget* focusOf = qobject_cast<QLabel*>(h) ? static_cast<QLabel*>(h)->buddy() : h;
        if (qobject_cast<QGroupBox*>(h) && h->isAncestorOf(current)) return hits[(i + 1) % hits.size()];
        if (focusOf == current || focusOf->isAncestorOf(current)) return hits[(i + 1) % hits.size()];
    }
    return hits.front();
}

void ChildMnemonics::activate(QWidget* control, bool alone)
{
    if (auto* l = qobject_cast<QLabel*>(control)) {
        l->buddy()->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    if (auto* g = qobject_cast<QGroupBox*>(control)) {
        // As its own key does: a box with a tick is ticked or cleared, and
        // the focus goes to its first control.
        if (g->isCheckable() && alone) g->setChecked(!g->isChecked());
        for (QWidget* c = g->nextInFocusChain(); c && c != g; c = c->nextInFocusChain()) {
            if (!g->isAncestorOf(c)) break;
            if (usable(c) && (c->focusPolicy() & Qt::TabFocus)) {
                c->setFocus(Qt::ShortcutFocusReason);
                break;
            }
        }
        return;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(control)) {
        if (b->focusPolicy() != Qt::NoFocus) b->setFocus(Qt::ShortcutFocusReason);
        if (alone) b->click();
    }
}

void ChildMnemonics::giveKeysBack(QWidget* menu)
{
    auto* bar = m_area->window()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar || !bar->activeAction() || bar->activeAction()->menu() != menu) return;
    QPointer<QWidget> before = m_beforeMenu;
    QPointer<QMenuBar> b = bar;
    // Once the menu is shut and the bar has taken the keys for itself.
    QTimer::singleShot(0, bar, [b, before] {
        if (!b || !before || !before->isVisible() || !before->isEnabled()) return;
        if (QApplication::activePopupWidget() || !b->hasFocus()) return;
        before->setFocus(Qt::MenuBarFocusReason);
    });
}

bool ChildMnemonics::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::EnabledChange) {
        // A control greyed or made usable: its window's letters follow.
        if (o->isWidgetType()) {
            static constexpr const char* kPending = "vkLettersPending";
            QWidget* window = childWindowOf(o);
            if (window && window->property(kSettled).toBool() && !window->property(kPending).toBool()) {
                window->setProperty(kPending, true);
                QPointer<QWidget> w = window;
                QTimer::singleShot(0, this, [w] {
                    if (!w) return;
                    w->setProperty(kPending, QVariant());
                    settleLetters(w);
                });
            }
        }
        return false;
    }
    if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow() &&
        !static_cast<QWidget*>(o)->property(kSettled).toBool()) {
        // A window of its own (a dialog, the login) has its letters settled
        // as it first shows.
        if (QWidget* window = childWindowOf(o); window == o) {
            settleLetters(window);
            return false;
        }
    }
    if (e->type() == QEvent::Show && qobject_cast<QMenu*>(o)) {
        // What has the keys before a menu of the bar opens.
        auto* bar = m_area->window()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
        if (!bar || !bar->actions().contains(static_cast<QMenu*>(o)->menuAction())) return false;
        QWidget* focus = QApplication::focusWidget();
        m_beforeMenu = focus && focus->window() == m_area->window() && !qobject_cast<QMenuBar*>(focus) ? focus : nullptr;
        return false;
    }
    if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (e->type() == QEvent::KeyPress && k->key() == Qt::Key_Escape && qobject_cast<QMenu*>(o)) {
        giveKeysBack(static_cast<QWidget*>(o));
        return false;
    }
    if (const int step = pageStep(k)) {
        // The main area keeps Ctrl+Tab for its windows: a window's tabs turn
        // by Ctrl+PageDown and Ctrl+PageUp.
        QWidget* window = childWindowOf(o);
        QTabWidget* tabs = window ? tabsOf(window, QApplication::focusWidget()) : nullptr;
        if (!tabs || tabs->count() < 2) return false;
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        return turnPage(tabs, step);
    }
    // A window inside the main area may set a caption again after it was
    // opened (a new voucher's labels): its letters are settled again before
    // Alt shows or uses them.
    QWidget* window = childWindowOf(o);
    if (window && (k->key() == Qt::Key_Alt || altLetter(k))) settleLetters(window);
    const int letter = altLetter(k);
    if (!letter) return false;
    // The active window's own letters first.
    int count = 0;
    QWidget* focus = QApplication::focusWidget();
    if (QWidget* hit = window ? target(window, k, focus, &count) : nullptr) {
        if (e->type() == QEvent::ShortcutOverride) {
            // Keep the key from the menu bar: it comes back as a key press.
            e->accept();
            return true;
        }
        if (auto* t = qobject_cast<QTabBar*>(hit)) {
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabEnabled(i) && hasMnemonic(t->tabText(i), letter)) {
                    t->setCurrentIndex(i);
                    break;
                }
            return true;
        }
        activate(hit, count == 1);
        return true;
    }
    // A letter the window handles by its own keys.
    if (window && window->property(kOwnAltLetters).toString().contains(QChar(letter), Qt::CaseInsensitive))
        return false;
    if (QAction* menu = menuOf(o, k)) {
        if (e->type() == QEvent::ShortcutOverride) {
            // Kept from every control of the main window's children: it comes
            // back as a key press, which opens the menu.
            e->accept();
            return true;
        }
        if (auto* bar = m_area->window()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
            bar->setActiveAction(menu);
        return true;
    }
    // Nobody's letter: a shortcut of that key still runs; a box types nothing.
    if (!window || e->type() == QEvent::ShortcutOverride) return false;
    return true;
}

} // namespace shell
