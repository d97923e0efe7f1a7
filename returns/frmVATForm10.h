#pragma once
// frmVATForm10 ("VAT Form 10"): the state VAT return Form No. 10 of a period.
// Refresh loads the chosen settings scheme and fills the sales and purchase
// sections from the bills; the user types the rest, saves the dealer's details
// and tax rows as a scheme and prints the form into a workbook. The figures,
// the scheme store and the workbook are plain classes (VatForm10, VatSettings,
// Form10Workbook); this window shows and edits them.

#include "returns/VatForm10.h"

#include <QHash>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace returns {

class frmVATForm10 : public QWidget {
    Q_OBJECT
public:
    explicit frmVATForm10(QWidget* parent = nullptr);

    // Opening: the settings table, the working date's month, the grids and the
    // dealer boxes from the company record. Nothing is computed.
    void LoadWindow();

    // Refresh (F8): the scheme, sections A and C and the totals. A reversed
    // period is refused and nothing changes.
    void cmdRefresh_Click();
    // Save: the sixteen values of the scheme, all or none.
    void cmdSave_Click();
    // Print (F6): the form into a temporary workbook opened with the desktop's
    // application. Returns its path; empty when nothing was written.
    QString cmdPrint_Click();

    // Floats the grid's editor over its current cell (not on the heading row).
    void PlaceGridEditor(QTableWidget* grid, QLineEdit* editor);
    // Enter / Shift+Enter in a typed grid; blnRowAdd adds a row after the last cell.
    void NavigateCtrl(int KeyCode, Qt::KeyboardModifiers Shift, QTableWidget* grid, bool blnRowAdd);
    void CalculateTax();

    void setPeriod(const QDate& from, const QDate& to);
    const vat::Form10& form() const { return m_form; }
    QTableWidget* grid(const QString& objectName) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildForm();
    QWidget* buildAddressTab();
    QWidget* gridTab(const QStringList& captions, QTableWidget* grid, QWidget* below = nullptr);
    QTableWidget* makeGrid(const QString& name);
    void showGrid(const vat::Grid& g);
    void showAll();
    void readBoxes();
    void showBoxes();
    void showNet();
    void setBusy(bool busy);
    void fillSchemeList();
    void tabChanged(int index);
    void editorEdited(QLineEdit* editor, const QString& text);
    vat::Grid* modelOf(QTableWidget* grid);
    void taxEditorKey(int key, Qt::KeyboardModifiers mods);

    vat::Form10 m_form;
    QHash<QString, QWidget*> m_boxes;
    QComboBox* cboVATScheme = nullptr;
    QDateEdit *dtpFrom = nullptr, *dtpTo = nullptr;
    QPushButton *cmdRefresh = nullptr, *cmdSave = nullptr, *cmdPrint = nullptr, *cmdClose = nullptr;
    QTabWidget* sstVATForm10 = nullptr;
    QTableWidget *msgSalesDisposal = nullptr, *msgReverseTax = nullptr, *msgPurchases = nullptr,
                 *msgSpecialRebate = nullptr, *msgTaxPayDetails = nullptr;
    QLineEdit *txtNavTabB = nullptr, *txtNavTabD = nullptr, *txtNavTabE = nullptr;
    QLineEdit *txtNetTaxPayable = nullptr, *txtNetTaxCreditable = nullptr, *txtInWords = nullptr;
    QLabel* txtTotalSalesTax = nullptr;
    QListWidget* lstEnclosers = nullptr;
    bool m_showing = false;
};

} // namespace returns
