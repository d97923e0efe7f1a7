#pragma once
// "VoucherPrint": the accounts-voucher text printer's window. It shows the
// voucher roughly as it prints, carries the settings panel of the scheme
// (every change is stored at once), and prints on PRINT.

#include "printing/VoucherPrint.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace printing {

class frmPreviewAccounts : public QWidget {
    Q_OBJECT
public:
    explicit frmPreviewAccounts(QWidget* parent = nullptr);

    void FillInvoiceScheme(const QString& schemeName);
    void FillSalesDetails(const VoucherPrintRecord& voucher);
    bool cmdPrint_Click();
    // Reset: asks, then deletes the scheme's settings, loads the defaults and closes.
    void cmdReset_Click();
    void cmdSettings_Click();

    VoucherPrinter& printer() { return m_p; }
    QTableWidget* grid() const { return msgDetails; }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildUi();
    void toControls();
    void gridToPrinter();
    void printerToGrid();
    void showWidth();

    VoucherPrinter m_p;
    bool m_loading = false;

    QLineEdit *txtCompany, *txtInvoiceNo, *lblSigntureof;
    QPlainTextEdit *txtAddress, *txtInvConditions;
    QLabel *lblInvNo, *lblDate, *lblVchType, *lblInwords, *lblTotal, *lblWidth, *lblNarration, *lblFooter;
    QTableWidget* msgDetails;
    QPushButton *cmdReset, *cmdSettings, *cmdPrint, *cmdClose, *cmdOK;
    QGroupBox* Frame1;
    QRadioButton *optCondensed, *optNormal, *optVariable, *optFixed;
    QLineEdit *txtTotalWidth, *txtNoOfLines, *txtFooterLines, *txtRevFeed, *txtPaperFeed,
        *txtLeftMargin, *txtFormatString;
    QComboBox *cboFont, *cboFontSize;
    QCheckBox* chkNarration;
};

// Prints a voucher through the text printer as the voucher window does for its
// "DOS PRINT" scheme: a new window on the scheme (scheme text + kind), filled,
// printed when autoPrint; it stays open only for the preview. Returns it then.
frmPreviewAccounts* PrintVoucherText(const QString& schemeName, const VoucherPrintRecord& voucher,
                                     bool preview, bool autoPrint, bool* printed = nullptr);

} // namespace printing
