#pragma once
// What the voucher and note windows share besides their lines grid: the F3
// list ("<New>" and the kind's numbers from the voucher date on, newest
// first, opened under the number box; the entry moved to by the arrows or
// clicked is loaded at once, "<New>" starts a new voucher, Enter hides the
// list) and the keys both windows give the same meaning.

#include <QDate>
#include <QObject>
#include <QString>

class QListWidgetItem;
#include <functional>

class QLineEdit;
class QListWidget;
class QWidget;

namespace vouchers {

class VoucherList : public QObject {
public:
    // load(id) loads the voucher of that id, or a new one for 0; false when
    // the window kept what is on screen (its user would not leave it).
    VoucherList(QListWidget* list, QLineEdit* vchNo, std::function<QDate()> fromDate, std::function<QString()> kind,
                std::function<bool(qint64 id)> load);

    // Opens the list, or closes it and puts the focus back on the number.
    void toggle();
    // Escape: closes an open list; false when none was open.
    bool hideIfOpen();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The voucher of `item` (the list's current one when null) opened.
    void chosen(QListWidgetItem* item = nullptr);
    // Hides the list and gives the number box the focus.
    void leave();

    QListWidget* m_list;
    QLineEdit* m_vchNo;
    std::function<QDate()> m_from;
    std::function<QString()> m_kind;
    std::function<bool(qint64)> m_load;
    qint64 m_loaded = -1;   // the entry loaded from the list since it opened
};

class LinesGrid;

// F5 saves, F7 deletes and F8 refreshes (when their buttons are enabled), F9
// goes to the lines, F10 to the date, Escape closes the F3 list or else the
// window (close asks first).
struct VoucherKeys {
    std::function<void()> save, remove, refresh, close;
    QWidget* removeButton = nullptr;
    QWidget* refreshButton = nullptr;
    QWidget* date = nullptr;
    LinesGrid* lines = nullptr;
    VoucherList* list = nullptr;

    // True when the key was one of these and was handled.
    bool handle(int key) const;
};

} // namespace vouchers
