#pragma once
// The settings window frmOptions ("Application Settings"): the company-wide
// settings on five tabs, the bulk item updates and the backup purge
// (AppOptions.h holds the data and the saves).

#include <QMap>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;

namespace company {

class frmOptions : public QWidget {
    Q_OBJECT
public:
    explicit frmOptions(QWidget* parent = nullptr);

    // Reads the settings into the boxes.
    void loadValues();
    // The values the boxes show, by key.
    QMap<QString, QString> shownValues() const;
    bool cmdApply_Click();
    // OK stores what was changed (as Apply) and closes; a refused store keeps
    // the window open. Cancel (and Esc) closes, asking first when something
    // was changed and not stored.
    bool cmdOK_Click();
    void cmdCancel_Click();
    // True while the boxes show something other than what is stored.
    bool isChanged() const;
    // "You have changed settings that are not saved. Close without saving them?"
    static QString discardText();
    void cmdChange_Click();
    void bulkUpdate(int index);
    void cmdPurgebackups_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QWidget* optionsTab();
    QWidget* taxTab();
    QWidget* currencyTab();
    QWidget* reportTab();
    QWidget* backupTab();
    QCheckBox* check(const char* name, const QString& text, const QString& key);
    QLineEdit* edit(const char* name, const QString& key, int maxLength = 0);
    void sliderMoved(int pos);

    QMap<QString, QString> m_loaded;
    bool m_leaving = false;   // the close needs no question (stored, or asked already)
    QMap<QString, QCheckBox*> m_checks;   // key -> box (BLNLOADONSTARTUP inverted)
    QMap<QString, QLineEdit*> m_edits;    // key -> box
    QTabWidget* SSTab1;
    QComboBox *CboState, *txtCurrencyFormat, *txtQtyFormat, *cboCurrencyFormat, *cboBackupInterval;
    QSlider* sldRoundOff;
    QLabel* lblRound[5];
    QLineEdit *txtLeft, *txtRight, *txtTop, *txtBottom;
    QLineEdit *txtGst, *txtCst, *txtPGST, *txtVAT, *txtNewCST, *txtNewPGST;
    QPushButton *cmdOK, *cmdCancel, *cmdApply;
};

} // namespace company
