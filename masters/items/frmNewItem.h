#pragma once
// The item master window frmNewItem ("Items"): creates and edits the items of
// the catalogue. The data and the save are in ItemMaster.h.

#include "masters/items/ItemMaster.h"
#include <QWidget>

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace masters {

class frmNewItem : public QWidget {
    Q_OBJECT
public:
    explicit frmNewItem(QWidget* parent = nullptr);

    // Rights check (open) on "Items"; then a new item (blnISNEw) or the stored
    // item refID. False when the rights check refuses.
    bool LoadWindow(bool blnISNEw, qint64 refID);
    // Save button / F5. True when the item was stored.
    bool cmdSave_Click();
    bool editMode() const { return m_edit; }

    // The window's current entries as an item.
    ItemRecord record() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildForm();
    void fillLists();
    void fillManufacturers();
    void prepareNew();
    void showItem(qint64 id);
    void categoryChosen();
    void codeLeft();
    void igstLeft();
    void openCategoryWindow(bool fresh);
    void openManufacturerWindow();
    bool requireFilled(QWidget* ctl, const QString& name);
    // Every entry of the window as one text: entries that differ from those
    // taken when the item was shown or saved are unsaved changes.
    QString entriesSnapshot() const;
    void markUnchanged();

    QString m_unchanged;
    bool m_closeConfirmed = false;

    bool m_edit = false;
    QString m_stamp;   // of the item as shown (an edit saves only while it is so)
    QLineEdit *txtitemcode, *txtItemName, *txtPack, *txtPrate, *txtMRP, *txtRol, *txtRack, *txtEOQ,
        *txtSchemes, *txtHSNCode, *txtItemID;
    QComboBox *cbocategory, *cboManufacturer, *txtUnit, *txtDescription, *cboMarketing;
    QCheckBox *chkActive, *chkRateInclusiveOfTax, *chkRateInclusiveOfTaxP, *chkMore;
    QLineEdit *txtIGST, *txtCGST, *txtSGst, *txtCessPer, *txtFloodCessPer;
    QLineEdit *txtGst, *txtCst, *txtPGST, *txtptrPercentage;
    QCheckBox *chkMedicine, *chkAddtoValueSales, *chkAddtoValue, *chkFirstpointItem, *chkMRPInclusive;
    QLabel* txtQHelp;
    QPushButton *cmdSave, *cmdClose, *CmdBatchPriceUdator;
    QTabWidget* m_tabs;
};

} // namespace masters
