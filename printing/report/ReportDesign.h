#pragma once
// A banded report design: the page, the sections in print order and the
// controls in each section. Designs are JSON files bundled as resources
// (":/reports/<name>.json"); lengths are twips.

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

namespace printing::report {

// A continued header prints at the top of every page after the first on
// which its group (at its level) goes on: the document's number and the line
// captions again, where the group header printed them once.
enum class SectionKind { ReportHeader, PageHeader, GroupHeader, ContinuedHeader, Detail, GroupFooter, PageFooter, ReportFooter };
enum class ControlKind { Label, Text, Function, Line, Image, Box };
enum class Aggregate { None, Sum, Avg, Count, Min, Max };

struct ReportControl {
    QString name;
    ControlKind kind = ControlKind::Label;
    QRectF rect;                  // twips, relative to the section's top-left corner
    QString caption;              // labels: the text ("Page %p of %P", " %T %D" and "%{lblHeading}",
                                  // another label's caption, are expanded)
    QString field;                // text and function boxes
    int level = -1;               // data level of the field; -1: the section's own level (text) or the deepest (function)
    Aggregate aggregate = Aggregate::None;
    QString format;               // display format text; empty: general
    int align = 0;                // 0 left, 1 right, 2 centre
    QString fontName = "Arial";
    double fontSize = 8;
    bool bold = false, italic = false, underline = false;
    bool canGrow = false;         // wraps and grows; the controls below it in its section move down
    bool visible = true;
    double lineWidth = 10;        // lines and boxes, twips
    QString picturePath;          // images
    // Prints bold on the rows whose field boldIfField holds boldIfValue.
    QString boldIfField, boldIfValue;

    QFont font() const;           // pixel size in twips (1 point = 20 twips)
};

struct ReportSection {
    QString name;
    SectionKind kind = SectionKind::Detail;
    int level = 0;                // group headers/footers: the data level they repeat on; detail: the deepest
    double height = 0;            // twips
    bool visible = true;
    QList<ReportControl> controls;
};

struct ReportDesign {
    QString name;
    QString caption;              // the preview window's title
    bool maximized = false;
    bool landscape = false;
    double width = 11000;         // printable width of the design, twips
    double leftMargin = 100, rightMargin = 100, topMargin = 100, bottomMargin = 100;
    QString dataMember;           // "dePurchase.cmdOrders"; empty: a flat result of the opener
    QString closeFocus;           // the selector whose tree takes the focus on close
    bool unloadOnError = false;
    QString loadHandler;          // "landscape" or the special set-up of a document design; empty: common
    QStringList exportFormats;    // file types the export offers ("Excel [*.xlsx]" …)
    QList<ReportSection> sections;

    int depth() const;            // the data levels the design reads (1 for a flat report)
    // Section number counts from 1 in design order; nullptr when absent.
    ReportSection* section(int number);
    const ReportSection* section(int number) const;
    // The control of that name (case-insensitive) in one section, or in any when section is 0.
    ReportControl* control(const QString& name, int section = 0);
    const ReportControl* control(const QString& name, int section = 0) const;
};

// Reads a design from JSON text; nullopt with *error when it cannot be read.
std::optional<ReportDesign> parseDesign(const QByteArray& json, QString* error = nullptr);
// The bundled design of that name (resource ":/reports/<name>.json").
std::optional<ReportDesign> loadDesign(const QString& name, QString* error = nullptr);
// Names of every bundled design.
QStringList designNames();

} // namespace printing::report
