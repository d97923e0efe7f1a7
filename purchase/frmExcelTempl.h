#pragma once
// The supplier-invoice import window frmExcelTempl ("Purchase Invoice Excel
// Import"): import templates edited in its boxes and kept by name, an invoice
// file read through the chosen template into the grid, and the invoice written
// as a purchase bill. The logic lives in ImportTemplate, InvoiceReading and
// PurchaseImport; the form copies between its controls and that logic.

#include "purchase/ImportTemplate.h"
#include "purchase/InvoiceReading.h"

#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace purchase {

class frmExcelTempl : public QWidget {
    Q_OBJECT
public:
    explicit frmExcelTempl(QWidget* parent = nullptr);

    // Fills the template, voucher-type and cost-centre lists and starts on "<New>".
    void LoadWindow();
    // Fills the boxes from the template chosen in the list.
    void LoadTemplate();
    // Saves the boxes as a new template or over the chosen one.
    void cmdSaveTempl_Click();
    // Asks for the invoice file and reads it.
    void cmdBrowse_Click();
    // Reads an invoice file through the chosen template; false when it was not read.
    bool readFile(const QString& path);
    // Writes the invoice read as a purchase bill.
    void CmdImport_Click();
    // Opens the help text with the desktop's viewer.
    void cmdhelp_Click();

    // The boxes as a template, and a template shown in the boxes.
    ImportTemplate boxes() const;
    void showTemplate(const ImportTemplate& t);
    // The header labels and the grid's lines as last read (Dummy marks included).
    const InvoiceHeader& header() const { return m_header; }
    const ImportLines& lines() const { return m_lines; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildForm();
    void fillTemplateList();
    void fillChoiceLists();
    void showRead();
    void showHeader();
    void fillShownRows();
    void fillBlock(int block);
    bool templateChosen() const;

    QComboBox *cboFormatName, *cboinvdate, *cboformat, *cboVoucher, *cboCostcentre;
    QLineEdit* m_master[MasterFieldCount] = {};
    QLineEdit* m_detail[DetailFieldCount] = {};
    QLabel *lbldate, *lblInvNo, *lblTaxMode, *lblParty, *lblMOP, *lblDiscount, *lblAmount, *lblExpense,
        *lblGstNo, *lblState, *Label30;
    QFrame *frminvdate, *fraFor;
    QPushButton *cmdSaveTempl, *cmdhelp, *cmdBrowse, *CmdImport;
    QTableWidget* msg;

    InvoiceHeader m_header;
    ImportLines m_lines;
    // The grid holds cells only for the blocks of rows last shown (the most
    // recent last): a long invoice's lines stay in m_lines alone.
    std::vector<int> m_filledBlocks;
};

} // namespace purchase
