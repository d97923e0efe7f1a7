#pragma once
// "Flexi Print": the preview of a bill through a graphic scheme and the
// designer of that scheme (object tree, property tabs, toolbar, pages).

#include "printing/DesignerLogic.h"
#include "printing/GraphicPrinter.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace printing {

class PageView;

class frmWindowsPrint : public QWidget {
    Q_OBJECT
public:
    explicit frmWindowsPrint(QWidget* parent = nullptr);

    // Reads the window settings of the scheme and loads it.
    void loadPrintTemplate(const QString& printFileName, bool blnRestore = false,
                           const QString& externalFileName = {});
    void CheckScheme();
    void picSplit_Click();
    void cmdApply_Click();
    void cmdPrint_Click();
    // Prints to a PDF file instead of the printer (print to file).
    void setPrintToFile(const QString& path) { m_printToFile = path; }
    // Whether opening a damaged scheme file offers to restore the built-in
    // layout (the designer does; printing a bill only says so).
    void setOfferRestore(bool on) { m_offerRestore = on; }
    bool schemeDamaged() const { return m_printer.scheme.damaged(); }

    bool designPaneOpen() const;
    GraphicPrinter& printer() { return m_printer; }
    DesignerLogic& designer() { return m_designer; }
    PageView* pageView() const { return m_page; }

    // Tree selection as a mouse click does it.
    void selectNode(int node);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildUi();
    void fillTree();
    void showBoxes();
    void storeBoxes();
    void showPage(int page);
    void setZoomIndex(int index);
    void refreshResizeGrid();
    void fillResizeGridFromWidgets();
    void readSchemeBoxes();
    QTreeWidgetItem* itemOf(int node) const;

    GraphicPrinter m_printer;
    DesignerLogic m_designer;
    QString m_printToFile;
    bool m_offerRestore = true;
    bool m_loadingBoxes = false;
    int m_currentPage = 1;

    QSplitter* m_split = nullptr;
    QWidget* m_leftPane = nullptr;
    QTreeWidget* trvPrint = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QFrame* fraProperties = nullptr;
    QPlainTextEdit* txtCaption = nullptr;
    QLineEdit *txtLogoPath = nullptr, *txtFont = nullptr, *txtSize = nullptr, *txtTop = nullptr,
              *txtLeft = nullptr, *txtWidth = nullptr, *txtHeight = nullptr,
              *txtNoOfLines = nullptr, *txtItemHeight = nullptr, *txtItemTop = nullptr;
    QLabel* lblHeight = nullptr;
    QPushButton *cmdFont = nullptr, *chkBold = nullptr, *cmdLogo = nullptr;
    QComboBox* cboAlignment = nullptr;
    QLineEdit *txtPaperWidth = nullptr, *txtPaperHeight = nullptr, *txtLeftMargin = nullptr,
              *txtLineThickNess = nullptr, *txtItemLength = nullptr, *txtChars = nullptr;
    QCheckBox *chkLandscape = nullptr, *chkVariable = nullptr;
    QToolButton *cmdApply = nullptr, *cmdSave = nullptr, *cmdPrint = nullptr,
                *chkResize = nullptr, *cmdRestore = nullptr, *cmdClose = nullptr;
    QLabel* lblHelp = nullptr;
    QLineEdit* txtPage = nullptr;
    QComboBox* cboZoom = nullptr;
    QScrollArea* DocumentContainer = nullptr;
    PageView* m_page = nullptr;
    QFrame* fraResize = nullptr;
    QTableWidget* msgResize = nullptr;
};

// The one graphic print window of the program (closed before each use).
frmWindowsPrint* graphicPrintWindow();
void closeGraphicPrintWindow();
frmWindowsPrint* openGraphicPrintWindow();

} // namespace printing
