/*
 * Reads, checks, changes and writes the scheme file of a text bill, and generates the built-in
 * layout that stands in when there is none. A scheme is one byte string in three sections: token
 * records, design, settings. Loading first settles which source supplies the bytes, then tests
 * that the design has an item line, and only then takes the sections over into the members; saving
 * joins them again in the same form. The built-in layout can also be generated as earlier releases
 * had it, which is how a file the shop left unchanged is recognised and renewed. The last
 * functions serve editing of the design text.
 */
#include "printing/TextScheme.h"

#include "core/AppPaths.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/ui/Prompt.h"
#include "printing/BuiltInLayouts.h"
#include "printing/Cp1252.h"
#include "printing/GraphicScheme.h"
#include "printing/TextBillRenderer.h"
#include "printing/TextPalette.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace printing {
namespace {
// Each separator is a single cp1252 byte, and the text is split at every one found, so a record,
// design or setting must not contain the separators of its own level or above.
constexpr char kSection = char(0xA2);  // ¢
constexpr char kRecord = char(0xDC);   // Ü
constexpr char kField = char(0xA3);    // £
constexpr char kSetting = char(0x83);  // ƒ
constexpr char kShownBlank = char(0xBA);  // º
const QChar kShownBlankChar(0x00BA);
const char* const kFailedFormats = "Failed to get Print formats";

// A box's number in plain decimal form ("12abc" -> "12", "" -> "0").
QString boxNumber(const QString& text)
{
    const double v = Numbers::Val(text);
    if (v == double(qint64(v))) return QString::number(qint64(v));
    // Six decimals with the trailing zeros taken off: 2.5 becomes "2.500000" and then "2.5". Whole
    // numbers have returned above, so no bare decimal point is left from them.
    return QString::number(v, 'f', 6).remove(QRegularExpression("0+$"));
}
} // namespace

const QStringList& textFontNames()
{
    static const QStringList l = {"DRAFT", "SANS SERIEF", "ROMAN", "<DEFAULT>"};
    return l;
}

const QStringList& textFontSizes()
{
    static const QStringList l = {"8", "10", "12"};
    return l;
}

TextScheme::TextScheme()
{
    clearNodes();
}

void TextScheme::clearNodes()
{
    // Both vectors run parallel to the palette's nodes, and a node index is used on them
    // unchecked, so they must be sized together.
    records = QVector<QString>(textpalette::nodes().size());
    checked = QVector<bool>(textpalette::nodes().size(), false);
}

QString TextScheme::filePath() const
{
    // An empty path stands for a name that cannot be used; reading and saving both test for it
    // before they touch the disk.
    if (m_fileName.isEmpty()) return {};
    if (!isValidPrintFileName(m_fileName)) return {};
    return QDir(schemeFolder()).filePath(m_fileName);
}

// Picks the source in this order: the shop's file, else the built-in layout when restoring, else a
// file among the program's resources. A restore file then replaces whatever was found, and blank
// text from any of them gives way to the built-in layout. False means the user has been told and
// there is nothing to load.
bool TextScheme::readText(QByteArray* text, bool blnRestore, const QString& restoreFileName)
{
    QString err;
    const QString path = filePath();
    if (path.isEmpty()) {
        ui::warn(QStringLiteral("Invalid print scheme name: %1").arg(m_fileName));
        return false;
    }
    if (QFileInfo::exists(path)) {
        // A file that exists but cannot be read ends the load here. Falling through to the
        // built-in layout would write over the shop's own file.
        if (!readSchemeBytes(path, text, &err)) {
            ui::warn(err);
            return false;
        }
        // The built-in layout an earlier release wrote here, never changed
        // by the shop, is brought up to this release's once; a layout the
        // shop changed is its own.
        if (isEarlierBuiltInTextLayout(*text, m_fileName)) {
            *text = broughtUpTextLayout(*text, m_fileName);
            // A failed write only warns: the renewed text is already in memory and the bill can
            // still print with it.
            if (!writeSchemeBytes(path, *text, &err)) ui::warn(err);
        }
    } else if (blnRestore) {
        *text = FillTemplateStrValue(m_parentVchTypeID, m_fileName);
        if (!writeSchemeBytes(path, *text, &err)) ui::warn(err);
    } else {
        // The resource copy is used without being written to the scheme folder. If it cannot be
        // read the text is emptied, so that the blank test below supplies the built-in layout.
        const QString beside = AppPaths::resourceFile(m_fileName);
        if (QFileInfo(beside).isFile() && !readSchemeBytes(beside, text, &err)) text->clear();
    }
    // The restore file is loaded into memory only; the scheme's own file changes when the scheme
    // is saved.
    if (!restoreFileName.isEmpty() && QFileInfo(restoreFileName).isFile()) {
        if (!readSchemeBytes(restoreFileName, text, &err)) {
            ui::warn(err);
            return false;
        }
    }
    if (text->trimmed().isEmpty()) {
        *text = FillTemplateStrValue(m_parentVchTypeID, m_fileName);
        if (!text->isEmpty() && !writeSchemeBytes(path, *text, &err)) ui::warn(err);
    }
    return true;
}

bool TextScheme::loadPrintTemplate(const QString& printFileName, int parentVchTypeID,
                                   bool blnRestore, const QString& restoreFileName)
{
    m_companyDb = gLogin().gCompanyDb;
    m_parentVchTypeID = parentVchTypeID;
    // A name with ".txt" in it is taken as a complete file name; otherwise the company database
    // goes in front, so "DOS-PRINT-Sales" for database ABC becomes "ABC_DOS-PRINT-Sales.txt".
    m_fileName = printFileName.contains(QLatin1String(".txt"))
                     ? printFileName
                     : m_companyDb + '_' + printFileName + QStringLiteral(".txt");
    clearNodes();
    schemeFolder();

    QByteArray text;
    m_damaged = false;
    if (!readText(&text, blnRestore, restoreFileName)) return false;
    const QList<QByteArray> sections = text.split(kSection);
    // A layout without its design, or a design without an item line, would
    // print an empty bill: the file is damaged.
    static const BillPrintRecord noBill;
    // The section count is tested first because sections[1] would be out of range without it. The
    // renderer runs here with the settings from before this load, and with an empty bill, as only
    // the item line it finds in the design matters.
    if (sections.size() < 2
        || TextBillRenderer(sections[1], settings, noBill).itemLine().isEmpty()) {
        m_damaged = true;
        // The message must name the file whose text was judged, which is the restore file if one
        // was given and exists.
        const QString file = !restoreFileName.isEmpty() && QFileInfo(restoreFileName).isFile()
                                 ? restoreFileName : filePath();
        ui::error(QStringLiteral("%1: the print layout file \"%2\" of the print scheme \"%3\" "
                                 "is damaged. Nothing was printed.")
                      .arg(QString::fromLatin1(kFailedFormats), QDir::toNativeSeparators(file),
                           printFileName));
        return false;
    }
    clearNodes();
    for (const QByteArray& rec : sections[0].split(kRecord)) {
        // A record is key, font, size and tick: "PageNo££0£1" has an empty font, size 0 and the
        // tick set. Empty places in the file split into one field and are skipped.
        const QList<QByteArray> fields = rec.split(kField);
        if (fields.size() < 2) continue;
        const QString key = cp1252::decode(fields[0]).trimmed();
        if (key.isEmpty()) continue;
        // Records are placed by key, not by their position in the file, so files written with
        // another number of places still load. A key the palette lacks is dropped and will be
        // missing after the next save.
        const int node = textpalette::indexOf(key);
        if (node < 0) continue;
        records[node] = cp1252::decode(rec);
        checked[node] = fields.size() >= 4 && Numbers::Val(cp1252::decode(fields[3])) != 0;
    }
    design = sections[1];
    // A file without its settings leaves the boxes as they were.
    if (sections.size() >= 3) applySettings(sections[2], false);
    return true;
}

// With fontEvenEmpty an empty FontName clears the box, as a return to the default needs; a normal
// load passes false and keeps the font already chosen. Names that are not known are ignored.
void TextScheme::applySettings(const QByteArray& section, bool fontEvenEmpty)
{
    for (const QByteArray& entry : section.split(kSetting)) {
        // Only the first "=" divides name and value, so a value such as a printer name may contain
        // further ones.
        const qsizetype eq = entry.indexOf('=');
        if (eq < 0) continue;
        const QByteArray name = entry.left(eq);
        const QString value = cp1252::decode(entry.mid(eq + 1));
        TextSchemeSettings& s = settings;
        if (name == "CharWidth") s.charWidth = value;
        else if (name == "Condensed") { if (value == QLatin1String("1")) s.condensed = true; }
        else if (name == "Left") s.left = value;
        else if (name == "ItemLines") s.itemLines = value;
        else if (name == "ForwardFeed") s.forwardFeed = value;
        else if (name == "ReverseFeed") s.reverseFeed = value;
        else if (name == "Printer") s.printer = value;
        else if (name == "FontName") { if (fontEvenEmpty || !value.isEmpty()) s.fontName = value; }
        else if (name == "FontSize") s.fontSize = value;
        else if (name == "FooterLines") s.footerLines = value;
        else if (name == "FormLength") s.formLength = value;
    }
}

// The measures go through boxNumber, so that an empty or half-typed box is stored as a plain
// number; printer, font, size and footer lines are stored as they were entered.
QByteArray TextScheme::settingsBytes() const
{
    const TextSchemeSettings& s = settings;
    const QStringList entries = {
        "CharWidth=" + boxNumber(s.charWidth),
        QStringLiteral("Condensed=") + (s.condensed ? "1" : "0"),
        "Left=" + boxNumber(s.left),
        "ItemLines=" + boxNumber(s.itemLines),
        "ForwardFeed=" + boxNumber(s.forwardFeed),
        "ReverseFeed=" + boxNumber(s.reverseFeed),
        "Printer=" + s.printer,
        "FontName=" + s.fontName,
        "FontSize=" + s.fontSize,
        "FooterLines=" + s.footerLines,
        "FormLength=" + boxNumber(s.formLength),
    };
    QByteArray out;
    for (int i = 0; i < entries.size(); ++i) {
        if (i) out += kSetting;
        out += cp1252::encode(entries[i]);
    }
    return out;
}

QByteArray TextScheme::schemeBytes() const
{
    QByteArray out;
    // Empty records are written too, each with its end mark, so the file has one place for each
    // palette node in palette order.
    for (const QString& r : records) out += cp1252::encode(r) + kRecord;
    out += kSection;
    // Works on a copy, so the design in memory keeps the visible blanks of the designer while the
    // file gets ordinary ones. Any other º in the design becomes a blank as well.
    QByteArray d = design;
    d.replace(kShownBlank, ' ');
    out += d;
    out += kSection;
    out += settingsBytes();
    return out;
}

// An empty path means the scheme's own file. A name that gives no path is reported like a failed
// write, and the caller gets false in both cases.
bool TextScheme::SaveTemplateFile(const QString& path)
{
    const QString target = path.isEmpty() ? filePath() : path;
    QString err;
    if (target.isEmpty()) err = QStringLiteral("Invalid print scheme name: %1").arg(m_fileName);
    else if (writeSchemeBytes(target, schemeBytes(), &err)) return true;
    ui::warn(err);
    return false;
}

// Replaces the design and the settings in memory only: the token records and ticks stay as they
// are, and the file is untouched until the scheme is saved.
bool TextScheme::restoreDefault()
{
    const QList<QByteArray> sections = FillTemplateStrValue(m_parentVchTypeID, m_fileName).split(kSection);
    if (sections.size() < 3) {
        ui::error(QString::fromLatin1(kFailedFormats));
        return false;
    }
    design = sections[1];
    applySettings(sections[2], true);
    m_damaged = false;
    return true;
}

// Rewrites a node's whole record, so font, size and tick must be passed together. "Qty" in ROMAN,
// size 10, ticked is stored as "Qty£ROMAN£10£1". An index outside the palette changes nothing.
void TextScheme::SaveInTreTag(int node, const QString& fontName, double fontSize, bool ticked)
{
    const auto& nodes = textpalette::nodes();
    if (node < 0 || node >= nodes.size()) return;
    auto recordFor = [&](const QString& key) {
        return key + QChar(0xA3) + fontName + QChar(0xA3) + QString::number(fontSize)
               + QChar(0xA3) + (ticked ? "1" : "0");
    };
    records[node] = recordFor(nodes[node].key);
    checked[node] = ticked;
    const int group = textpalette::indexOf(QStringLiteral("ItemDetails"));
    // The group's record follows the item token changed last, as the item line is one unit.
    // Changing the group leaves its tokens' records alone.
    if (node == group || textpalette::isItemDetails(node)) {
        records[group] = recordFor(QStringLiteral("ItemDetails"));
        checked[group] = ticked;
    }
}

namespace {

// What the built-in layout held in each release that wrote it into a shop's
// scheme file: the footer as separate figures or as one block, the title of
// every kind a tax invoice or the kind's own, and the page number and (on a
// return) the original invoice.
struct TextLayoutEdition {
    // Has an effect only while footerBlock is false, since the block replaces all the separate
    // figures.
    bool cessLine = true;      // separate figures: a cess line among them
    bool footerBlock = true;   // the footer as one block (TaxSplit)
    bool titledByKind = true;
    bool pagedAndReferred = true;
};
// The defaults describe the current layout. A new flag therefore needs an explicit false in each
// earlier row; left out there, it would default to true and those releases' files would no longer
// be recognised.
constexpr TextLayoutEdition kCurrentEdition{};
// Earlier editions, oldest first.
constexpr TextLayoutEdition kEarlierEditions[] = {
    {false, false, false, false},
    {true, false, false, false},
    {true, true, false, false},
    {true, true, true, false},
};

// Files of earlier releases are recognised by comparing them with what this generates, so any
// change to the records or to the wording or spacing of the design must hang on an edition flag.
// An unconditional change would make unaltered shop files look edited.
QByteArray builtInTextLayout(const QString& templateName, const TextLayoutEdition& edition)
{
    // The kind is the print name's last part ("DOS-PRINT-Sales Return"), in
    // a scheme file's name too ("Company_DOS-PRINT-Sales Return.txt").
    QString kind = templateName;
    if (kind.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) kind.chop(4);
    // Without a hyphen lastIndexOf gives -1, the cut starts at 0 and the whole name counts as the
    // kind.
    kind = kind.mid(kind.lastIndexOf(QLatin1Char('-')) + 1);
    const DocumentHeading heading = edition.titledByKind ? documentHeading(kind) : documentHeading(QString());
    const QString k = kind.trimmed().toUpper();
    const bool isReturn = k == QLatin1String("SALES RETURN") || k == QLatin1String("PURCHASE RETURN");
    // Palette records of the built-in layout: 93 records.
    QStringList recs = {"", "PageHeader££0£1", "", "ReportFooter£SANS SERIEF£10£0",
                        "GSTIN££0£1", "", "InvoiceHeader££0£1", "CashBill££0£1",
                        "PageNo££0£1", "PartyName££0£1", "PartyAddress££0£1",
                        "PlaceOfSale££0£1", "PartyGSTIN££0£1", "InvDate££0£1",
                        "InvNo££0£1", "InvTime££0£1"};
    // The blanks fill the list up to 16 + 40 + 7 + 30 = 93 places. Loading goes by key, so they
    // carry no meaning of their own.
    for (int i = 0; i < 40; ++i) recs << QString();
    recs << "BillAmount££0£1" << "Discount££0£1" << "IDAmt££0£1" << "OtherExpense££0£1" << ""
         << "" << "TaxAmount££0£1";
    for (int i = 0; i < 30; ++i) recs << QString();

    // A GST tax invoice at 12 characters an inch (96 to the line of 8"); the
    // item table condensed (160 to the line), wide enough for a wholesaler's
    // figures and a name of 43 characters.
    const QString name = gLogin().gCompanyName;
    const QString address = gLogin().gCompanyAddress;
    // These helpers pad but do not cut: a text longer than its width keeps its full length and
    // pushes what follows to the right.
    auto L = [](const QString& t, int w) { return t + QString(qMax(0, w - int(t.size())), ' '); };
    auto R = [](const QString& t, int w) { return QString(qMax(0, w - int(t.size())), ' ') + t; };
    auto centred = [](const QString& t, int w) {
        return QString(qMax(0, (w - int(t.size())) / 2), ' ') + t;
    };
    struct Col { const char* token; const char* heading; int width; bool right; };
    // The widths add up to 155, which fits the 160 condensed characters of a line. Heading and
    // item line are both built from this table, so a width changed here moves the two together.
    const Col cols[] = {{"SN", "SN", 3, false},        {"ItemName", "Product", 44, false},
                        {"HSNCode", "HSN", 9, false},   {"Batch", "Batch", 11, false},
                        {"Expiry", "Exp.", 6, false},   {"Qty", "Qty", 10, true},
                        {"FQty", "Free", 11, true},      {"MRP", "MRP", 10, true},
                        {"Rate", "Rate", 10, true},     {"IDAmt", "Disc", 10, true},
                        {"Taxable", "Taxable", 12, true}, {"TPer", "GST%", 6, true},
                        {"Total", "Total", 13, true}};
    QString headings, itemLine;
    int tableWidth = 0;
    for (const Col& c : cols) {
        const QString token = QLatin1String(c.token), heading = QLatin1String(c.heading);
        headings += c.right ? R(heading, c.width) : L(heading, c.width);
        // The token and its blanks make the column as wide as the heading's.
        itemLine += (c.right ? R(token, c.width) : L(token, c.width)) + '>';
        tableWidth += c.width;
    }
    const QString rule(96, '_');
    const QString tableRule(tableWidth, '_');
    // In double width a name of n characters fills 2n columns, so centring it in 96 takes (96 -
    // 2n) / 2 = 48 - n blanks: 28 blanks for a name of 20, whose 40 columns leave 28 on the right.
    // The title below is placed by the same sum.
    QStringList lines;
    // Double width: half as many characters to the line; a name longer than
    // that prints in the line's own width, never cut.
    if (name.size() <= 48)
        lines << "</SML>" + QString(qMax(0, 48 - int(name.size())), ' ') + "<BIG>" + name + "</BIG>";
    else
        lines << "</SML><B>" + centred(name, 96) + "</B>";
    // Address lines are told apart by the carriage return alone; the line feeds are removed first
    // so that none ends up inside a design line.
    QString addr = address;
    addr.remove('\n');
    for (const QString& a : addr.split('\r', Qt::SkipEmptyParts)) lines << centred(a.trimmed(), 96);
    // This exact wording marks the end of the company's name and address when a file is compared
    // or renewed (companyBlockEnd), so it has to change in both places or not at all.
    lines << centred("GSTIN : <GSTIN>", 96);
    // The title in double width, in the middle of the line.
    lines << QString(qMax(0, 48 - int(heading.title.size())), ' ') + "<B>" + heading.title + "</B>";
    // Both captions are padded to the longer one, which puts the two colons under each other.
    const int captionWidth = int(qMax(heading.numberCaption.size(), heading.partyCaption.size()));
    if (edition.pagedAndReferred)
        // The sheet's number ("Page 1 of 2") at the line's end.
        lines << L(heading.numberCaption, captionWidth) + " : <STRONG><InvNo></STRONG>" + QString(12, ' ')
                     + "<CashBill>" + QString(12, ' ') + "Date : <InvDate>" + QString(6, ' ') + "<PageNo>";
    else
        lines << L(heading.numberCaption, captionWidth) + " : <STRONG><InvNo></STRONG>" + QString(20, ' ')
                     + "<CashBill>" + QString(20, ' ') + "Date : <InvDate>";
    lines << L(heading.partyCaption, captionWidth) + " : <STRONG><PartyName></STRONG>";
    lines << "<PartyAddress>";
    lines << "GSTIN : <PartyGSTIN>" + QString(16, ' ') + "Place of Supply : <PlaceOfSale>";
    // A return names the invoice it goes against (number and date).
    if (edition.pagedAndReferred && isReturn) lines << "<OrderDetails>";
    lines << rule;
    // Condensed print is opened here and stays on through the item lines; the "</SML>" before
    // "Total Qty" closes it in either form of the footer.
    lines << "<SML>" + headings;
    lines << tableRule;
    lines << itemLine;
    lines << tableRule;
    // The current edition takes the block. The separate figures below are still generated because
    // the two oldest editions are recognised by them.
    if (edition.footerBlock) {
        lines << "</SML>Total Qty : <TQty> + <TFQty> Free";
        // The tax per rate beside every figure from the lines' value to the
        // Bill Amount and the amount payable, condensed.
        lines << "<SML><TaxSplit></SML>";
    } else {
        lines << "</SML>Total Qty : <TQty> + <TFQty> Free" + QString(20, ' ') + "Gross : <GrossAmount>";
        lines << "<TaxSplit>" + QString(40, ' ') + "Taxable Value : <TaxableAmount>";
        lines << QString(51, ' ') + "CGST : <CGTTA>";
        lines << QString(51, ' ') + "SGST : <SGTTA>";
        lines << QString(51, ' ') + "IGST : <IGTTA>";
        if (edition.cessLine) lines << QString(51, ' ') + "Cess : <CessOnTax>";
        lines << QString(47, ' ') + "Discount : <Discount>";
        lines << QString(46, ' ') + "Round Off : <RoundOff>";
        lines << QString(30, ' ') + "<B>Bill Amount : <BillAmount></B>";
    }
    lines << "<SML>In words : <Inwords></SML>";
    lines << QString(96, '=');
    lines << "Certified that the particulars given above are true and correct.   E & OE";
    // "For <company>" ends at the line's end however long the name.
    lines << QString(qBound(0, 92 - int(name.size()), 50), ' ') + "For " + name;
    lines << "";
    lines << QString(50, ' ') + "Authorised Signatory";
    lines << "";
    QByteArray out;
    for (const QString& r : recs) out += cp1252::encode(r) + kRecord;
    out += kSection;
    // Lines end in CR and LF. Later splits are made at the LF, so each line keeps its CR and
    // joining with LF gives the same bytes back.
    for (const QString& l : lines) out += cp1252::encode(l) + "\r\n";
    out += kSection;
    const char* const settings[] = {"CharWidth=96", "Condensed=0", "Left=0", "ItemLines=25",
                                    "ForwardFeed=0", "ReverseFeed=0", "Printer=",
                                    "FontName=DRAFT", "FontSize=10", "FooterLines=0",
                                    "FormLength=66"};
    for (int i = 0; i < int(std::size(settings)); ++i) {
        if (i) out += kSetting;
        out += settings[i];
    }
    return out;
}

} // namespace

// The first parameter has no influence: the document kind comes from the template name alone, and
// the company's name and address from the current login.
QByteArray FillTemplateStrValue(int, const QString& templateName)
{
    return builtInTextLayout(templateName, kCurrentEdition);
}

namespace {

// A scheme file's text in its three parts: the records, the lines of the
// design and the settings.
struct SchemeParts {
    QByteArray records;
    QList<QByteArray> lines;
    QByteArray settings;
    // Tells a file without a settings section from one whose section is empty; renewing a layout
    // treats the two differently.
    bool hasSettings = false;
};

SchemeParts schemeParts(const QByteArray& text)
{
    const QList<QByteArray> sections = text.split(kSection);
    SchemeParts out;
    // value() gives an empty array for a section that does not exist, so damaged or blank text can
    // be taken apart without a size check.
    out.records = sections.value(0);
    out.lines = sections.value(1).split('\n');
    out.hasSettings = sections.size() >= 3;
    out.settings = sections.value(2);
    return out;
}

// The records that hold something, in order.
QList<QByteArray> filledRecords(const QByteArray& records)
{
    // Empty places are left out so that two files with the same records but another number of gaps
    // compare as equal. The order still counts.
    QList<QByteArray> out;
    for (const QByteArray& r : records.split(kRecord))
        if (!r.trimmed().isEmpty()) out << r.trimmed();
    return out;
}

// The design's lines before the seller's GSTIN are the company's name and
// address; a line "For <company>" names it again above the signature.
qsizetype companyBlockEnd(const QList<QByteArray>& lines)
{
    // Trimming removes the centring blanks and the CR before the comparison. The result is the
    // index of the marker line itself, with -1 when the shop has removed or reworded it.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed() == "GSTIN : <GSTIN>") return i;
    return -1;
}

bool isForLine(const QByteArray& line) { return line.trimmed().startsWith("For "); }

// The design's lines without what the company's name and address make.
QList<QByteArray> designWithoutCompany(const QList<QByteArray>& lines)
{
    // Drops the lines above the GSTIN and reduces each "For <company>" line to "For", so a file
    // written under an old company name or address still matches the layout generated for today's
    // login.
    const qsizetype from = companyBlockEnd(lines);
    if (from < 0) return lines;
    QList<QByteArray> out;
    for (qsizetype i = from; i < lines.size(); ++i) out << (isForLine(lines[i]) ? QByteArray("For") : lines[i]);
    return out;
}

} // namespace

// True when records and design equal those of one earlier edition. The settings are left out of
// the comparison, so a shop that only changed its margins or line counts still has its layout
// renewed.
bool isEarlierBuiltInTextLayout(const QByteArray& schemeText, const QString& templateName)
{
    const SchemeParts file = schemeParts(schemeText);
    if (companyBlockEnd(file.lines) < 0) return false;
    const QList<QByteArray> records = filledRecords(file.records);
    const QList<QByteArray> design = designWithoutCompany(file.lines);
    for (const TextLayoutEdition& e : kEarlierEditions) {
        const SchemeParts built = schemeParts(builtInTextLayout(templateName, e));
        if (records == filledRecords(built.records) && design == designWithoutCompany(built.lines)) return true;
    }
    // The current edition is not tried, and it differs from each earlier one at least by the page
    // number. A file once renewed therefore ends here and is not rewritten at every load.
    return false;
}

// Combines the file and the current layout: the company lines, the "For" line and the settings
// come from the file; the records and the remaining design come from the current layout. This
// keeps the name and address as they stood in the shop's file.
QByteArray broughtUpTextLayout(const QByteArray& schemeText, const QString& templateName)
{
    const QByteArray current = builtInTextLayout(templateName, kCurrentEdition);
    const SchemeParts file = schemeParts(schemeText);
    const SchemeParts now = schemeParts(current);
    const qsizetype fileBlock = companyBlockEnd(file.lines), nowBlock = companyBlockEnd(now.lines);
    // Without the marker line in both texts there is no boundary to join them at, so the current
    // layout is returned whole.
    if (fileBlock < 0 || nowBlock < 0) return current;
    QByteArray forLine;
    for (const QByteArray& l : file.lines)
        if (isForLine(l)) forLine = l;
    QList<QByteArray> lines = file.lines.mid(0, fileBlock);
    for (qsizetype i = nowBlock; i < now.lines.size(); ++i)
        lines << (isForLine(now.lines[i]) && !forLine.isEmpty() ? forLine : now.lines[i]);
    QByteArray out = now.records;
    out += kSection;
    out += lines.join('\n');
    out += kSection;
    // Taken over even when the section is empty; the built-in settings come in only if the file
    // has none.
    out += file.hasSettings ? file.settings : now.settings;
    return out;
}

// Overwrites blanks at the caret instead of pushing the line along, to keep the columns in place.
// With "AB", six blanks and "CD", inserting "Qty>" at 2 uses up four blanks: two remain, "CD" does
// not move, and the caret goes to 6. With fewer blanks than the token is long, the rest of the
// line shifts by the difference.
QString insertToken(const QString& design, int* caret, const QString& tokenText)
{
    // A caret outside the text is brought to the nearest end; a null pointer inserts at the start
    // and no new position is reported.
    const int p = qBound(0, caret ? *caret : 0, int(design.size()));
    const QString tail = design.mid(p);
    int blanks = 0;
    const int most = qMin(tokenText.size(), tail.size());
    while (blanks < most && tail[blanks] == QLatin1Char(' ')) ++blanks;
    if (caret) *caret = p + int(tokenText.size());
    return design.left(p) + tokenText + tail.mid(blanks);
}

// One character replaces one character, so caret positions and column widths are the same in both
// forms.
QString showSpaces(const QString& text)
{
    QString t = text;
    return t.replace(QLatin1Char(' '), kShownBlankChar);
}

// Turns back every º, including one that was in the text before showSpaces, so that character
// cannot survive the round trip.
QString hideSpaces(const QString& text)
{
    QString t = text;
    return t.replace(kShownBlankChar, QLatin1Char(' '));
}

} // namespace printing
