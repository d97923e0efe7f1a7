/*
 * Builds a report selector's window from a SelectorSpec and moves data between its controls and
 * the SelectorModel. Choosing a tree node copies the controls into the model, lets the model apply
 * the kind's reset and filter steps, and copies the result back. Show copies in the same way, runs
 * the spec's run on a snapshot of the model and passes the RunOutput to carryOut, which opens a
 * report or shows a message. Widgets are registered under the names the spec uses, and these names
 * tie visibility, captions and values together. While m_syncing is set, a change of the tree's
 * current item chooses no kind.
 */
#include "reports/selector/SelectorWindow.h"

#include "core/Globals.h"
#include "core/db/Database.h"
#include "core/ui/ControlHelper.h"
#include "core/ui/FormStyle.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmSubWindow.h"
#include "masters/parties/PartyWindows.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "reportwindow/DateOrder.h"
#include "reportwindow/frmAccDisplay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace reports::selector {

namespace {
// kKeyRole holds the node's key on groups and kinds alike; kGroupRole is set on groups alone, and
// paintNodes picks the icon by it.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kGroupRole = Qt::UserRole + 1;

// A "simple" list box: while the box has the focus its list stays open below
// it (1500 twips for box and list together, over the controls beneath), as
// the list of a text box with its entries always shown; a click on an entry
// chooses it and the typing stays in the box. Leaving the box closes it.
class HeldList : public QObject {
public:
    HeldList(QComboBox* box, QWidget* window, std::function<bool()> simple)
        : QObject(box), m_box(box), m_window(window), m_simple(std::move(simple))
    {
        // A child of the window rather than of the box, so that it can lie over the controls
        // beneath without being clipped to the box.
        m_list = new QListView(window);
        m_list->setObjectName(box->objectName() + "List");
        // Sharing the box's model keeps the entries equal without copying them.
        m_list->setModel(box->model());
        // A click must not take the focus from the box, because the box's FocusOut hides this
        // list.
        m_list->setFocusPolicy(Qt::NoFocus);
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->hide();
        QObject::connect(m_list, &QListView::clicked, box, [box](const QModelIndex& i) {
            box->setCurrentIndex(i.row());
        });
        QObject::connect(box, qOverload<int>(&QComboBox::currentIndexChanged), m_list, [this](int row) {
            m_list->setCurrentIndex(m_box->model()->index(row, m_box->modelColumn()));
        });
        // An editable box holds a line edit of its own, so both are watched.
        box->installEventFilter(this);
        if (box->lineEdit()) box->lineEdit()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // A popup taking the focus, such as the box's own drop-down, does not count as leaving.
        // Hide is handled too: the list belongs to the window and would otherwise stay when a kind
        // hides the box. Returning false leaves the event to the box.
        if (e->type() == QEvent::FocusIn) open();
        else if (e->type() == QEvent::FocusOut &&
                 static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            m_list->hide();
        else if (e->type() == QEvent::Hide) m_list->hide();
        return false;
    }

private:
    void open()
    {
        // Asked at each opening, since the model's simple flag may differ from one kind to the
        // next. An empty box opens nothing, so row 0 exists for the height below.
        if (!m_simple() || !m_box->isVisible() || !m_box->isEnabled() || m_box->count() == 0) return;
        // At least three rows and 4 px: if 1500 twips give 100 px, a 24 px box leaves 76, and 20
        // px rows need 64, so the list is 76 px high.
        const int height = std::max(ui::pxFromTwips(1500) - m_box->height(), m_list->sizeHintForRow(0) * 3 + 4);
        const QPoint below = m_box->mapTo(m_window, QPoint(0, m_box->height()));
        m_list->setGeometry(below.x(), below.y(), m_box->width(), height);
        m_list->setCurrentIndex(m_box->model()->index(m_box->currentIndex(), m_box->modelColumn()));
        m_list->show();
        m_list->raise();
    }

    QComboBox* m_box;
    QWidget* m_window;
    std::function<bool()> m_simple;
    QListView* m_list;
};

// The width the tree needs to show every node's text whole, its groups open:
// the indent of each level, the icon, the text and the frame, plus room for
// the vertical scroll bar.
int treeWidthForContents(QTreeWidget* tree)
{
    const QFontMetrics fm(tree->font());
    const int icon = tree->iconSize().isValid() ? tree->iconSize().width()
                                                : tree->style()->pixelMetric(QStyle::PM_SmallIconSize);
    int widest = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // A kind below a group has depth 2 when the root is decorated. With an indent of 20, an
        // icon of 16 and a text of 150, it needs 2 * 20 + 16 + 150 + 16 = 222 px before frame and
        // scroll bar.
        int depth = tree->rootIsDecorated() ? 1 : 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
        widest = std::max(widest, depth * tree->indentation() + icon + fm.horizontalAdvance((*it)->text(0)) + 16);
    }
    return widest + 2 * tree->frameWidth() + tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}
} // namespace

SelectorWindow::SelectorWindow(const SelectorSpec& spec, QWidget* parent)
    : QWidget(parent), m_model(std::make_unique<SelectorModel>(spec, companyDb()))
{
    setObjectName(spec.formName);
    // Closing deletes the window, whether by the button, Escape or the frame.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(spec.caption);
    // Creates the widgets that the event filters and buildTree below use, so it must come first.
    buildForm();
    mdlControlManager::SetFormStyle(this);
    txtItem->installEventFilter(this);
    lstSelect->installEventFilter(this);
    trvMain->installEventFilter(this);
    buildTree();
    // Wide enough for the whole kind names beside whole filter boxes.
    resize(std::max(width(), sizeHint().width()), height());
    // Loading: the period, the lists, the first report kind, the ageing ticks.
    m_syncing = true;
    // Without a valid login date the period starts or ends today.
    const QDate fy = gLogin().gFyStartDate.isValid() ? gLogin().gFyStartDate : QDate::currentDate();
    const QDate app = gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate();
    m_model->load(fy, app);
    // Marks the kind that loading chose in the tree. The change signal is connected further down,
    // so this does not run the kind's steps a second time.
    for (int g = 0; g < trvMain->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = trvMain->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->data(0, kKeyRole).toString() == m_model->key()) {
                group->setExpanded(true);
                trvMain->setCurrentItem(group->child(i));
            }
    }
    m_syncing = false;
    // Brings what loading put into the model to the controls; until then they are empty.
    syncFromModel();
    paintNodes();
    connect(trvMain, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_syncing) nodeChosen();
    });
    connect(cmdShow, &QPushButton::clicked, this, &SelectorWindow::cmdShow_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), this);
    // Limits the key to this window and its children, so that other windows of the program with
    // the same shortcut do not make it ambiguous.
    f9->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f9, &QShortcut::activated, this, [this] { trvMain->setFocus(); });
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &QWidget::close);
}

SelectorWindow::~SelectorWindow() = default;

void SelectorWindow::buildForm()
{
    using ui::named;
    const SelectorSpec& spec = m_model->spec();
    trvMain = named(new QTreeWidget, "trvMain");
    trvMain->setHeaderHidden(true);
    // Registers the label twice: m_labels lets syncFromModel change its caption, m_controls lets a
    // visibility group show or hide it.
    auto labelFor = [&](const QString& name) {
        auto* l = new QLabel(spec.labelCaptions.value(name));
        l->setObjectName(name);
        m_labels.insert(name, l);
        m_controls.insert(name, l);
        return l;
    };
    auto* g = new QGridLayout;
    int row = 0;
    for (const QString& name : spec.lists) {
        auto* c = new QComboBox;
        c->setObjectName(name);
        c->setEditable(true);
        // Typed text must not become an entry, or the box's indexes would no longer match the
        // model's texts.
        c->setInsertPolicy(QComboBox::NoInsert);
        ControlHelper::AttachCompletion(c);
        // Owned by the box through its QObject parent, so no pointer is kept.
        new HeldList(c, this, [this, name] { return m_model->list(name).simple; });
        m_combos.insert(name, c);
        m_controls.insert(name, c);
        QLabel* l = labelFor(spec.listLabels.value(name));
        l->setBuddy(c);
        g->addWidget(l, row, 0);
        g->addWidget(c, row, 1, 1, 3);
        ++row;
    }
    txtItem = named(new QLineEdit, "txtItem");
    m_controls.insert("txtItem", txtItem);
    // Fixed names like this one are map keys and case-sensitive: the spec must spell "lblitem",
    // "LBLfrom" and "lblTO" exactly so to reach these labels.
    QLabel* li = labelFor("lblitem");
    li->setBuddy(txtItem);
    g->addWidget(li, row, 0);
    g->addWidget(txtItem, row, 1, 1, 3);
    ++row;
    dtpFrom = ui::dateBox("dtpFrom");
    dtpTo = ui::dateBox("dtpTo");
    m_controls.insert("dtpFrom", dtpFrom);
    m_controls.insert("dtpTo", dtpTo);
    QLabel* lf = labelFor("LBLfrom");
    QLabel* lt = labelFor("lblTO");
    lf->setBuddy(dtpFrom);
    lt->setBuddy(dtpTo);
    g->addWidget(lf, row, 0);
    g->addWidget(dtpFrom, row, 1);
    g->addWidget(lt, row, 2);
    g->addWidget(dtpTo, row, 3);
    ++row;
    for (int i = 0; i < spec.datePickers.size(); ++i) {
        const QString& name = spec.datePickers[i];
        QDateEdit* box = ui::dateBox(name.toLatin1().constData());
        m_dates.insert(name, box);
        m_controls.insert(name, box);
        QLabel* l = labelFor(spec.listLabels.value(name));
        l->setBuddy(box);
        // Even positions use columns 0 and 1, odd ones 2 and 3. Of three pickers the third stands
        // alone on a second row, and the row still moves on after it.
        g->addWidget(l, row, i % 2 * 2);
        g->addWidget(box, row, i % 2 * 2 + 1);
        if (i % 2 == 1 || i + 1 == spec.datePickers.size()) ++row;
    }
    lstSelect = named(new QListWidget, "lstSelect");
    // The resting height; eventFilter enlarges the list while it has the focus and returns to this
    // value.
    lstSelect->setFixedHeight(ui::pxFromTwips(285) + 40);
    m_controls.insert("lstSelect", lstSelect);
    g->addWidget(labelFor("lblSeelectList"), row, 0, Qt::AlignTop);
    g->addWidget(lstSelect, row, 1, 1, 3);
    ++row;
    for (const QString& name : spec.checks) {
        auto* c = new QCheckBox(spec.labelCaptions.value(name));
        c->setObjectName(name);
        m_checks.insert(name, c);
        m_controls.insert(name, c);
        g->addWidget(c, row++, 1, 1, 3);
    }
    cmdShow = named(new QPushButton("&Show"), "cmdShow");
    cmdClose = named(new QPushButton("&Close"), "cmdClose");
    // Enter on a button reached by Enter presses it, as Space does.
    cmdShow->setAutoDefault(true);
    cmdClose->setAutoDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdShow);
    buttons->addWidget(cmdClose);
    auto* right = new QVBoxLayout;
    right->addLayout(g);
    right->addStretch();
    right->addLayout(buttons);
    auto* top = new QHBoxLayout(this);
    top->addWidget(trvMain, 1);
    top->addLayout(right, 1);
    resize(720, 420);
}

void SelectorWindow::buildTree()
{
    QMap<QString, QTreeWidgetItem*> groups;
    // A group must come before its kinds: groups.value() gives null for a group not yet met, and
    // the item would then belong to no tree.
    for (const TreeNode& n : m_model->spec().tree) {
        const QString text = n.text.isEmpty() ? n.key : n.text;
        QTreeWidgetItem* item = nullptr;
        if (n.parent.isEmpty()) {
            item = new QTreeWidgetItem(trvMain, {text});
            item->setData(0, kGroupRole, true);
            groups.insert(n.key, item);
        } else {
            item = new QTreeWidgetItem(groups.value(n.parent), {text});
        }
        item->setData(0, kKeyRole, n.key);
    }
    // Every kind's name readable without hovering; the filters keep the rest.
    trvMain->setMinimumWidth(std::max(260, treeWidthForContents(trvMain)));
    paintNodes();
}

void SelectorWindow::paintNodes()
{
    // Groups: a folder; report kinds: a page, an arrow while chosen.
    const QIcon group = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon page = style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon chosen = style()->standardIcon(QStyle::SP_ArrowRight);
    // The arrow follows the current item only when this runs again, so whatever changes the kind
    // must call it.
    for (QTreeWidgetItemIterator it(trvMain); *it; ++it) {
        QTreeWidgetItem* i = *it;
        if (i->data(0, kGroupRole).toBool()) i->setIcon(0, group);
        else i->setIcon(0, i == trvMain->currentItem() ? chosen : page);
    }
}

QString SelectorWindow::currentKey() const
{
    QTreeWidgetItem* i = trvMain->currentItem();
    return i ? i->data(0, kKeyRole).toString() : QString();
}

void SelectorWindow::selectNode(const QString& key)
{
    for (QTreeWidgetItemIterator it(trvMain); *it; ++it)
        if ((*it)->data(0, kKeyRole).toString() == key) {
            // Setting the item that is already current sends no signal, so the kind's steps are
            // run directly. For another item the signal does it. An unknown key changes nothing.
            if (trvMain->currentItem() == *it) nodeChosen();
            else trvMain->setCurrentItem(*it);
            return;
        }
}

void SelectorWindow::nodeChosen()
{
    // The order matters. The user's entries go into the model first, or syncFromModel would
    // overwrite them with older values. The tree has already moved, so currentKey() is the new
    // kind.
    syncToModel();
    m_model->chooseKind(currentKey());
    syncFromModel();
    paintNodes();
}

void SelectorWindow::syncToModel()
{
    SelectorModel& m = *m_model;
    for (auto it = m_combos.begin(); it != m_combos.end(); ++it) {
        QComboBox* c = it.value();
        // The box can keep its old index after its text was edited. With entry 2 "North" chosen,
        // typing "South", which is entry 4, gives 4, and typing "xyz" gives -1.
        int index = c->currentIndex();
        // A typed text that is no entry chooses nothing.
        if (index >= 0 && c->isEditable() && c->currentText() != c->itemText(index)) index = c->findText(c->currentText());
        m.choose(it.key(), index);
    }
    m.from = dtpFrom->date();
    m.to = dtpTo->date();
    for (auto it = m_dates.begin(); it != m_dates.end(); ++it) m.dates[it.key()] = it.value()->date();
    m.boxText = txtItem->text();
    // The Tag property carries the id of the chosen item or party beside the text the user sees.
    m.boxTag = txtItem->property("Tag").toString();
    // Row i stands for tick i, because syncFromModel builds the rows from ticks in order.
    for (int i = 0; i < lstSelect->count() && i < int(m.ticks.size()); ++i)
        m.ticks[size_t(i)].selected = lstSelect->item(i)->checkState() == Qt::Checked;
    for (auto it = m_checks.begin(); it != m_checks.end(); ++it) m.checks[it.key()] = it.value()->isChecked();
}

void SelectorWindow::syncFromModel()
{
    const SelectorModel& m = *m_model;
    m_syncing = true;
    for (auto it = m_combos.begin(); it != m_combos.end(); ++it) {
        QComboBox* c = it.value();
        const ListBox& b = m.list(it.key());
        // Refilling would otherwise report index changes for every intermediate state. HeldList
        // misses them too, which is why its open() sets the current row afresh.
        const QSignalBlocker block(c);
        c->clear();
        for (int i = 0; i < b.texts.size(); ++i) c->addItem(b.texts[i], b.ids.value(i));
        c->setCurrentIndex(b.index);
        if (b.index < 0) c->setEditText(QString());
    }
    for (auto it = m_labels.begin(); it != m_labels.end(); ++it) {
        // An empty caption means no change, so the label keeps the text it last had.
        const QString caption = m.caption(it.key());
        if (!caption.isEmpty()) it.value()->setText(caption);
    }
    for (auto it = m_checks.begin(); it != m_checks.end(); ++it) {
        const QString caption = m.caption(it.key());
        if (!caption.isEmpty()) it.value()->setText(caption);
        it.value()->setChecked(m.checks.value(it.key()));
    }
    for (auto it = m_controls.begin(); it != m_controls.end(); ++it) {
        // Runs for labels as well, which are in m_controls under their own names.
        it.value()->setVisible(m.visible(it.key()));
        it.value()->setEnabled(m.enabled(it.key()));
    }
    // An invalid date in the model leaves the picker on the date it shows.
    if (m.from.isValid()) dtpFrom->setDate(m.from);
    if (m.to.isValid()) dtpTo->setDate(m.to);
    for (auto it = m_dates.begin(); it != m_dates.end(); ++it)
        if (m.dates.value(it.key()).isValid()) it.value()->setDate(m.dates.value(it.key()));
    txtItem->setText(m.boxText);
    txtItem->setProperty("Tag", m.boxTag);
    lstSelect->clear();
    for (const reportwindow::ListEntry& e : m.ticks) {
        auto* i = new QListWidgetItem(e.text, lstSelect);
        i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
        i->setCheckState(e.selected ? Qt::Checked : Qt::Unchecked);
    }
    // Cleared rather than restored, so a caller that set the flag itself finds it off after this
    // call.
    m_syncing = false;
}

void SelectorWindow::keyPressEvent(QKeyEvent* e)
{
    // Key events sent straight to the window, past Qt's shortcut handling, have the same effect
    // here as the F9 and Escape shortcuts.
    if (e->key() == Qt::Key_F9) {
        trvMain->setFocus();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

QWidget* SelectorWindow::nameBox() const
{
    // The item or party box goes first when the kind uses it; otherwise the first usable list in
    // the spec's order. isVisibleTo also works while the window itself is not yet shown.
    if (m_model->spec().boxKinds.value(currentKey(), BoxKind::None) != BoxKind::None && txtItem->isVisibleTo(this)
        && txtItem->isEnabled())
        return txtItem;
    for (const QString& name : m_model->spec().lists) {
        QComboBox* c = m_combos.value(name);
        if (c && c->isVisibleTo(this) && c->isEnabled() && c->isEditable()) return c;
    }
    return nullptr;
}

bool SelectorWindow::eventFilter(QObject* o, QEvent* e)
{
    if (o == trvMain && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
        // The tree moves by arrows only: letters typed in it are the start of
        // a name and go into the report's name box, when it has one.
        auto* k = static_cast<QKeyEvent*>(e);
        // Shift is allowed, so capitals count as typing. Ctrl, Alt and Meta combinations and
        // blanks go on to the tree.
        const bool typed = !k->text().isEmpty() && k->text().at(0).isPrint() && !k->text().at(0).isSpace()
                           && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (typed) {
            if (QWidget* box = nameBox()) {
                // On the press alone: the old text is selected so that the letter replaces it, and
                // doing this again on the release would select the letter just entered.
                if (e->type() == QEvent::KeyPress) {
                    box->setFocus(Qt::OtherFocusReason);
                    if (auto* c = qobject_cast<QComboBox*>(box); c && c->lineEdit()) c->lineEdit()->selectAll();
                }
                QKeyEvent copy(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), k->count());
                // Sent to txtItem, the copy passes through this same filter, so itemBoxKey can
                // open the picker with it.
                QCoreApplication::sendEvent(box, &copy);
            }
            // Swallowed even when the kind has no name box, so that the tree's own search by
            // letters does not move to another report.
            return true;
        }
    }
    if ((o == trvMain || o == lstSelect) && e->type() == QEvent::KeyPress) {
        // Enter moves on to the next control, Shift+Enter back.
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            mdlControlManager::ChangeFocus(k->key(), k->modifiers()))
            return true;
    }
    if (o == txtItem) {
        // A key that opened the picker is not typed into the box as well.
        if (e->type() == QEvent::KeyPress && itemBoxKey(static_cast<QKeyEvent*>(e))) return true;
        if (e->type() == QEvent::FocusIn) itemBoxFocus();
    } else if (o == lstSelect) {
        // The ageing list grows while it has the focus.
        if (e->type() == QEvent::FocusIn) {
            lstSelect->setFixedHeight(ui::pxFromTwips(960) + 40);
            lstSelect->raise();
        } else if (e->type() == QEvent::FocusOut) {
            lstSelect->setFixedHeight(ui::pxFromTwips(285) + 40);
        }
    }
    return QWidget::eventFilter(o, e);
}

bool SelectorWindow::itemBoxKey(QKeyEvent* k)
{
    const BoxKind kind = m_model->spec().boxKinds.value(currentKey(), BoxKind::None);
    if (kind == BoxKind::None) return false;
    const QString typed = k->text().toUpper();
    // Letters A to Z in either case and digits open a picker. Other keys, such as Backspace,
    // return false and edit the box as usual.
    const bool character = typed.size() == 1 && ((typed[0] >= 'A' && typed[0] <= 'Z') || typed[0].isDigit());
    const bool enter = (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & Qt::ShiftModifier);
    if (kind == BoxKind::Item) {
        if (!character) return false;
        auto* p = masters::frmSubWindow::instance();
        // Without a picker the key is left to the box, so typing still works.
        if (!p) return false;
        // The items are read on first need; later openings use the rows already there.
        if (p->model()->rowCount() == 0) p->ReloadData();
        p->startSearch(txtItem, m_model->spec().itemPickerTag, k->text());
        return true;
    }
    // For parties, Enter without Shift in an empty box also opens the picker, with an empty
    // search. Once the box has a text, Enter is left to the usual handling.
    if (!character && !(enter && txtItem->text().trimmed().isEmpty())) return false;
    auto* p = masters::frmLedgerSubWindow::instance();
    if (!p) return false;
    if (!p->isLoaded()) p->cmdREfresh_Click();
    const bool customers = kind == BoxKind::Customer;
    // The letters typed after the first go on into the picker's search.
    p->popup(customers ? "Sales" : "PurchaseOrder", txtItem, customers, character ? k->text() : QString());
    return true;
}

void SelectorWindow::itemBoxFocus()
{
    const BoxKind kind = m_model->spec().boxKinds.value(currentKey(), BoxKind::None);
    // The pickers leave their result in a shared selection, which is collected when the box gets
    // the focus. An empty selection leaves text and Tag untouched.
    if (kind == BoxKind::Item) {
        masters::ItemSelection& s = masters::gItemSelection();
        if (!s.isEmpty()) {
            txtItem->setText(s.value("ItemCode"));
            txtItem->setProperty("Tag", s.value("ItemID"));
        }
    } else if (kind == BoxKind::Customer || kind == BoxKind::Supplier) {
        LedgerSelection& s = gLedgerSelection();
        if (!s.isEmpty()) {
            txtItem->setText(s.value("LedgerName"));
            txtItem->setProperty("Tag", s.value("LedgerID"));
            // Cleared once taken, so that a later focus does not put this party into the box
            // again.
            s.clear();
        }
    }
}

reportwindow::frmAccDisplay* SelectorWindow::lastReport() const
{
    return qobject_cast<reportwindow::frmAccDisplay*>(m_last.data());
}

void SelectorWindow::cmdShow_Click()
{
    // The model must have the current entries before the first-entry rule below tests them; a
    // typed text that matches no entry arrives there as -1.
    syncToModel();
    SelectorModel& m = *m_model;
    // A list with entries and none chosen takes its first.
    for (const QString& name : m.spec().lists)
        if (m.list(name).index < 0 && !m.list(name).texts.isEmpty()) m.choose(name, 0);
    // Shows the user the entries just chosen for them, so that the boxes agree with the report.
    syncFromModel();
    if (!m.spec().run) return;
    // A period the user gives (From shown and open) must not end before it begins.
    if (dtpFrom->isVisibleTo(this) && dtpFrom->isEnabled() && dtpTo->isVisibleTo(this) &&
        !reportwindow::datesInOrder(m.from, m.to))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The snapshot from state() is gone after this statement, while the steps and procedure in
        // out run later in carryOut. They must hold copies of what they need, not references into
        // the state or a RunContext.
        const RunOutput out = m.spec().run(m.state(), m.db());
        // Before carryOut, so that its message boxes appear under the normal pointer.
        QApplication::restoreOverrideCursor();
        // Inside the try as well: an exception while the report is opened or filled ends in a
        // message instead of leaving the slot.
        carryOut(out);
    } catch (const db::DbError& e) {
        QApplication::restoreOverrideCursor();
        ui::msgBox(e.text(), ui::Ok, ui::Icon::None);
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        ui::msgBox(QString::fromLocal8Bit(e.what()), ui::Ok, ui::Icon::None);
    }
}

void SelectorWindow::carryOut(const RunOutput& out)
{
    switch (out.kind) {
    case RunOutput::Kind::Nothing:
        return;
    case RunOutput::Kind::Refused:
        ui::msgBox(out.message, ui::Ok, out.icon);
        // A refusal reports a missing choice, and the box is where the user can make it.
        txtItem->setFocus();
        return;
    case RunOutput::Kind::Printed: {
        QString error;
        db::Database db = m_model->db();
        if (!printing::report::openReport(db, out.printed, &error))
            ui::msgBox(error.isEmpty() ? QStringLiteral("The report could not be opened.") : error, ui::Ok,
                       ui::Icon::None);
        return;
    }
    case RunOutput::Kind::Window:
    case RunOutput::Kind::Procedure: {
        shell::WindowRequest req;
        req.key = "frmAccDisplay";
        // With ownWindow false the shared report window is used, so what it showed before is
        // replaced.
        QWidget* w = masters::openPartyWindow("frmAccDisplay", req, out.ownWindow);
        auto* report = qobject_cast<reportwindow::frmAccDisplay*>(w);
        if (!report) return;
        m_last = report;
        // When the report closes, this window takes the keys again at its
        // list of reports (where the user goes on), not at the box last used.
        trvMain->setFocus(Qt::OtherFocusReason);
        const bool ok = runInto(out, report->state());
        // runInto changes the state alone; this brings it to the window, so it must follow the
        // fill and precede show().
        report->applyState();
        // A shared window is kept after a failure, and so is the window of a procedure kind.
        if (!ok && out.ownWindow && out.kind == RunOutput::Kind::Window) {
            // The statement failed and said so: no empty window stays behind.
            report->close();
            m_last = nullptr;
            return;
        }
        report->show();
        // Hiding and showing again brings forward a window that was already open behind others.
        if (out.toggled) {
            report->setVisible(false);
            report->setVisible(true);
        }
        report->showTopRow();
        report->setFocus();
        return;
    }
    }
}

} // namespace reports::selector
