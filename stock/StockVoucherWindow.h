#pragma once
// What the opening-stock and physical-stock windows share: the voucher number
// and date, the grid with its floating editors, the voucher list (F3), the
// delete command, the keys every stock voucher window takes, the item and
// batch editors, the refusal of a save and the question on closing.

#include "stock/StockJournalFills.h"
#include "stock/StockJournalStore.h"

#include <QDate>
#include <QWidget>
#include <vector>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace ui { class GridEditController; }

namespace stock {

bool isEnter(int key);
// The amount format of the company ("#0.00" when none is set).
QString stockAmtFormat();
// The date a new voucher is dated: the login's working date, else today.
QDate workingDate();

// The grid row of a voucher line (0 when the line has none).
template <typename Line>
int gridRowOf(const std::vector<Line>& lines, int line)
{
    return line >= 0 && line < int(lines.size()) && lines[size_t(line)].row >= 0 ? lines[size_t(line)].row : 0;
}

class StockVoucherWindow : public QWidget {
    Q_OBJECT
public:
    ~StockVoucherWindow() override;

    virtual void newEntry() {}
    virtual bool DeleteEntry(qint64) { return false; }
    virtual void CalculateAmount() {}
    virtual void cmdSave_Click() {}
    // Delete (F7): asked first; a stored voucher is deleted, then the window closes.
    void cmdDelete_Click();

    ui::GridEditController* gridController() const { return m_ctl; }
    qint64 vchId() const { return m_vchId; }

    QString MVchType;
    bool mblnEditMode = false;

    QLineEdit* txtVchNo = nullptr;
    QLabel* lblVchNo = nullptr;
    QLabel* lblDate = nullptr;
    QDateEdit* dtpVchDate = nullptr;
    QTableWidget* msg = nullptr;
    QListWidget* lstBillNos = nullptr;
    QLineEdit* cbo = nullptr;        // the item editor (the picker fills it)
    QComboBox* cboBatch = nullptr;
    QLineEdit* dtpFloat = nullptr;   // dates of the grid; an expiry as MM/YY
    QLineEdit* txtfloat = nullptr;
    QComboBox* cboFloatRateInc = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdcancel = nullptr;
    QPushButton* cmdREfresh = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    // The columns the shared parts work on.
    struct Columns {
        int count = 0;
        int item = 1, batch = 2;
        int entry = 1;                  // where F9 puts the focus in the grid
        int chooseBatchWhenEmpty = 3;   // Enter in the batch editor fills the line while this cell is empty
        std::vector<int> clearedWithBatch;   // emptied when the batch text is cleared
    };
    StockVoucherWindow(const Columns& columns, QWidget* parent);

    // Called at the end of the window's constructor: the shared signals and
    // the key filter.
    void finishSetup();
    QHBoxLayout* buttonRow(const QList<QPushButton*>& extra);

    // The start of LoadWindow: the kind, the right, the lists refreshed, save
    // and delete on. False when the user lacks the right; *isNew when a new
    // voucher was started (nothing more to load).
    bool startLoad(const QString& VchType, const QString& defaultKind, bool blnEditMode, bool* isNew);
    // A stored voucher that could not be read: shown empty, it can neither be
    // saved nor deleted here.
    void showUnreadable(qint64 refID);
    // Whether the save may run (enabled and not an unreadable voucher); the
    // cell being edited is left first.
    bool maySave();
    // After the store answered: a refusal is shown with the focus where it
    // points; a stored voucher closes; a new one makes way for the next.
    void saved(const SaveOutcome& out, int row);

    void clearGrid();
    qint64 rowItem(int row) const;

    // Keys of every stock voucher window (F5, F7, F9, F10, F3, Shift+F3, Escape).
    bool commonKey(QKeyEvent* ke);

    // What each window does differently.
    virtual bool LoadVoucher(qint64 refID) = 0;   // LoadWindow on the window's kind
    virtual void refreshLists() {}
    virtual QDate voucherListFrom() const { return QDate(1900, 1, 1); }
    virtual bool windowKey(QKeyEvent* ke) { return commonKey(ke); }
    virtual bool otherKey(QObject*, QKeyEvent*) { return false; }
    // Events other than keys, after the item and batch editors took theirs.
    virtual void otherEvent(QObject*, QEvent*) {}
    virtual void onItemEditorFocus() {}
    virtual void fillFromBatch(int, const BatchRow&) {}
    // The question asked before a window with lines closes; empty: none.
    virtual QString closeQuestion() const { return {}; }

    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    ui::GridEditController* m_ctl = nullptr;
    qint64 m_vchId = 0;
    QByteArray m_stamp;
    bool m_loadFailed = false;
    bool m_closeAsked = false;
    bool m_fillingBatches = false;

private:
    bool itemEditorKey(QKeyEvent* ke);
    void onBatchEditorFocus();
    void onBatchChosen(const QString& batch);
    void toggleVoucherList();
    void onVoucherListChosen();

    Columns m_cols;
};

} // namespace stock
