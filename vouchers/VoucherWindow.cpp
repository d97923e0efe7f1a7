/*
 * Carries one voucher through its time on screen: a blank entry with a proposed number, a stored
 * entry shown, a save, a print, and the question before unsaved work is lost. The derived window
 * creates the controls first and then calls wireCommonControls(), which uses them without a null
 * check. Once the form is filled, markShown() keeps a text of it that hasUnsavedChanges() later
 * compares with the form. readTyped() serves the save, readPrintable() adds the save's checks for
 * a print, and finishSave() either closes the window or loads the next blank entry.
 */
#include "vouchers/VoucherWindow.h"

#include "core/Globals.h"
#include "core/document/Figures.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"
#include "printing/GraphicPrintFlow.h"
#include "vouchers/VoucherText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace vouchers {

namespace {
QDate voucherWorkingDate() { return gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate(); }
} // namespace

VoucherWindow::VoucherWindow(QWidget* parent) : QWidget(parent), m_lines(new LinesGrid(this)) {}

// Pairs with installEventFilter() in wireCommonControls(): the filter sits on the whole
// application and must not see events while the base widget is torn down.
VoucherWindow::~VoucherWindow() { qApp->removeEventFilter(this); }

VoucherStore VoucherWindow::store() const { return VoucherStore(companyDb(), gSettings().gStateCode); }

void VoucherWindow::wireCommonControls()
{
    const QString name = objectName();
    // The object name has to be set by now, since it begins both registry keys. With nothing
    // stored yet, both boxes start ticked.
    chkPrintPriview->setChecked(ui::Registry::get(gLogin().gApp, "Settings", name + "chkPrintPriview", "1") == "1");
    chkAutoPrint->setChecked(ui::Registry::get(gLogin().gApp, "Settings", name + "chkAutoPrint", "1") == "1");
    lstBillNos->hide();
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdPreview, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdrefresh, &QPushButton::clicked, this, [this] { cmdrefresh_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(chkAutoPrint, &QCheckBox::clicked, this, [name](bool on) {
        ui::Registry::set(gLogin().gApp, "Settings", name + "chkAutoPrint", on ? "1" : "0");
    });
    connect(chkPrintPriview, &QCheckBox::clicked, this, [name](bool on) {
        ui::Registry::set(gLogin().gApp, "Settings", name + "chkPrintPriview", on ? "1" : "0");
    });
    // activated comes from the user's choice only, so restoreScheme() writes nothing back. The
    // title is read at that moment, which gives each window title its own remembered scheme.
    connect(cboInvScheme, &QComboBox::activated, this, [this](int i) {
        ui::Registry::set(gLogin().gApp, "Settings\\" + windowTitle(), "cboInvScheme", QString::number(i));
    });
    m_list = new VoucherList(lstBillNos, txtVchNo, [this] { return dtpVchDate->date(); }, [this] { return MVchType; },
                             [this](qint64 id) {
                                 // An id above 0 opens that voucher; 0 or less starts a new entry.
                                 if (!mayLeaveEntry()) return false;
                                 LoadWindow(MVchType, id > 0, id, {}, false);
                                 return true;
                             });
    m_keys = VoucherKeys{[this] { cmdSave_Click(); }, [this] { cmdCancel_Click(); }, [this] { cmdrefresh_Click(); },
                         [this] { tryClose(); }, cmdcancel, cmdrefresh, dtpVchDate, m_lines, m_list};
    qApp->installEventFilter(this);
}

void VoucherWindow::startNewEntry()
{
    cmdPrint->setEnabled(false);
    // Runs before the number is proposed further down, because clearing the form may empty the
    // number box as well.
    clearItem();
    cmdcancel->setEnabled(false);
    cmdrefresh->setEnabled(true);
    try {
        const VoucherStore s = store();
        m_vchId = s.nextVchId();
        m_autoNum = 0;
        txtVchNo->setText(s.proposedNumber(MVchType));
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    m_stamp.clear();
    dtpVchDate->setDate(voucherWorkingDate());
    // A "<New>" chosen in the F3 list keeps the focus in the list.
    if (dtpVchDate->isEnabled() && !lstBillNos->hasFocus()) dtpVchDate->setFocus();
}

void VoucherWindow::showStoredEntry(bool printable)
{
    cmdcancel->setEnabled(true);
    cmdPrint->setEnabled(printable);
    cmdrefresh->setEnabled(false);
}

void VoucherWindow::restoreScheme()
{
    const int scheme = ui::Registry::get(gLogin().gApp, "Settings\\" + windowTitle(), "cboInvScheme", "0").toInt();
    // An index that no longer fits the box falls back to the first scheme: with two schemes, a
    // stored 5 or -1 gives 0.
    cboInvScheme->setCurrentIndex(scheme >= 0 && scheme < cboInvScheme->count() ? scheme : 0);
}

void VoucherWindow::finishSave(const AccountsVoucher& v, bool wasEdit, bool printable, bool print)
{
    txtVchNo->setText(v.vchNo);
    m_vchId = v.vchId;
    m_autoNum = v.autoNum;
    m_stamp = v.stamp;
    m_lines->setLines(v.lines);
    // The entry shown is the stored one now: its print is that of a stored
    // voucher, under its stored number.
    mblnEditMode = true;
    // Marked before the print, because a note's print check asks hasUnsavedChanges().
    markShown();
    if (printable && (print || chkAutoPrint->isChecked())) cmdPrint_Click();
    if (wasEdit) {
        // hasUnsavedChanges() answers false from here on, so close() asks nothing.
        m_closing = true;
        close();
        return;
    }
    mblnEditMode = false;
    clearItem();
    LoadWindow(MVchType, false, 0, {}, false);
}

std::optional<AccountsVoucher> VoucherWindow::readTyped()
{
    m_lines->ctl->leaveCell();
    document::FigureReader figures;
    // One reader goes through the whole voucher, and its verdict is asked for only after that.
    AccountsVoucher v = readVoucher(&figures);
    if (figures.ok()) return v;
    m_lines->showFigureRefusal(figures.refusal());
    return std::nullopt;
}

std::optional<AccountsVoucher> VoucherWindow::readPrintable()
{
    std::optional<AccountsVoucher> typed = readTyped();
    if (!typed) return std::nullopt;
    // saveRefusal() takes the voucher by reference and may change its lines, so the grid is filled
    // again whether the print is refused or not.
    if (const std::optional<SaveResult> refused = saveRefusal(*typed)) {
        m_lines->setLines(typed->lines);   // the lines as the save's checks left them
        refused->refusal.show();
        focusRefusal(refused->refusal);
        return std::nullopt;
    }
    m_lines->setLines(typed->lines);
    return typed;
}

void VoucherWindow::printGraphic(const AccountsVoucher& v)
{
    // The shared print record is filled first, since the calls below are given only a layout name,
    // such as "FLEXI-PRINT-DebitNote".
    BuildNoteText(v, windowTitle());
    const QString file = cboInvScheme->currentText() + "-" + MVchType;
    if (chkPrintPriview->isChecked()) {
        printing::PreviewBillGraphic(file);
    } else {
        printing::BillPrintOptions o;
        o.autoPrint = true;
        o.callerPrintActive = cmdPrint->hasFocus();
        printing::PrintBillGraphic(file, o, this);
    }
}

bool VoucherWindow::printedOnceSaved()
{
    // finishSave() prints in edit mode, so the print it starts passes here with false. For a new
    // entry the answer No returns true as well, which ends the caller's print.
    if (mblnEditMode) return false;
    if (ui::msgBox(QStringLiteral("This voucher is not saved yet. It is printed with the number it is saved "
                                  "under: save it now and print it?"),
                   ui::YesNo, ui::Icon::Question) == ui::Yes)
        saveShown(true);
    return true;
}

void VoucherWindow::tryClose() { close(); }

QString VoucherWindow::signature() const
{
    return entrySignature(readVoucher()) + QChar(0x1e) + m_lines->amountTexts();
}

void VoucherWindow::markShown() { m_shown = signature(); }

bool VoucherWindow::hasUnsavedChanges() const
{
    // A window that never loaded an entry (its rights refused it) has nothing to lose.
    if (m_closing || m_shown.isNull()) return false;
    // A cell still being edited is committed first, or its text would be missing from the
    // comparison.
    m_lines->ctl->commit();
    return signature() != m_shown;
}

bool VoucherWindow::mayLeaveEntry() const { return LinesGrid::mayClose(hasUnsavedChanges()); }

void VoucherWindow::closeEvent(QCloseEvent* e)
{
    // Esc, Ctrl+F4, the close box and the main window's exit all come here;
    // a save or a delete that closes the window has nothing left to lose.
    if (!mayLeaveEntry()) {
        e->ignore();
        return;
    }
    m_closing = true;
    QWidget::closeEvent(e);
}

} // namespace vouchers
