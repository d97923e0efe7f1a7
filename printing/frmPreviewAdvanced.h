#pragma once
// "Bill Preview": the text bill designer and printer. The Design tab edits the
// layout with the token palette; the Preview tab shows it filled with the bill
// of gBillPrint; Print sends the filled text to the dot-matrix printer.

#include "printing/TextScheme.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace printing {

class frmPreviewAdvanced : public QWidget {
    Q_OBJECT
public:
    explicit frmPreviewAdvanced(QWidget* parent = nullptr);

    QString MStrPRINTSCHEME;   // print name before a load, the scheme file's name after it

    bool loadPrintTemplate(const QString& printFileName, int parentVchTypeID = 0,
                           bool blnRestore = false, const QString& restoreFileName = {});
    bool SaveTemplateFile(const QString& path = {});
    void FillPreviewText();
    // Prints the filled layout; false when nothing was sent.
    bool cmdPrint_Click();
    // Whether a damaged layout file offers to restore the built-in layout
    // (the designer does; printing a bill only says so).
    void setOfferRestore(bool on) { m_offerRestore = on; }
    bool schemeDamaged() const { return m_scheme.damaged(); }
    // The Restore button (asks first).
    void cmdRestore_Click();
    void cmdExport_Click();
    void cmdImport_Click();
    // Double click on a palette node: inserts its text at the remembered caret.
    void insertNode(QTreeWidgetItem* item);
    void AddPRinterNames();
    // 0 Design, 1 Preview.
    void selectTab(int index);

    const TextScheme& scheme() const { return m_scheme; }
    // The file dialog (tests replace it): save or open; "" when cancelled.
    std::function<QString(bool save)> chooseFile;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildUi();
    void fillTree();
    void schemeToControls();
    void controlsToScheme();
    void renewRuler();
    QString designText() const;

    TextScheme m_scheme;
    int m_caret = 0;
    bool m_loading = false;

    QTabBar* tabMain;
    QTreeWidget* trvPrint;
    QPlainTextEdit* txtDesign;
    QPlainTextEdit* txtPreview;
    QLabel* lblRuler;
    QCheckBox* chkDotted;
    QPushButton *cmdSave, *cmdRestore, *cmdExport, *cmdImport, *cmdPrint;
    QLineEdit *txtWidth, *txtLeft, *txtNoOfLines, *txtPaperFeeder, *txtReverseFeed, *txtfooterLines;
    QLineEdit* txtFormLength;   // lines of one sheet of the stationery
    QRadioButton *optCondensed, *Option1;
    QComboBox *cboPrinters, *cboFont, *cboFontSize;
    bool m_offerRestore = true;
};

// The one text print window (nullptr when closed).
frmPreviewAdvanced* textPrintWindow();
frmPreviewAdvanced* openTextPrintWindow();
void closeTextPrintWindow();

} // namespace printing
