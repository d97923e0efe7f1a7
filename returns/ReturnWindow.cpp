/*
 * Runs a return window from its form to the exported workbook. buildForm() creates the controls
 * and has to come before LoadWindow(), which sets the period, lists the voucher kinds and shows
 * the empty tabs. Show passes the period, ticked kinds and HSN digits to compute() and puts the
 * resulting sections into the grids; Export writes the sections last shown, without computing
 * again. The tabs, m_grids, m_models and m_sections run parallel by index, and showSections()
 * keeps them so.
 */
#include "returns/ReturnWindow.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlMain.h"
#include "core/ui/Desktop.h"
#include "core/ui/FormStyle.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"
#include "returns/GovtWorkbook.h"
#include "returns/Gstr1.h"
#include "returns/SectionModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace returns {

namespace {

const QString kDownloadUrl = QStringLiteral("https://www.gst.gov.in/download/returns");
const QString kLoginUrl = QStringLiteral("https://services.gst.gov.in/services/login");

// The href is a dummy: the label does not open links itself but emits linkActivated, which
// buildForm() connects to the page openers.
QLabel* link(const char* name, const QString& text)
{
    auto* l = ui::named(new QLabel(QStringLiteral("<a href=\"#\" style=\"color:blue\">%1</a>").arg(text)), name);
    l->setTextFormat(Qt::RichText);
    l->setCursor(Qt::PointingHandCursor);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return l;
}

// Falls back to today when the login holds no valid application date, so the date boxes get a
// valid date.
QDate workingDate()
{
    const QDate d = gLogin().gAppDate;
    return d.isValid() ? d : QDate::currentDate();
}

} // namespace

// Closing the window also deletes it, so it must be created with new, and a pointer kept elsewhere
// is dead after the close.
ReturnWindow::ReturnWindow(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

// Call it once per window: it creates all controls anew and installs the window's layout, and a
// widget takes only one layout.
void ReturnWindow::buildForm(const QString& caption)
{
    setWindowTitle(caption);
    dtpFrom = ui::dateBox("dtpFrom");
    dtpTo = ui::dateBox("dtpTo");
    cboVchtype = ui::named(new QListWidget, "cboVchtype");
    cboVchtype->setMaximumHeight(84);
    cboVchtype->setMinimumWidth(170);
    cboVchtype->setStyleSheet(QStringLiteral("QListWidget { background: #e0e0e0; }"));
    cboHSNDigits = ui::combo("cboHSNDigits", {"4", "6"});
    cmdShowb2b = ui::named(new QPushButton(QStringLiteral("&Show")), "cmdShowb2b");
    cmdExport = ui::named(new QPushButton(QStringLiteral("&Export")), "cmdExport");
    cmdShowb2b->setToolTip(QStringLiteral("Show [Alt+S]"));
    cmdExport->setToolTip(QStringLiteral("Export [Alt+E]"));
    chkkExportSelected = ui::named(new QCheckBox(QStringLiteral("Export Selected Sheet Only")), "chkkExportSelected");
    lblDownloadGSTTools = link("lblDownloadGSTTools", QStringLiteral("Download GST Tools"));
    lblGSTLogin = link("lblGSTLogin", QStringLiteral("Login to GST"));
    sstMain = ui::named(new QTabWidget, "sstMain");

    auto* top = new QGridLayout;
    ui::addPair(top, 0, 0, QStringLiteral("From:"), dtpFrom);
    ui::addPair(top, 1, 0, QStringLiteral("To:"), dtpTo);
    auto* kindCaption = ui::caption(QStringLiteral("Voucher Type:"), cboVchtype);
    kindCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    top->addWidget(kindCaption, 0, 2);
    top->addWidget(cboVchtype, 0, 3, 3, 1);
    lblHSNDigits = ui::addPair(top, 0, 4, QStringLiteral("HSN digits"), cboHSNDigits);
    top->addWidget(cmdShowb2b, 0, 6);
    top->addWidget(cmdExport, 1, 6);
    top->addWidget(chkkExportSelected, 2, 6);
    top->addWidget(lblDownloadGSTTools, 0, 7);
    top->addWidget(lblGSTLogin, 1, 7);
    top->setColumnStretch(8, 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(sstMain, 1);
    resize(1180, 600);

    // Each call puts the second control right after the first, so the calls have to follow the
    // chain from the From date to the export check box.
    setTabOrder(dtpFrom, dtpTo);
    setTabOrder(dtpTo, cboVchtype);
    setTabOrder(cboVchtype, cboHSNDigits);
    setTabOrder(cboHSNDigits, cmdShowb2b);
    setTabOrder(cmdShowb2b, cmdExport);
    setTabOrder(cmdExport, chkkExportSelected);

    connect(cmdShowb2b, &QPushButton::clicked, this, &ReturnWindow::cmdShow_Click);
    connect(cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
    connect(lblDownloadGSTTools, &QLabel::linkActivated, this, [this] { openDownloadPage(); });
    connect(lblGSTLogin, &QLabel::linkActivated, this, [this] { openLoginPage(); });
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Limits the shortcut to focus inside this window, so Esc pressed in another window does not
    // close this one.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, [this] {
        // Esc on an open list (the HSN digits, a calendar) closes that list only.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        close();
    });

    mdlControlManager::SetFormStyle(this);
    cboVchtype->installEventFilter(this);
    // An open list keeps Esc for itself (it closes), so that the window's Esc
    // does not close the window under it.
    for (QComboBox* combo : findChildren<QComboBox*>()) combo->view()->installEventFilter(this);
}

// The period is set first because the layout is asked for by the To date. Calling it again resets
// the dates, ticks and HSN digits.
void ReturnWindow::LoadWindow()
{
    setPeriod(workingDate(), workingDate());
    // The HSN digits the company's turnover requires (4, or 6 above five crore).
    const int digits = int(Numbers::Val(mdlMain::AppSetting(QStringLiteral("INTHSNDIGITS"), false, QStringLiteral("4")))) == 6 ? 6 : 4;
    // The value is 4 or 6, the two entries of the combo. A setting of 8, for example, is not 6 and
    // so gives 4.
    cboHSNDigits->setCurrentText(QString::number(digits));
    cboVchtype->clear();
    QStringList kinds;
    try {
        kinds = offeredKinds();
    } catch (const db::DbError& e) {
        // After a failed read the list of kinds stays empty; the window still opens, and Show then
        // asks for a voucher type.
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
    }
    for (const QString& k : kinds) {
        auto* item = new QListWidgetItem(k, cboVchtype);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The item joined the list when it was constructed, so count() - 1 is its own row: 0 for
        // the first kind.
        item->setCheckState(tickedAtLoad(cboVchtype->count() - 1, k) ? Qt::Checked : Qt::Unchecked);
    }
    if (cboVchtype->count() > 0) cboVchtype->setCurrentRow(0);
    cboHSNDigits->setVisible(usesHsnDigits());
    if (lblHSNDigits) lblHSNDigits->setVisible(usesHsnDigits());
    showSections(layout(dtpTo->date()));
    bringToFront(frontAtLoad());
    // Null dates mean nothing has been shown yet; Export then takes the period from the date
    // boxes.
    m_shownFrom = m_shownTo = QDate();
}

bool ReturnWindow::tickedAtLoad(int, const QString&) const { return true; }

// The index in m_grids is also the tab index. An empty or unknown name leaves the current tab in
// front.
void ReturnWindow::bringToFront(const QString& gridName)
{
    if (gridName.isEmpty()) return;
    for (int i = 0; i < m_grids.size(); ++i)
        if (m_grids.at(i)->objectName() == gridName) sstMain->setCurrentIndex(i);
}

void ReturnWindow::setPeriod(const QDate& from, const QDate& to)
{
    dtpFrom->setDate(from);
    dtpTo->setDate(to);
}

QStringList ReturnWindow::tickedKinds() const
{
    QStringList out;
    for (int i = 0; i < cboVchtype->count(); ++i)
        if (cboVchtype->item(i)->checkState() == Qt::Checked) out << cboVchtype->item(i)->text().trimmed();
    return out;
}

// Kinds not in the list get unticked. Case is ignored, but only the item's text is trimmed, so the
// names passed in must have no surrounding blanks.
void ReturnWindow::setTickedKinds(const QStringList& kinds)
{
    for (int i = 0; i < cboVchtype->count(); ++i) {
        QListWidgetItem* it = cboVchtype->item(i);
        it->setCheckState(kinds.contains(it->text().trimmed(), Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
    }
}

// Returns null when no tab has that grid name. The pointer is valid only until showSections()
// rebuilds the tabs.
QTableView* ReturnWindow::grid(const QString& objectName) const
{
    for (QTableView* g : m_grids)
        if (g->objectName() == objectName) return g;
    return nullptr;
}

// Override cursors form a stack, so every setBusy(true) needs exactly one setBusy(false) on each
// way out; a missing one leaves the wait cursor on.
void ReturnWindow::setBusy(bool busy)
{
    cmdShowb2b->setEnabled(!busy);
    cmdExport->setEnabled(!busy);
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void ReturnWindow::cmdShow_Click()
{
    // The disabled button marks a run in progress, so a direct call during that time does nothing.
    if (!cmdShowb2b->isEnabled()) return;
    const QStringList kinds = tickedKinds();
    if (kinds.isEmpty()) {
        ui::msgBox(QStringLiteral("Please choose atleast one voucher type to Show report"), ui::Ok, ui::Icon::Critical);
        return;
    }
    Request r;
    r.from = dtpFrom->date();
    r.to = dtpTo->date();
    r.kinds = kinds;
    r.hsnDigits = cboHSNDigits->currentText().toInt();
    QVector<Section> sections;
    setBusy(true);
    try {
        sections = compute(r);
    } catch (const SectionError& e) {
        // The busy state ends before the message appears, so the box has a normal cursor. The
        // earlier tables and their period stay, as showSections() has not run.
        setBusy(false);
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
        return;
    } catch (const db::DbError& e) {
        setBusy(false);
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
        return;
    }
    showSections(sections);
    bringToFront(frontAfterShow());
    // Recorded only after a successful run, so the period always belongs to the tables on screen.
    // If April is shown and the boxes are then changed to May, Export still names the workbook for
    // April.
    m_shownFrom = r.from;
    m_shownTo = r.to;
    setBusy(false);

    QStringList shortCodes;
    // An empty code would be invisible in the joined message, so it gets a readable substitute.
    for (const QString& c : Gstr1::shortHsnCodes(sections))
        shortCodes << (c.isEmpty() ? QStringLiteral("(no code)") : c);
    if (!shortCodes.isEmpty())
        ui::msgBox(QStringLiteral("These HSN codes have fewer than %1 digits: %2")
                       .arg(r.hsnDigits)
                       .arg(shortCodes.join(QStringLiteral(", "))),
                   ui::Ok, ui::Icon::Warning);
    const QString notice = noticeAfterShow();
    if (!notice.isEmpty()) ui::msgBox(notice, ui::Ok, ui::Icon::Warning);
}

// Fills the existing tabs when the number, grid names and captions match in order; otherwise it
// builds them anew. Keeping the views also keeps the column widths the user has set.
void ReturnWindow::showSections(const QVector<Section>& sections)
{
    // The front tab is remembered by name, since its widget may be deleted and its index may
    // change below.
    const QString front = sstMain->currentWidget() ? sstMain->currentWidget()->objectName() : QString();
    bool sameTabs = sections.size() == m_grids.size();
    for (int i = 0; sameTabs && i < sections.size(); ++i)
        sameTabs = m_grids.at(i)->objectName() == sections.at(i).grid && sstMain->tabText(i) == sections.at(i).name;
    if (!sameTabs) {
        while (sstMain->count() > 0) {
            QWidget* w = sstMain->widget(0);
            sstMain->removeTab(0);
            // removeTab() only takes the page out of the tab widget, so the view has to be deleted
            // here. Its model is its child and goes with it, which is why both lists are cleared
            // afterwards.
            delete w;
        }
        m_grids.clear();
        m_models.clear();
        for (const Section& s : sections) {
            auto* view = new QTableView;
            view->setObjectName(s.grid);
            auto* model = new SectionModel(view);
            view->setModel(model);
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
            view->verticalHeader()->setDefaultSectionSize(22);
            view->setAlternatingRowColors(true);
            sstMain->addTab(view, s.name);
            m_grids << view;
            m_models << model;
        }
    }
    for (int i = 0; i < sections.size(); ++i) {
        // Has to be read before setSection() replaces the old columns. Default widths are applied
        // to new tabs and to tabs that had no columns until now; in other tabs the widths stay as
        // they are.
        const bool firstFill = m_models.at(i)->section().columns.isEmpty() || !sameTabs;
        m_models.at(i)->setSection(sections.at(i));
        if (firstFill)
            for (int c = 0; c < sections.at(i).columnCount(); ++c)
                ui::setColumnTwips(m_grids.at(i), c, sections.at(i).columns.at(c).twips);
    }
    m_sections = sections;
    for (int i = 0; i < m_grids.size(); ++i)
        if (m_grids.at(i)->objectName() == front) sstMain->setCurrentIndex(i);
}

// Returns the path of the written workbook, or an empty string when the export is busy, refused or
// failed.
QString ReturnWindow::cmdExport_Click()
{
    if (!cmdExport->isEnabled()) return {};
    const QString refusal = exportRefusal();
    if (!refusal.isEmpty()) {
        ui::msgBox(refusal, ui::Ok, ui::Icon::Critical);
        return {};
    }
    QVector<Section> chosen;
    QVector<QVector<int>> widths;
    for (int i = 0; i < m_sections.size(); ++i) {
        // With the box ticked only the front tab passes; the comparison relies on sections and
        // tabs sharing their index.
        if (chkkExportSelected->isChecked() && sstMain->currentIndex() != i) continue;
        chosen << m_sections.at(i);
        QVector<int> w;
        // Widths are read from the grid rather than the section, so the workbook gets the columns
        // as the user has sized them. chosen and widths stay parallel.
        for (int c = 0; c < m_sections.at(i).columnCount(); ++c) w << int(ui::columnTwips(m_grids.at(i), c));
        widths << w;
    }
    const QDate from = m_shownFrom.isValid() ? m_shownFrom : dtpFrom->date();
    const QDate to = m_shownTo.isValid() ? m_shownTo : dtpTo->date();
    setBusy(true);
    const ExportResult r = ExportToGovtTemplate(chosen, workbookPath(filePrefix(), from, to), widths);
    setBusy(false);
    if (!r.written) {
        ui::msgBox(r.error, ui::Ok, ui::Icon::Information);
        return {};
    }
    const QString path = workbookPath(filePrefix(), from, to);
    // The workbook is already written at this point, so failing to open it only brings a message
    // and the path is still returned.
    if (!ui::openFile(path))
        ui::msgBox("No program is set up to open spreadsheets. The workbook was saved as " +
                       QDir::toNativeSeparators(path),
                   ui::Ok, ui::Icon::Information);
    return path;
}

void ReturnWindow::openDownloadPage() { ui::openUrl(QUrl(kDownloadUrl)); }
void ReturnWindow::openLoginPage() { ui::openUrl(QUrl(kLoginUrl)); }

void ReturnWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc closes the window from any control that leaves the key to it.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Watches the voucher type list and the drop-down lists of the combo boxes. Returning true ends
// the event here; anything else goes on to the control as usual.
bool ReturnWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride before it fires a shortcut, and accepting it turns Esc into an
    // ordinary key press. A drop-down list then closes itself; the voucher type list ignores the
    // key, which travels up to keyPressEvent() and closes the window.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        if (auto* view = qobject_cast<QAbstractItemView*>(watched); view && view->isVisible()) {
            event->accept();
            return true;
        }
    if (watched == cboVchtype) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Enter is swallowed only when ChangeFocus() reports true; otherwise the list receives
            // the key itself.
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                mdlControlManager::ChangeFocus(k->key(), k->modifiers()))
                return true;
        } else if (event->type() == QEvent::FocusIn) {
            // Focus events are only reported to the form style and not consumed, so the list still
            // does its own focus handling.
            mdlControlManager::FocusTo(cboVchtype, true);
        } else if (event->type() == QEvent::FocusOut) {
            mdlControlManager::FocusTo(cboVchtype, false);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace returns
