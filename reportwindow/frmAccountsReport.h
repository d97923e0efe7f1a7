#pragma once
// "Accounts Report": the accounts reports in a tree; each node shows the few
// inputs its report needs (a voucher kind, a ledger, a customer, an area, a
// salesman, account groups or ageing periods, a number, the dates); Show runs
// the report into a report window, or prints the delay-days outstanding.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace reportwindow {

class frmAccDisplay;

class frmAccountsReport : public QWidget {
    Q_OBJECT
public:
    explicit frmAccountsReport(QWidget* parent = nullptr);

    // Chooses the node with this key and shows its inputs.
    void selectNode(const QString& key);
    QString currentKey() const;
    void cmdShow_Click();

    QTreeWidget* tree() const { return trvMain; }
    QComboBox* nameBox() const { return cboVchType; }
    // The report window the last Show drew into (nullptr when none).
    frmAccDisplay* lastReport() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildForm();
    void buildTree();
    void nodeClicked();
    void fillCombo(const QString& sql, bool withAll, bool textOnly);
    frmAccDisplay* openReport();

    QTreeWidget* trvMain;
    QLabel *LBLvCHtYPE, *lblitem, *lblSeelectList;
    QComboBox* cboVchType;
    QLineEdit* txtItem;
    QListWidget* lstSelect;
    QDateEdit *dtpFrom, *dtpTo;
    QCheckBox* chkDosPrint;
    QPushButton *cmdShow, *cmdClose;
    QWidget* m_last = nullptr;
};

} // namespace reportwindow
