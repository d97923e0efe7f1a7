#include "core/shell/frmExplorer.h"
#include "core/Globals.h"
#include "core/shell/MainWindow.h"
#include "core/shell/ShellServices.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/Prompt.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace shell;

namespace {

struct QuickIcon {
    const char* text;
    const char* key;   // dispatcher key; empty: a command of its own
};

const QuickIcon kIcons[10] = {
    {"Nok Search", "Nok Search"}, {"Sales", "Sales"},     {"Purchase", "Purchase"},
    {"Receipt", "Receipt"},       {"Payment", "Payment"}, {"Edit Window", ""},
    {"Items", "Items"},           {"Customer", "Customer"}, {"Backup", "BackupDatabase"},
    {"My App", ""},
};

} // namespace

frmExplorer::frmExplorer(frmMDIMain* main, QWidget* parent) : QWidget(parent), m_main(main)
{
    setObjectName("frmExplorer");
    setWindowTitle("Selnok Explorer");

    auto* caption = new QLabel("Wholesale and retail trade in medicines", this);
    caption->setObjectName("lblCaption");
    caption->setAlignment(Qt::AlignCenter);

    m_list = new QListWidget(this);
    m_list->setObjectName("lstExplorer");
    m_list->setStyleSheet("QListWidget { background: #203E87; color: #E0E0E0; }");
    QFont f("Times New Roman");
    f.setPointSizeF(11.25);
    f.setBold(true);
    m_list->setFont(f);
    m_list->installEventFilter(this);

    static const char* names[3] = {"New", "Back", "Edit"};
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        m_btn[i] = new QPushButton(names[i], this);
        m_btn[i]->setObjectName(QStringLiteral("cmdNewEditBack_%1").arg(i));
        m_btn[i]->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(m_btn[i]);
    }
    connect(m_btn[0], &QPushButton::clicked, this, [this] { FillListBox(true, true, QString()); });
    connect(m_btn[1], &QPushButton::clicked, this, [this] { goBack(); });
    connect(m_btn[2], &QPushButton::clicked, this, [this] { OpenEditWindow(); });

    auto makePanel = [this](const char* name, int first) {
        auto* panel = new QFrame(this);
        panel->setObjectName(name);
        auto* lay = new QVBoxLayout(panel);
        for (int i = first; i < first + 5; ++i) {
            auto* b = new QToolButton(panel);
            b->setObjectName(QStringLiteral("imgSerach_%1").arg(i));
            b->setText(kIcons[i].text);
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

    m_rightOpen = new QLabel(">>", this);
    m_rightOpen->setObjectName("CmdRightOpen");
    m_leftOpen = new QLabel("<<", this);
    m_leftOpen->setObjectName("CmdLeftOpen");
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
        setWindowTitle(t == "Exit" ? QStringLiteral("SelExplorer")
                                   : QStringLiteral("SelExplorer - [") + t + "]");
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem*) { FillListBox(true, true, QString()); });

    resize(360, 420);
    ShowList(explorerLists().categories, 0);
}

void frmExplorer::InitForm()
{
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
        explorerLists() = ExplorerLists::build(o);
        if (m_main) {
            m_main->setMenuVisible("mnuPhysicalStock", o.admin);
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

void frmExplorer::ShowList(const QStringList& items, int selIndex)
{
    m_list->clear();
    for (const QString& s : items)
        if (!s.isEmpty())
            m_list->addItem(s);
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
    if (selectedText() == "Exit")
        return;
    FillListBox(false, true, QString());
}

void frmExplorer::FillListBox(bool bForward, bool bNew, QString& strSelText)
{
    try {
        if (strSelText.isEmpty())
            strSelText = selectedText();
        strSelText = toDispatcherKey(strSelText);
        const QString key = strSelText;

        if (key == "Exit") {
            if (m_main) {
                m_main->mnuCloseallZ_Click();
                m_main->exitQuestion();
            }
            return;
        }
        const DispatchRow* row = findKey(key);
        if (!row)
            return;
        if (row->kind == RowKind::Group) {
            if (bForward)
                ShowList(explorerLists().forCategory(row->category), 0);
            return;
        }
        if (!bForward) {
            ShowList(explorerLists().categories, row->category);
            return;
        }
        if ((row->mode != 0 || row->adminOnly) && !checkRights(row->mode, row->caption, row->adminOnly))
            return;
        if (!bNew)
            return;
        performRow(*row);
    } catch (const std::exception& e) {
        ui::msgBox(QString::fromUtf8(e.what()), ui::Ok, ui::Icon::Critical, gLogin().gTitle);
    }
}

void frmExplorer::performRow(const DispatchRow& row)
{
    if (!m_main)
        return;
    if (row.kind == RowKind::Command) {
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
        req.fromDate = row.from == FromDate::DayBeforeFyStart ? g.gFyStartDate.addDays(-1) : g.gFyStartDate;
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
    req.vchType = selectedText();   // the kind whose records the edit window loads (LoadVoucherData)
    m_main->openWindow("frmEditWindow", req, Instance::Shared, {});
}

void frmExplorer::clickIcon(int index)
{
    if (index < 0 || index > 9)
        return;
    if (index == 5) {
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
    FillListBox(true, true, QString::fromLatin1(kIcons[index].key));
}

void frmExplorer::keyPressEvent(QKeyEvent* e)
{
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !shift) {
        FillListBox(true, true, QString());
        return;
    }
    if (e->key() == Qt::Key_F2 && !shift) {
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
            return true;
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !shift) {
            FillListBox(true, true, QString());
            return true;
        }
        if (k->key() == Qt::Key_F2 && !shift) {
            if (m_btn[2]->isEnabled())
                OpenEditWindow();
            return true;
        }
        if (k->key() == Qt::Key_Escape)
            return true;  // Shift+Esc does nothing
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        if (o == m_rightOpen) {
            m_right->setVisible(!m_right->isVisible());
            return true;
        }
        if (o == m_leftOpen) {
            m_left->setVisible(!m_left->isVisible());
            return true;
        }
    }
    if (e->type() == QEvent::Enter && (o == m_rightOpen || o == m_leftOpen))
        static_cast<QLabel*>(o)->setFrameStyle(QFrame::Box | QFrame::Plain);
    if (e->type() == QEvent::Leave && (o == m_rightOpen || o == m_leftOpen))
        static_cast<QLabel*>(o)->setFrameStyle(QFrame::NoFrame);
    return QWidget::eventFilter(o, e);
}
