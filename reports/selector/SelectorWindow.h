#pragma once
// The window of a report selector: the tree of report kinds on the left, the
// filter boxes on the right, Show and Close below. It mirrors a
// SelectorModel (which decides what each kind shows and fills), takes items
// and parties from the pickers into its item box, and carries out what the
// selector's run gives back: a report window, a report window procedure or a
// printed report. Each selector passes its table (SelectorSpec).

#include "reports/selector/SelectorModel.h"

#include <QMap>
#include <QPointer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace reportwindow {
class frmAccDisplay;
}

namespace reports::selector {

class SelectorWindow : public QWidget {
    Q_OBJECT
public:
    explicit SelectorWindow(const SelectorSpec& spec, QWidget* parent = nullptr);
    ~SelectorWindow() override;

    SelectorModel& model() { return *m_model; }
    QTreeWidget* tree() const { return trvMain; }
    QLineEdit* itemBox() const { return txtItem; }
    QComboBox* combo(const QString& name) const { return m_combos.value(name); }
    QLabel* label(const QString& name) const { return m_labels.value(name); }

    // Chooses the node with this key, as a click on it does.
    void selectNode(const QString& key);
    QString currentKey() const;
    // Show: runs the chosen kind.
    void cmdShow_Click();
    // The report window the last Show drew into (nullptr when none).
    reportwindow::frmAccDisplay* lastReport() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The box that letters typed in the tree go into (nullptr: none).
    QWidget* nameBox() const;
    void buildForm();
    void buildTree();
    void nodeChosen();
    void syncToModel();
    void syncFromModel();
    void paintNodes();
    bool itemBoxKey(QKeyEvent* k);
    void itemBoxFocus();
    void carryOut(const RunOutput& out);

    std::unique_ptr<SelectorModel> m_model;
    QTreeWidget* trvMain;
    QDateEdit *dtpFrom, *dtpTo;
    QLineEdit* txtItem;
    QListWidget* lstSelect;
    QPushButton *cmdShow, *cmdClose;
    QMap<QString, QComboBox*> m_combos;
    QMap<QString, QLabel*> m_labels;
    QMap<QString, QCheckBox*> m_checks;
    QMap<QString, QDateEdit*> m_dates;
    QMap<QString, QWidget*> m_controls;    // every control by name
    QPointer<QWidget> m_last;
    bool m_syncing = false;
};

} // namespace reports::selector
