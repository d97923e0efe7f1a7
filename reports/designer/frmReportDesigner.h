#pragma once
// The report designer window: the stored reports and their inputs (tab 0),
// the wizard's pages (report type, name and heading; the field grid) and the
// built statement's parts (tab 4). Its logic is DesignerLogic.

#include "reports/designer/DesignerLogic.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace ui { class GridEditController; }
namespace reportwindow { class frmAccDisplay; }

namespace reports::designer {

class frmReportDesigner : public QWidget {
    Q_OBJECT
public:
    explicit frmReportDesigner(QWidget* parent = nullptr);

    DesignerLogic& logic() { return m_logic; }

    // Column numbers of the field grid.
    enum FieldColumn { ColView, ColInput, ColSort, ColField, ColDisplay, ColType, ColFormat, ColAlign, ColFunction, ColSub };

    // The steps and commands of the window, as the buttons and keys run them.
    void LoadReports();
    void loadNode(QTreeWidgetItem* node);
    void SaveReport();
    void deleteSelected();
    void FillFieldGrid(int step);
    void clearData();
    void BuildReportQuery();
    void SetInputGrid();
    qint64 GetItemID();
    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdNext_Click();
    void cmdBack_Click();
    void cmdClose_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdShow_Click();
    void cmdPreview_Click();
    void toggleTick();
    // The report window the last Show or Preview ran into.
    reportwindow::frmAccDisplay* lastReport() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildForm();
    void wire();
    void applyTabButtons();
    // Field grid <-> logic.
    FieldRows rowsFromGrid() const;
    void fillGrid(const FieldRows& rows);
    void pullWizard();
    void pushWizard();
    // The cancelled-bills box applies to a report type whose view flags them.
    void enableCancelledBox();
    // Input grid.
    void inputCellEntered(int row, int column);
    void inputCellLeft(int row, int column);
    void pullInputs();
    void fillInputCombo(int row);
    bool isDateRow(int row) const;
    void selectReport(qint64 id);
    void showQueryParts();
    reportwindow::frmAccDisplay* openReport();

    DesignerLogic m_logic;
    QTabWidget* sstMain;
    QTreeWidget* trvMain;
    QTableWidget* msgwhere;
    QComboBox* cbo;
    QDateEdit *dtpFrom, *dtpTo;
    QLabel* lblInputcaption;
    QPushButton *cmdNew, *cmdEdit, *cmdShow, *cmdClose, *cmdBack, *cmdNext;
    QComboBox* cboreportType;
    QLineEdit *txtReportName, *txtHeading;
    QCheckBox* chkLeaveOutCancelled;
    QTableWidget* msgFields;
    QLineEdit* txtFloat;
    QComboBox* cboFunction;
    QPushButton *cmdUp, *cmdDown, *cmdPreview;
    QTableWidget* msgColumnar;
    QLineEdit *txtQuery, *txtSubQuery, *txtTable, *txtGroupBy, *txtOrderBy;
    ui::GridEditController* m_fieldEdit = nullptr;
    ui::GridEditController* m_inputEdit = nullptr;
    QPointer<QWidget> m_last;
    bool m_loading = false;
    bool m_placed = false;
};

} // namespace reports::designer
