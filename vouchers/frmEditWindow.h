#pragma once
// The record browser: the stored records of one kind (masters, documents of a
// period, users and user groups) in a list, with the commands New, Edit,
// Delete, Refresh and Excel, merging by dragging one entry onto another, and
// F12 for an item's stock. The lists come from BrowserLists, the commands
// from BrowserCommands, merging from MergeRecords.

#include <QDate>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QPushButton;
class QTableView;
class QToolBar;

namespace vouchers {

class BrowserModel;

class frmEditWindow : public QWidget {
    Q_OBJECT
public:
    explicit frmEditWindow(QWidget* parent = nullptr);

    // Shows the list of a kind; errors are passed over.
    void LoadVoucherData(const QString& strVoucher);
    // Makes the text the current kind ("Quotation" lists the estimates) and fills the list.
    void DisplayEditData(const QString& strMenuText);
    // The toolbar's commands by key: "New", "Edit", "Delete", "Refresh",
    // "Expand", "Collapse", "ExportToExcel", "Close".
    void tbToolBar_ButtonClick(const QString& key);
    // Merging by drag and drop: the entry at sourceRow dropped on targetRow.
    void dropEntry(int sourceRow, int targetRow);
    // Writes the list to a workbook; returns its path ("" when none).
    QString ExportListToExcel();
    // The Esc button: asks before closing.
    void cmdClose_Click();

    QString currentKind() const { return m_kind; }
    QTableView* list() const { return lsvMain; }
    BrowserModel* model() const { return m_model; }
    // The key of a row ("12Key"), "" when none.
    QString keyOf(int row) const;
    // Chooses the first entry of the kind box and gives it the focus.
    void focusKindBox();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildForm();
    void fillKinds();
    void onKindChosen();
    void sortBy(int column);
    void showStock();
    void editSelected();
    int selectedRow() const;
    void colourRow(int row, const QColor& c);
    void focusList();
    // Fills the list again, the entry that was chosen chosen again.
    void refreshKeepingRow();
    // The window is the main area's active one again.
    void activatedAgain();

    QString m_kind, m_commandKind;
    // A record window opened from here: the list is filled again when the
    // browser comes back to the front (its record saved there meanwhile).
    QPointer<QWidget> m_opened;
    bool m_refreshOnReturn = false;
    bool m_watching = false;
    bool m_locked = false;
    bool m_sortAscending = true;   // the first click sorts descending
    bool m_sized = false;
    int m_dragRow = -1;
    bool m_dragging = false;
    QPoint m_pressPos;

    QComboBox* cboVchType;
    QToolBar* tbToolBar;
    QWidget* picboxDateHolder;
    QDateEdit *dtpFrom, *dtpTo;
    QTableView* lsvMain;
    BrowserModel* m_model;
    QPushButton* cmdClose;
};

} // namespace vouchers
