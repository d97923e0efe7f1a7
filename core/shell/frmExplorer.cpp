/*
 * Shows a two-level list, categories and their entries, and turns a choice into a window or a menu
 * command. Enter, double-click, the New button and most quick icons all go through FillListBox(),
 * which translates the text to a dispatcher key, finds its row, checks rights and passes it to
 * performRow(). Back uses the same method with bForward false to return to the categories.
 * InitForm() rebuilds the lists from the user's rights and settings, and the text of the first
 * shown entry decides which buttons are enabled. The main window pointer may be null; then nothing
 * is opened.
 */
#include "core/shell/frmExplorer.h"
#include "core/Globals.h"
#include "core/shell/MainWindow.h"
#include "core/shell/ShellServices.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/Icons.h"
#include "core/ui/Prompt.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace shell;

namespace {

struct QuickIcon {
    const char* text;
    const char* key;   // dispatcher key; empty: a command of its own
    const char* icon;  // icon name
};

// The position in this table is the index passed to clickIcon(): 0 to 4 fill the right panel, 5 to
// 9 the left. Entries 5 and 9 have no key and are handled there by number, so moving a row means
// changing those numbers too.
const QuickIcon kIcons[10] = {
    {"Nok Search", "Nok Search", "edit-find"},  {"Sales", "Sales", "document-print"},
    {"Purchase", "Purchase", "emblem-package"}, {"Receipt", "Receipt", "mail-read"},
    {"Payment", "Payment", "mail-send"},        {"Edit Window", "", "accessories-text-editor"},
    {"Items", "Items", "emblem-package"},       {"Customer", "Customer", "system-users"},
    {"Backup", "BackupDatabase", "document-save"}, {"My App", "", "help-about"},
};

// The selectors are object names; renaming a widget in the constructor without changing them here
// loses its style.
const char* kPanelStyle =
    "#frmExplorer { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F4F7FB, stop:1 #DCE5EF);"
    " border: 1px solid #7D93AD; border-radius: 6px; }"
    "#lblCaption { color: #1F3A58; font-weight: bold; padding: 4px; }"
    "#ImgRight, #imgleft { background: rgba(255,255,255,140); border: 1px solid #B5C4D6; border-radius: 4px; }"
    "#CmdRightOpen, #CmdLeftOpen { padding: 2px; border-radius: 3px; }";

const char* kListStyle =
    "QListWidget { background: #203E87; color: #E0E0E0; border: 1px solid #142A5E; border-radius: 4px;"
    " padding: 4px; outline: 0; }"
    "QListWidget::item { padding: 3px 8px; border-radius: 3px; }"
    "QListWidget::item:selected { background: #E0E0E0; color: #203E87; }"
    "QScrollBar:vertical { background: #1A3370; width: 12px; margin: 0; border-radius: 6px; }"
    "QScrollBar::handle:vertical { background: #8EA6D8; min-height: 24px; border-radius: 5px; margin: 1px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }";

// The tab that opens a side panel: a dark blue pill with a white chevron.
QPixmap sideTab(bool right)
{
    QPixmap pm(14, 44);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x3E, 0x87));
    p.drawRoundedRect(QRectF(0.5, 0.5, 13, 43), 6, 6);
    QPen pen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // The middle point is the tip: for the right tab x runs 5, 9, 5 and the chevron points right;
    // for the left one 9, 5, 9.
    const qreal x0 = right ? 5 : 9, x1 = right ? 9 : 5;
    p.drawPolyline(QPolygonF({QPointF(x0, 16), QPointF(x1, 22), QPointF(x0, 28)}));
    return pm;
}

} // namespace

frmExplorer::frmExplorer(frmMDIMain* main, QWidget* parent) : QWidget(parent), m_main(main)
{
    setObjectName("frmExplorer");
    setWindowTitle("Selnok Explorer");

    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QString::fromLatin1(kPanelStyle));

    auto* caption = new QLabel("Wholesale and retail trade in medicines", this);
    caption->setObjectName("lblCaption");
    caption->setAlignment(Qt::AlignCenter);

    m_list = new QListWidget(this);
    m_list->setObjectName("lstExplorer");
    m_list->setStyleSheet(QString::fromLatin1(kListStyle));
    // The program's own font, a little larger and bold, so the entries read at a glance.
    QFont f = QApplication::font();
    // The point size is -1 when the font was set in pixels, hence the fixed 11; a 10 point font
    // becomes 12.
    f.setPointSizeF(f.pointSizeF() > 0 ? f.pointSizeF() * 1.2 : 11);
    f.setBold(true);
    m_list->setFont(f);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter sees keys before the list does, so Enter, Esc, Backspace and F2 get the
    // explorer's meaning.
    m_list->installEventFilter(this);

    static const char* names[3] = {"New", "Back", "Edit"};
    static const char* icons[3] = {"document-new", "go-previous", "accessories-text-editor"};
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        m_btn[i] = new QPushButton(ui::icon(icons[i]), names[i], this);
        m_btn[i]->setObjectName(QStringLiteral("cmdNewEditBack_%1").arg(i));
        // Clicking a button leaves the keyboard focus in the list, so the arrow keys go on working
        // there.
        m_btn[i]->setFocusPolicy(Qt::NoFocus);
        m_btn[i]->setIconSize(QSize(20, 20));
        m_btn[i]->setMinimumWidth(m_btn[i]->sizeHint().width());
        buttons->addWidget(m_btn[i]);
    }
    connect(m_btn[0], &QPushButton::clicked, this, [this] { FillListBox(true, true, QString()); });
    connect(m_btn[1], &QPushButton::clicked, this, [this] { goBack(); });
    connect(m_btn[2], &QPushButton::clicked, this, [this] { OpenEditWindow(); });

    // Builds a hidden column of five buttons starting at table index first: 0 gives imgSerach_0 to
    // imgSerach_4, 5 gives imgSerach_5 to imgSerach_9.
    auto makePanel = [this](const char* name, int first) {
        auto* panel = new QFrame(this);
        panel->setObjectName(name);
        auto* lay = new QVBoxLayout(panel);
        for (int i = first; i < first + 5; ++i) {
            auto* b = new QToolButton(panel);
            b->setObjectName(QStringLiteral("imgSerach_%1").arg(i));
            b->setText(kIcons[i].text);
            b->setIcon(ui::icon(kIcons[i].icon));
            b->setIconSize(QSize(32, 32));
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            b->setToolTip(kIcons[i].text);
            b->setMinimumWidth(b->sizeHint().width());
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoRaise(true);
            connect(b, &QToolButton::clicked, this, [this, i] { clickIcon(i); });
            lay->addWidget(b);
        }
        lay->addStretch();
        panel->hide();
        return panel;
    };
    m_right = makePanel("ImgRight", 0);
    m_left = makePanel("imgleft", 5);

    m_rightOpen = new QLabel(this);
    m_rightOpen->setObjectName("CmdRightOpen");
    m_rightOpen->setPixmap(sideTab(true));
    m_rightOpen->setToolTip("Quick launch: searches and bills");
    m_leftOpen = new QLabel(this);
    m_leftOpen->setObjectName("CmdLeftOpen");
    m_leftOpen->setPixmap(sideTab(false));
    m_leftOpen->setToolTip("Quick launch: edit window, items, customers, backup");
    // A QLabel has no clicked signal; eventFilter() handles the mouse for both tabs.
    for (QLabel* l : {m_rightOpen, m_leftOpen}) {
        l->installEventFilter(this);
        l->setCursor(Qt::PointingHandCursor);
    }

    auto* centre = new QVBoxLayout;
    centre->addWidget(caption);
    centre->addWidget(m_list, 1);
    centre->addLayout(buttons);

    auto* row = new QHBoxLayout(this);
    row->addWidget(m_leftOpen);
    row->addWidget(m_left);
    row->addLayout(centre, 1);
    row->addWidget(m_right);
    row->addWidget(m_rightOpen);

    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
        const QString t = it->text();
        // Choosing "Sales" gives "SelExplorer - [Sales]"; "Exit" leaves the name alone.
        setWindowTitle(t == "Exit" ? QStringLiteral("SelExplorer")
                                   : QStringLiteral("SelExplorer - [") + t + "]");
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem*) { FillListBox(true, true, QString()); });

    // Starts on the category level, with whatever lists exist before InitForm() builds them for
    // the user.
    ShowList(explorerLists().categories, 0);
    fitList();
    adjustSize();
}

void frmExplorer::fitList()
{
    // Room for the longest list without scrolling and for the widest entry.
    const ExplorerLists& l = explorerLists();
    // The categories and all eight sub-lists are measured together, so the panel keeps its size
    // while the user moves between levels.
    QStringList all = l.categories;
    int rows = int(l.categories.size());
    for (int c = 0; c < 8; ++c) {
        const QStringList& items = l.forCategory(c);
        all += items;
        rows = qMax(rows, int(items.size()));
    }
    const QFontMetrics fm(m_list->font());
    int widest = 0;
    for (const QString& s : all)
        widest = qMax(widest, fm.horizontalAdvance(s));
    const int rowHeight = fm.height() + 6 + 2;   // text, item padding, spacing
    const int chrome = 2 * (m_list->frameWidth() + 4) + 2;
    // The 16 is the 8 pixel item padding on both sides and the last 12 the scroll bar's width in
    // kListStyle; keep them in step. With a font height of 20, a frame of 1 and 10 rows, a row
    // takes 28 and the frame allowance is 12, so the height is 292.
    m_list->setMinimumSize(widest + 16 + chrome + 12, rows * rowHeight + chrome);
    updateGeometry();
    if (layout())
        layout()->activate();
    adjustSize();
    emit contentsResized();
}

void frmExplorer::toggleSide(QFrame* panel)
{
    // The two panels are independent, so both can be open at once. The widget grows or shrinks by
    // the panel's width, and the signal lets its container follow.
    panel->setVisible(!panel->isVisible());
    if (layout())
        layout()->activate();
    adjustSize();
    emit contentsResized();
}

void frmExplorer::InitForm()
{
    // Call this after the login: the admin flag comes from the login state, and the three settings
    // read as false while the connection is closed.
    ExplorerOptions o;
    o.admin = gLogin().gBlnAdmin;
    o.estimate = appSettingIsOne("Estimate");
    o.order = appSettingIsOne("Order");
    o.receiptNotes = appSettingIsOne("BLNRECEIPTNOTES");
    InitForm(o);
}

void frmExplorer::InitForm(const ExplorerOptions& o)
{
    try {
        // Replaces the shared lists, which fitList() then measures again. The list on screen is
        // not refilled here; the new content appears at the next ShowList().
        explorerLists() = ExplorerLists::build(o);
        fitList();
        if (m_main) {
            m_main->setMenuVisible("mnuPhysicalStock", o.admin);
            // Receipt and delivery notes hang on the same setting, so both menu items appear or
            // vanish together.
            m_main->setMenuVisible("mnuReceiptNote", o.receiptNotes);
            m_main->setMenuVisible("mnuDeliveryNote", o.receiptNotes);
            m_main->setMenuVisible("mnuClearAllData", o.admin);
            m_main->setMenuVisible("mnurunbackupZ", o.admin);
            m_main->setMenuVisible("mnucompactZ", o.admin);
        }
    } catch (const std::exception& e) {
        ui::msgBox(QString::fromUtf8(e.what()), ui::Ok, ui::Icon::Warning);
    }
}

// Fills the list and derives the button states from its first entry. That makes the entry texts
// part of the logic: a reworded or reordered first entry changes which buttons are enabled.
void frmExplorer::ShowList(const QStringList& items, int selIndex)
{
    m_list->clear();
    for (const QString& s : items)
        if (!s.isEmpty())
            m_list->addItem(s);
    // selIndex counts the rows really shown, after empty strings are dropped. An index outside
    // them selects nothing, and an empty list is accepted.
    if (selIndex >= 0 && selIndex < m_list->count())
        m_list->setCurrentRow(selIndex);
    const QString first = m_list->count() ? m_list->item(0)->text() : QString();
    if (first == "Settings") {
        m_btn[0]->setEnabled(false);
        m_btn[2]->setEnabled(false);
        return;
    }
    if (first == "Create Company") {
        m_btn[0]->setEnabled(false);
        m_btn[2]->setEnabled(false);
    } else {
        // An ordinary list turns New on again after a list that had switched it off.
        m_btn[0]->setEnabled(true);
        static const QStringList noEdit = {"Trial Balance", "Stock History", "Stock Reports", "Fast Print"};
        if (!noEdit.contains(first))
            m_btn[2]->setEnabled(true);
    }
}

QStringList frmExplorer::shownItems() const
{
    QStringList l;
    for (int i = 0; i < m_list->count(); ++i)
        l << m_list->item(i)->text();
    return l;
}

QString frmExplorer::selectedText() const
{
    auto* it = m_list->currentItem();
    return it ? it->text() : QString();
}

bool frmExplorer::newEnabled() const { return m_btn[0]->isEnabled(); }
bool frmExplorer::editEnabled() const { return m_btn[2]->isEnabled(); }

void frmExplorer::goBack()
{
    // FillListBox() would treat "Exit" as a request to leave the program, whatever the direction,
    // so Back stops here.
    if (selectedText() == "Exit")
        return;
    FillListBox(false, true, QString());
}

// bForward false means Back. bNew false ends the call after the rights check, without opening
// anything. strSelText is also an output: it comes back holding the dispatcher key.
void frmExplorer::FillListBox(bool bForward, bool bNew, QString& strSelText)
{
    try {
        // An empty text stands for the selected row; the quick icons pass a key instead and so
        // work whatever the list shows.
        if (strSelText.isEmpty())
            strSelText = selectedText();
        strSelText = toDispatcherKey(strSelText);
        const QString key = strSelText;

        // Handled before the table lookup, so "Exit" needs no row of its own.
        if (key == "Exit") {
            if (m_main)
                m_main->exitQuestion();
            return;
        }
        const DispatchRow* row = findKey(key);
        // A text without a row, including an empty one when nothing is selected and no row has
        // that key, is ignored silently.
        if (!row)
            return;
        if (row->kind == RowKind::Group) {
            // Groups are the top level, so Back on one has nowhere to go and does nothing.
            if (bForward)
                ShowList(explorerLists().forCategory(row->category), 0);
            return;
        }
        if (!bForward) {
            // The row's category number doubles as the index in the category list: Back from an
            // entry of category 2 selects the third row, the one it was opened from.
            ShowList(explorerLists().categories, row->category);
            return;
        }
        // A row with mode 0 and no admin demand skips the check. For the others checkRights() has
        // the last word, and a refusal leaves the list as it is.
        if ((row->mode != 0 || row->adminOnly) && !checkRights(row->mode, row->caption, row->adminOnly))
            return;
        if (!bNew)
            return;
        performRow(*row);
    } catch (const std::exception& e) {
        ui::msgBox(QString::fromUtf8(e.what()), ui::Ok, ui::Icon::Critical, gLogin().gTitle);
    }
}

// Carries out a row whose rights are already checked; it makes no check itself, so reach it
// through FillListBox().
void frmExplorer::performRow(const DispatchRow& row)
{
    if (!m_main)
        return;
    if (row.kind == RowKind::Command) {
        // Commands take only the target name; the request fields below matter to windows alone.
        m_main->runMenuCommand(row.target);
        return;
    }
    WindowRequest req;
    req.key = row.key;
    req.vchType = row.vchType;
    req.fifth = row.fifth;
    req.winMode = row.winMode;
    req.caption = row.windowCaption;
    req.flag = row.flag;
    req.statement = row.statement;
    if (row.kind == RowKind::Statement) {
        const LoginState& g = gLogin();
        // Only statements get dates. With a year starting on 1 April the period begins on 31
        // March, on the working date or on 1 April, depending on the row, and ends on the working
        // date.
        req.fromDate = row.from == FromDate::DayBeforeFyStart ? g.gFyStartDate.addDays(-1)
                     : row.from == FromDate::WorkingDate    ? g.gAppDate
                                                            : g.gFyStartDate;
        req.toDate = g.gAppDate;
    }
    const bool busy = row.hourglass;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    m_main->openWindow(row.target, req, row.instance, row.focusControl);
    if (busy)
        QApplication::restoreOverrideCursor();
}

void frmExplorer::OpenEditWindow()
{
    if (!m_main)
        return;
    WindowRequest req;
    req.key = "EditWindow";
    // Passed as shown in the list, not translated to a dispatcher key as FillListBox() does.
    req.vchType = selectedText();   // the kind whose records the edit window loads (LoadVoucherData)
    m_main->openWindow("frmEditWindow", req, Instance::Shared, {});
}

void frmExplorer::clickIcon(int index)
{
    // Keeps the lookup in kIcons, which has ten entries, within bounds.
    if (index < 0 || index > 9)
        return;
    if (index == 5) {
        // This icon does not pass through FillListBox(), so it has to ask for the rights itself.
        if (!checkRights(5, "Edit Window"))
            return;
        if (m_main) {
            WindowRequest req;
            req.key = "EditWindow";
            req.flag = true;  // select the first entry of its kind list cboVchtype
            m_main->openWindow("frmEditWindow", req, Instance::Shared, "cboVchtype");
        }
        return;
    }
    if (index == 9) {
        if (m_main)
            m_main->runMenuCommand("mnuMyApp");
        return;
    }
    // The key can differ from the label: "Backup" sends "BackupDatabase". Since it is not empty,
    // the list's selection plays no part.
    FillListBox(true, true, QString::fromLatin1(kIcons[index].key));
}

// Serves keys that reach the panel itself; those typed in the list are taken earlier by
// eventFilter(). Enter and F2 must behave alike in both places.
void frmExplorer::keyPressEvent(QKeyEvent* e)
{
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !shift) {
        FillListBox(true, true, QString());
        return;
    }
    if (e->key() == Qt::Key_F2 && !shift) {
        // F2 follows the Edit button's state, so a list without editing cannot be edited by key
        // either.
        if (m_btn[2]->isEnabled())
            OpenEditWindow();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool frmExplorer::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_list && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool shift = k->modifiers() & Qt::ShiftModifier;
        if ((k->key() == Qt::Key_Escape || k->key() == Qt::Key_Backspace) && !shift) {
            goBack();
            // Returning true keeps the key from the list and from the parent widgets, so one press
            // does not act twice.
            return true;
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !shift) {
            FillListBox(true, true, QString());
            return true;
        }
        if (k->key() == Qt::Key_F2 && !shift) {
            if (m_btn[2]->isEnabled())
                OpenEditWindow();
            // Swallowed even when Edit is disabled, so that the list does not start its own action
            // for F2.
            return true;
        }
        if (k->key() == Qt::Key_Escape)
            return true;  // Shift+Esc does nothing
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        // The panel toggles on release, for any mouse button; other objects' releases pass on.
        if (o == m_rightOpen) {
            toggleSide(m_right);
            return true;
        }
        if (o == m_leftOpen) {
            toggleSide(m_left);
            return true;
        }
    }
    // The frame marks the tab under the pointer. The event is not consumed here, so the label
    // still gets its normal handling.
    if (e->type() == QEvent::Enter && (o == m_rightOpen || o == m_leftOpen))
        static_cast<QLabel*>(o)->setFrameStyle(QFrame::Box | QFrame::Plain);
    if (e->type() == QEvent::Leave && (o == m_rightOpen || o == m_leftOpen))
        static_cast<QLabel*>(o)->setFrameStyle(QFrame::NoFrame);
    return QWidget::eventFilter(o, e);
}
