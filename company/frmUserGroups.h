#pragma once
// The user groups window frmUserGroups ("User Groups"): a group's name and its
// rights as a tree of ticks (ticked = allowed) with four action boxes.

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace company {

class frmUserGroups : public QWidget {
    Q_OBJECT
public:
    explicit frmUserGroups(QWidget* parent = nullptr);

    // Rights check (open) on "User Group"; then the window empty for a new
    // group, or on group refID.
    bool LoadWindow(qint64 refID, bool blnEditMode);
    // Rebuilds the tree, every node ticked and expanded.
    void AddForms();
    bool cmdSave_Click();

    // The deny string of the ticks shown.
    QString denyString() const;
    QTreeWidgetItem* node(const QString& key) const;
    void setTicked(const QString& key, bool ticked);
    bool isTicked(const QString& key) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void prepareNew();
    void nodeChecked(QTreeWidgetItem* item);

    bool m_edit = false;
    qint64 m_id = 0;
    QString m_stamp;   // of the entry as loaded
    bool m_ownGroup = false;
    bool m_propagating = false;
    QLineEdit* txtGroupName;
    QTreeWidget* trvMenu;
    QCheckBox* chkNED[4];
    QPushButton *chkSelect, *cmdSave, *cmdClose;
};

} // namespace company

namespace company {
// The record browser on a kind ("User Group", "User"), when it is there.
void openRecordBrowser(const QString& kind);
} // namespace company
