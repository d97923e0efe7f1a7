#pragma once
// The explorer panel: command categories and, one level down, the commands of a
// category; the command dispatcher FillListBox lives here.

#include "core/shell/Dispatcher.h"
#include "core/shell/ExplorerLists.h"
#include <QWidget>

class QListWidget;
class QPushButton;
class QLabel;
class QFrame;
class frmMDIMain;

class frmExplorer : public QWidget {
    Q_OBJECT
public:
    explicit frmExplorer(frmMDIMain* main, QWidget* parent = nullptr);

    // Builds the lists and sets the menu entries' visibility.
    void InitForm();
    void InitForm(const shell::ExplorerOptions& options);
    // Fills the list with the non-empty entries and selects one; sets the buttons.
    void ShowList(const QStringList& items, int selIndex);
    // The dispatcher. strSelText empty: the selected list item. It receives the key.
    void FillListBox(bool bForward, bool bNew, QString& strSelText);
    void FillListBox(bool bForward, bool bNew, const QString& key)
    {
        QString k = key;
        FillListBox(bForward, bNew, k);
    }
    void OpenEditWindow();
    // Quick-launch icon 0..9.
    void clickIcon(int index);

    QListWidget* list() const { return m_list; }
    QStringList shownItems() const;
    QString selectedText() const;
    bool newEnabled() const;
    bool editEnabled() const;

signals:
    // The panel's wanted size changed (a side panel opened or closed, new lists).
    void contentsResized();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void performRow(const shell::DispatchRow& row);
    void goBack();
    void toggleSide(QFrame* panel);
    // The list's size: room for the longest list and the widest entry.
    void fitList();

    frmMDIMain* m_main;
    QListWidget* m_list;
    QPushButton* m_btn[3];
    QFrame* m_right;
    QFrame* m_left;
    QLabel* m_rightOpen;
    QLabel* m_leftOpen;
};
