#pragma once
// The category window frmCategory ("Category"): find, create, edit and delete
// item categories (Categories.h holds the data and the saves).

#include <QPointer>
#include <QWidget>

class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace masters {

class frmCategory : public QWidget {
    Q_OBJECT
public:
    explicit frmCategory(QWidget* parent = nullptr);

    // Rights check (open) on "Category"; in edit mode shows category refID.
    bool LoadWindow(bool blnEditMode, qint64 refID);
    // The calling window's category list: a new category is added to it and chosen.
    QPointer<QComboBox> ObjCtl;

    void cmdNew_Click();
    void cmdEdit_Click();
    bool cmdSave_Click();
    void cmdDelete_Click();
    void Find();
    bool editMode() const { return m_edit; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void fillFind();
    void showCategory(qint64 id, bool byName, const QString& name = {});
    void igstLeft();
    void clearBoxes();

    bool m_edit = false;
    QString m_stamp;   // of the category as shown
    QLineEdit *txtCategory, *txtRemarks, *txtIGST, *txtCGST, *txtSGst, *txtCessPer;
    QComboBox* cboFind;
    QCheckBox* ChkUpdateItemMasterHSNRates;
    QLabel* lblCategoryID;
    QPushButton *cmdSave, *cmdClose, *cmdNew, *cmdEdit, *cmddelete;
};

} // namespace masters
