#pragma once
// "Print Options": the grid print dialog and the print run around it. The
// caller sets the options, then PrintGRID measures and paginates the grid,
// shows the dialog (six tabs: scale and paper, title, printer, effects, page
// margins and numbering, fast text printing), and prints on the chosen
// printer, to PDF, or through the preview, all by one drawing path.

#include "printing/GridPrintEngine.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;

namespace printing {

class P001 : public QDialog {
    Q_OBJECT
public:
    explicit P001(QWidget* parent = nullptr);
    ~P001() override;

    GridPrintEngine& engine() { return m_engine; }
    GridPrintOptions& options() { return m_engine.options; }

    // Properties set by callers before PrintGRID.
    void setTitlePages(int bits) { options().titlePages = bits; }
    void setTitleFontSize(double multiple);
    void setReportTitle(const QString& t) { options().reportTitle = t; }
    void setMarginUnits(int unit) { options().marginUnits = unit; }
    // In the margin unit (0: inches or millimetres by the locale).
    void setTopMargin(double v) { options().topMargin = GridPrintOptions::toTwips(v, options().marginUnits); }
    void setBottomMargin(double v) { options().bottomMargin = GridPrintOptions::toTwips(v, options().marginUnits); }
    void setLeftMargin(double v) { options().leftMargin = GridPrintOptions::toTwips(v, options().marginUnits); }
    void setRightMargin(double v) { options().rightMargin = GridPrintOptions::toTwips(v, options().marginUnits); }
    void setSubHeadings(const QString& text);
    void setPrintCopies(int n) { options().setPrintCopies(n); }
    // PageNumbering bits the next PrintGRID keeps instead of its default (0: the default).
    void setPageNumbering(int bits) { m_pageNumbering = bits; }
    void SetPrintLimits(int colStart, int colEnd, int rowStart, int rowEnd)
    {
        options().SetPrintLimits(colStart, colEnd, rowStart, rowEnd);
    }
    bool PrintComplete() const { return m_complete; }
    int PrintProgress() const { return m_engine.PrintProgress(); }

    // The entry point: keeps the grid, applies the DefSettings and runs the
    // print. True when pages were printed.
    bool PrintGRID(const GridSource& grid, int numCopies, const QString& printTitle, int defSettings);
    bool PrintGridAPI();
    // A measuring pass without printing: the counted sheets become the
    // requested ones (0 when the printer cannot be reached).
    void CountGridPages();
    // Abandons the printer document.
    void CancelPrint();

    // The printer the run uses (a PDF file or a system queue). The dialog
    // owns a printer of its own unless one is given.
    QPrinter* printer() { return m_printer; }
    void setPrinter(QPrinter* printer);
    // Pages go here instead of the printer (tests).
    void setPageTarget(PageTarget* target) { m_target = target; }
    // Runs the dialog modally; tests replace it to work the controls and
    // press a button. Returns true for Print.
    using ModalRunner = std::function<bool(P001&)>;
    static void setModalRunner(ModalRunner runner);

    // Controls a test or the caller works.
    QPushButton* printButton() const { return m_print; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* previewButton() const { return m_preview; }
    QRadioButton* fullSizeOption() const { return m_fullSize; }
    QRadioButton* scaleOption() const { return m_scale; }
    QRadioButton* nUpOption() const { return m_nUpOpt; }
    QSpinBox* pagesWideBox() const { return m_pagesWide; }
    QSpinBox* pagesHighBox() const { return m_pagesHigh; }
    QDoubleSpinBox* marginBox(int side) const { return m_margin[side]; }   // 0 top, 1 bottom, 2 left, 3 right
    QLineEdit* pageBox() const { return m_pageBox; }
    QRadioButton* pagesOption() const { return m_pagesOpt; }
    QLineEdit* linesPerPageBox() const { return m_linesPerPage; }
    QLineEdit* fastPagesBox() const { return m_fastPages; }
    QComboBox* fastPrinterBox() const { return m_fastPrinter; }
    QRadioButton* dosOption() const { return m_dos; }
    QSpinBox* copiesBox() const { return m_copies; }
    QTabWidget* tabs() const { return m_tabs; }
    QString sheetsWideText() const;
    QString sheetsHighText() const;
    QString statusText(int panel) const;
    int paginations() const { return m_paginations; }

    // Button handlers (also the tests' way in).
    void clickPrint();
    void clickPrintDos();
    void marginEdited(int side);
    void showPreview();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    int m_pageNumbering = 0;
    void buildUi();
    void SetPrintLayout();
    void fillPrinterList();
    void fillPaperSizes();
    void applyPrinterGeometry();
    void paginate();
    void ShowPageCounts();
    void ShowPageTotal();
    void ShowMargins();
    void ShowPaperDetails();
    void syncChoices();
    void storeFastSettings();
    bool prepareScale();
    // Scale to fit one sheet across: upright, else on its side when the
    // grid fits there only; as the grid is left fitted.
    AcrossFit fitAcrossSheet();
    // After the question on Print: the print is scaled to fit one sheet
    // across, or the user is told why it goes across sheets.
    void fitAcrossOnQuestion();
    // A two-sided statement wider than a sheet: it is fitted to one sheet across.
    bool twoSidedAcross() const;
    // The pages the print makes as the dialog is set (scaled to fit or not).
    int pagesToPrint();
    bool runPrint();
    double marginStep() const;
    bool usUnits() const;

    GridPrintEngine m_engine;
    std::unique_ptr<QPrinter> m_ownPrinter;
    QPrinter* m_printer = nullptr;
    PageTarget* m_target = nullptr;
    // Scale to fit as the question after Print put it: one sheet across, or as
    // few as the least readable type needs (GridPrintEngine::FitAcross).
    bool m_fitAcross = false;
    bool m_settingUp = false, m_complete = false, m_marginPending = false, m_fastStored = false;
    int m_paginations = 0;
    double m_marginTwips[4] = {0, 0, 0, 0};

    QTabWidget* m_tabs = nullptr;
    QRadioButton *m_fullSize = nullptr, *m_scale = nullptr, *m_nUpOpt = nullptr;
    QSpinBox *m_pagesWide = nullptr, *m_pagesHigh = nullptr, *m_copies = nullptr;
    QLabel *m_sheetsWide = nullptr, *m_sheetsHigh = nullptr, *m_paperW = nullptr, *m_paperH = nullptr,
           *m_paperPicture = nullptr, *m_unitLabel = nullptr, *m_progressLabel = nullptr;
    QRadioButton *m_portrait = nullptr, *m_landscape = nullptr, *m_all = nullptr, *m_range = nullptr,
                 *m_pagesOpt = nullptr;
    QComboBox *m_paper = nullptr, *m_printers = nullptr, *m_location = nullptr, *m_fastPrinter = nullptr;
    QLineEdit *m_pageBox = nullptr, *m_fastPages = nullptr, *m_linesPerPage = nullptr, *m_fastBottom = nullptr;
    QPlainTextEdit* m_titleBox = nullptr;
    QRadioButton* m_titleOpt[5] = {};
    QRadioButton* m_justify[3] = {};
    QRadioButton* m_numberOpt[3] = {};
    QCheckBox *m_repeatHeadings = nullptr, *m_repeatCaptions = nullptr, *m_gridLines = nullptr,
              *m_gridLineColours = nullptr, *m_textColours = nullptr, *m_backColours = nullptr,
              *m_shade = nullptr, *m_cellGraphics = nullptr, *m_pageOfN = nullptr, *m_aboveTop = nullptr,
              *m_belowBottom = nullptr, *m_showProgress = nullptr;
    QWidget* m_mergeFrame = nullptr;
    QRadioButton *m_mergeWithin = nullptr, *m_mergeAcross = nullptr, *m_windows = nullptr, *m_dos = nullptr;
    QDoubleSpinBox* m_margin[4] = {};
    QPushButton *m_print = nullptr, *m_cancel = nullptr, *m_preview = nullptr;
    QStatusBar* m_status = nullptr;
    QLabel* m_panel[3] = {};
    QProgressBar* m_progress = nullptr;
    QWidget* m_progressFrame = nullptr;
};

// Key filter of the number boxes: the key for the digits, backspace and any
// character of `extra`; 0 for every other key.
int NumericOnly(int keyAscii, const QString& extra = {});

// The report window's print: "Print Options" over the grid with the company
// name as title and the window's caption as sub-heading.
bool printReportGrid(QWidget* parent, const GridSource& grid, const QString& caption,
                     const QString& companyName, P001* dialog = nullptr);

} // namespace printing
