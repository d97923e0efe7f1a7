#pragma once
// The item picker frmSubWindow: the one pop-up list from which document windows,
// report selectors and masters choose an item. Loaded once and kept (only hidden
// between uses); the choice comes back through gItemSelection (ItemSelection.h).
//
// A caller's item box typically does:
//   - on a letter or digit:  frmSubWindow::instance()->startSearch(box, "Sales", typedText);
//   - on Down / Up:          box->setText(picker->selectNext()) / selectPrevious();
//   - on Esc:                picker->hidePicker();
//   - on getting the focus:  if (!gItemSelection().isEmpty()) { read it; gItemSelection().clear(); }
// The picker also emits itemChosen() after filling the collection.

#include "masters/items/ItemListModel.h"
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class QTreeView;
class QGroupBox;

namespace masters {

class frmSubWindow : public QWidget {
    Q_OBJECT
public:
    // The one picker of the program, made on first use.
    static frmSubWindow* instance();
    // True when the picker has been made (it is never made just to ask).
    static bool exists();

    explicit frmSubWindow(QWidget* parent = nullptr);
    ~frmSubWindow() override;

    // ---- the caller's side
    // The caller's name goes into the list's tag (the saved column widths are kept
    // per name), its box becomes FocusControl, the picker shows with an empty
    // search box and the focus, and the typed text lands in the search box.
    void startSearch(QWidget* focusControl, const QString& callerName, const QString& typed);
    // Makes the picker visible and active; topval is not used.
    void ShowMe(long topval = 0);
    // Hides the picker and gives the focus back to FocusControl (no choice).
    void hidePicker();
    // Makes FocusControl's window the active one again and focuses it.
    void giveFocusBack();
    // The caller's Down / Up: shows the picker when hidden (Down only), moves the
    // selection and returns the selected row's item code ("" when none).
    QString selectNext();
    QString selectPrevious();

    QPointer<QWidget> FocusControl;
    void setListTag(const QString& tag);
    QString listTag() const { return m_tag; }

    // ---- the picker's own operations
    // Looks the text up among the item codes of the list: selects and returns the
    // first row's code that begins with it, or "".
    QString KeypressSearchItem(const QString& SrchStr);
    // Enables Refresh and reloads (the login calls it after opening the company).
    void ReloadData();
    void cmdREfresh_Click();
    // The choice: fills gItemSelection from the selected row and hides the picker.
    void cmdOK_Click();
    // Marks the selected row of the list (blue, bold, checked) and shows its position.
    void SelectionInListView(QTreeView* list);
    // Sorts by a column, the other way round from the last sort.
    void lsvGlobalList_ColumnClick(int column);
    // The database search (begins with / contains, at most `limit` rows).
    void SearchItems(itemsearch::Match match, int limit);
    // The batch frame on (F11) or off.
    void ShowBatchStock();
    void toggleBatchStock();
    // Puts a saved item into the list as a reload would show it (updated in place,
    // or added and the list sorted by code); an item the picker does not list
    // (inactive, no category or manufacturer) leaves the list.
    void AddupdateGloball(qint64 itemId);
    // Empties the list (the settings window after changing tax flags of all items).
    void clearList();

    // ---- state for callers and tests
    ItemListModel* model() const { return m_model; }
    QLineEdit* txtItem() const { return m_txtItem; }
    QTreeView* lsvGlobalList() const { return m_list; }
    QLabel* lblQty() const { return m_lblQty; }
    QLabel* lblIteminfo() const { return m_lblInfo; }
    QGroupBox* fraGodownStock() const { return m_fraStock; }
    QTableWidget* msgStockView() const { return m_msgStock; }
    QTimer* Timer1() const { return m_timer; }
    int searchColumn() const { return m_searchColumn; }
    int selectedRow() const;
    qint64 selectedItemId() const;
    QString busyMark() const { return m_busy; }

signals:
    void itemChosen();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void buildForm();
    void applyColumnLayout();
    void onTextChanged(const QString& text);
    void onTimer();
    void onRowSelected(int row);
    void selectRow(int row, bool atTop);
    bool handleKey(QObject* o, QKeyEvent* k);
    void nextSearchColumn();
    void openItemMaster(bool isNew);
    void openPriceList();
    void saveColumnWidths();
    void ensureHosted();
    void showPicker(bool activate);
    QWidget* frame() const;   // the window moved and hidden: the MDI sub-window when hosted

    ItemListModel* m_model;
    QLineEdit* m_txtItem;
    QTreeView* m_list;
    QLabel* m_lblQty;
    QLabel* m_lblInfo;
    QGroupBox* m_fraStock;
    QTableWidget* m_msgStock;
    QTimer* m_timer;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdRefresh;
    QPushButton* m_cmdClose;
    QString m_tag;
    QString m_busy;
    int m_searchColumn = 0;
    qint64 m_shownItem = -1;
    bool m_settingText = false;
    bool m_restoringWidths = false;
    bool m_placed = false;
    QPoint m_dragFrom;
};

} // namespace masters
