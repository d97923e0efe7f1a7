/*
 * Reads cell values, formats and merged ranges out of an .xlsx workbook, which is a zip archive of
 * XML parts. open() comes first: it finds the workbook part, lists the sheets and loads the shared
 * strings and cell styles. selectSheet() then parses one sheet into tables keyed by row and
 * column, replacing the sheet selected before. The value, text, date and format lookups answer
 * from those tables without touching the file again. Rows and columns count from 1, sheet indexes
 * from 0.
 */
#include "core/ui/XlsxReader.h"

#include <QRegularExpression>

#include <QFileInfo>
#include <QXmlStreamReader>
#include <zip.h>

namespace xlsx {

namespace {

// A workbook part larger than this is refused rather than unpacked.
constexpr zip_uint64_t kMaxPartSize = 256u * 1024 * 1024;

// Resolves a relationship target against the folder of the part that names it.
QString resolve(const QString& baseFolder, const QString& target)
{
    // A leading '/' counts from the package root, so the base folder is left out. Otherwise, with
    // base "xl", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and
    // "../docProps/app.xml" gives "docProps/app.xml". A ".." above the root is ignored.
    if (target.startsWith('/')) return target.mid(1);
    QStringList parts = baseFolder.isEmpty() ? QStringList() : baseFolder.split('/');
    for (const QString& p : target.split('/')) {
        if (p == "..") {
            if (!parts.isEmpty()) parts.removeLast();
        } else if (p != "." && !p.isEmpty()) {
            parts << p;
        }
    }
    return parts.join('/');
}

QString folderOf(const QString& part)
{
    const int i = part.lastIndexOf('/');
    return i < 0 ? QString() : part.left(i);
}

// A workbook's text with its "_xHHHH_" escapes read back into the characters
// they stand for ("_x005F_" is the underscore of a literal "_xHHHH_").
QString unescapeText(const QString& t)
{
    if (!t.contains(QLatin1String("_x"))) return t;
    static const QRegularExpression escaped(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    // Matches do not overlap, so a protected escape is read back once: in "_x005F_x0041_" the
    // first seven characters become "_" and the rest stays, giving "_x0041_" rather than "A".
    for (auto it = escaped.globalMatch(t); it.hasNext();) {
        const auto m = it.next();
        out += t.mid(from, m.capturedStart() - from);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    return out + t.mid(from);
}

// The text of an element with rich-text runs (<t> inside <r>), phonetic runs left out.
QString readRichText(QXmlStreamReader& x)
{
    // The reader must stand on the opening tag (<si> or <is>). Reading stops at the end tag of the
    // same name, which leaves the caller's loop just behind the element.
    const QString end = x.name().toString();
    QString out;
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"rPh") ++phonetic;
            else if (x.name() == u"t" && phonetic == 0) out += unescapeText(x.readElementText());
        } else if (x.isEndElement()) {
            if (x.name() == u"rPh") --phonetic;
            else if (x.name() == end) break;
        }
    }
    return out;
}

} // namespace

bool Reader::parseReference(const QString& ref, int* row, int* col)
{
    // Column letters are read as a number in base 26 with A as 1: "AB12" gives 1 * 26 + 2 = 28 for
    // the column and 12 for the row, and "$B$3" is column 2, row 3. Anything after the row digits
    // fails the parse, and then *row and *col keep their old values.
    int c = 0, i = 0;
    const QString r = ref.trimmed().toUpper().remove('$');
    while (i < r.size() && r.at(i) >= 'A' && r.at(i) <= 'Z') c = c * 26 + (r.at(i++).unicode() - 'A' + 1);
    bool ok = false;
    const int rr = r.mid(i).toInt(&ok);
    if (c == 0 || !ok || rr < 1) return false;
    if (row) *row = rr;
    if (col) *col = c;
    return true;
}

QDate Reader::dateFromSerial(double serial)
{
    // Day 0 is 30-Dec-1899 for every day after the spreadsheet's false 29-Feb-1900.
    const qint64 days = qint64(serial);
    if (days < 1) return {};
    // Serials before the false leap day count from one day later: 1 is 1-Jan-1900 and 59 is
    // 28-Feb-1900, while 61 on the other base is 1-Mar-1900.
    if (days < 60) return QDate(1899, 12, 31).addDays(days);
    return QDate(1899, 12, 30).addDays(days);
}

// Unpacks one part into *data, opening and closing the archive each time. m_error is set when the
// archive cannot be opened or the part is too large, but not when the part is absent or comes out
// short. Callers that need the part therefore add their own message if m_error is still empty.
bool Reader::readEntry(const QString& name, QByteArray* data)
{
    int err = 0;
    zip_t* z = zip_open(m_path.toUtf8().constData(), ZIP_RDONLY, &err);
    if (!z) {
        m_error = "Cannot open the workbook " + m_path;
        return false;
    }
    bool ok = false;
    zip_stat_t st;
    zip_stat_init(&st);
    const bool found = zip_stat(z, name.toUtf8().constData(), ZIP_FL_NOCASE, &st) == 0
                       && (st.valid & ZIP_STAT_SIZE);
    if (found && st.size > kMaxPartSize) {
        m_error = "The workbook part " + name + " is too large to read.";
    } else if (found) {
        if (zip_file_t* f = zip_fopen(z, name.toUtf8().constData(), ZIP_FL_NOCASE)) {
            data->resize(qsizetype(st.size));
            const zip_int64_t n = st.size ? zip_fread(f, data->data(), st.size) : 0;
            // A part that yields fewer bytes than its entry states counts as unread.
            ok = n == zip_int64_t(st.size);
            zip_fclose(f);
        }
    }
    zip_close(z);
    return ok;
}

bool Reader::open(const QString& path)
{
    m_path = path;
    m_error.clear();
    m_sheetNames.clear();
    m_sheetPaths.clear();
    m_shared.clear();
    m_cells.clear();
    m_merged.clear();
    m_dateCells.clear();
    m_dateStyles.clear();
    m_date1904 = false;
    m_rows = m_cols = 0;
    if (!QFileInfo::exists(path)) {
        m_error = "File not found: " + path;
        return false;
    }

    // The workbook part, as the package's relationships name it.
    QString workbook = "xl/workbook.xml";
    QByteArray data;
    if (readEntry("_rels/.rels", &data)) {
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"Relationship"
                && x.attributes().value("Type").endsWith(u"/officeDocument"))
                workbook = resolve(QString(), x.attributes().value("Target").toString());
        }
    }
    if (!readEntry(workbook, &data)) {
        if (m_error.isEmpty()) m_error = "Not a workbook: " + path;
        return false;
    }
    // Runs parallel to m_sheetNames: entry i of both, and later of m_sheetPaths, belongs to the
    // same sheet.
    QStringList ids;
    {
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"sheet") {
                m_sheetNames << x.attributes().value("name").toString();
                QString id;
                // name() leaves out the namespace prefix, so this finds "r:id" whatever the prefix
                // is, and does not confuse it with "sheetId".
                for (const auto& a : x.attributes())
                    if (a.name() == u"id") id = a.value().toString();
                ids << id;
            } else if (x.isStartElement() && x.name() == u"workbookPr") {
                const auto v = x.attributes().value("date1904");
                m_date1904 = v == u"1" || v == u"true";
            }
        }
        if (x.hasError()) {
            m_error = "The workbook cannot be read: " + x.errorString();
            return false;
        }
    }
    QHash<QString, QString> targets;
    const QString wbFolder = folderOf(workbook);
    // The relationships of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels".
    const QString rels = (wbFolder.isEmpty() ? QString() : wbFolder + "/") + "_rels/"
                         + workbook.mid(workbook.lastIndexOf('/') + 1) + ".rels";
    QString sharedPart = resolve(wbFolder, "sharedStrings.xml");
    QString stylesPart = resolve(wbFolder, "styles.xml");
    if (readEntry(rels, &data)) {
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"Relationship") {
                const QString target = resolve(wbFolder, x.attributes().value("Target").toString());
                targets.insert(x.attributes().value("Id").toString(), target);
                if (x.attributes().value("Type").endsWith(u"/sharedStrings")) sharedPart = target;
                if (x.attributes().value("Type").endsWith(u"/styles")) stylesPart = target;
            }
        }
    }
    // A sheet whose id has no relationship falls back to the customary name by position,
    // "worksheets/sheet1.xml" for the first, so that the paths stay in step with the names.
    for (int i = 0; i < ids.size(); ++i)
        m_sheetPaths << targets.value(ids.at(i), resolve(wbFolder, QString("worksheets/sheet%1.xml").arg(i + 1)));

    if (readEntry(sharedPart, &data)) {
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            // Cells refer to these texts by position, so an empty <si> must add its empty entry
            // too.
            if (x.isStartElement() && x.name() == u"si") m_shared << readRichText(x);
        }
    }
    readStyles(stylesPart);
    // Relationships, shared strings and styles are optional here, so a message left while reading
    // them does not outlive a successful open.
    m_error.clear();
    return true;
}

bool Reader::isDateFormat(int numFmtId, const QString& formatCode)
{
    if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 27 && numFmtId <= 36)
        || (numFmtId >= 45 && numFmtId <= 47) || (numFmtId >= 50 && numFmtId <= 58))
        return true;
    // Ids below 164 are the file format's built-in ones and are decided by number alone; from 164
    // on the format code is examined.
    if (numFmtId < 164) return false;
    // A custom format: day, month or year letters outside quoted text, escapes
    // and bracketed parts ([Red], [$-409]); "m" alone counts only without
    // hours or seconds (where it means minutes).
    bool day = false, month = false, timeParts = false, quoted = false;
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const QChar c = formatCode.at(i).toLower();
        if (quoted) {
            if (c == '"') quoted = false;
            continue;
        }
        if (c == '"') quoted = true;
        else if (c == '\\' || c == '_' || c == '*') ++i;
        else if (c == '[') {
            const qsizetype e = formatCode.indexOf(']', i);
            if (e < 0) break;
            const QString inside = formatCode.mid(i + 1, e - i - 1).toLower();
            if (inside == u"h" || inside == u"hh" || inside == u"m" || inside == u"mm" || inside == u"s"
                || inside == u"ss")
                timeParts = true;
            i = e;
        } else if (c == ';') break;   // the first section decides
        else if (c == 'd' || c == 'y') day = true;
        else if (c == 'm') month = true;
        else if (c == 'h' || c == 's') timeParts = true;
    }
    // "dd/mm/yyyy" and "mmm" are dates; "mm:ss" and "[h]:mm" are not, because their "m" stands
    // beside seconds or hours.
    return day || (month && !timeParts);
}

void Reader::readStyles(const QString& part)
{
    QByteArray data;
    if (!readEntry(part, &data)) return;
    QHash<int, QString> custom;
    QXmlStreamReader x(data);
    // A cell's style number is a position in <cellXfs>. <xf> elements also occur in
    // <cellStyleXfs>, and counting those would shift every position. m_dateStyles, m_styleFormats
    // and m_styleAligns each get one entry per counted <xf>, so the same number serves for all
    // three.
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"numFmt")
                custom.insert(x.attributes().value("numFmtId").toInt(),
                              x.attributes().value("formatCode").toString());
            else if (x.name() == u"cellXfs")
                inCellXfs = true;
            else if (x.name() == u"xf" && inCellXfs) {
                const int id = x.attributes().value("numFmtId").toInt();
                // The custom formats are complete by now, as <numFmts> comes before <cellXfs> in
                // the styles part.
                m_dateStyles << isDateFormat(id, custom.value(id));
                static const QHash<int, QString> builtIn = {{0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"},
                                                            {4, "#,##0.00"}, {9, "0%"}, {10, "0.00%"},
                                                            {39, "#,##0.00_);(#,##0.00)"},
                                                            {40, "#,##0.00_);[Red](#,##0.00)"}};
                // A format the workbook defines itself goes before the built-in table; an id found
                // in neither gives an empty text.
                m_styleFormats << (custom.contains(id) ? custom.value(id) : builtIn.value(id));
                // Holds the place until an <alignment> inside this <xf> fills it in; without it
                // the next alignment would land on an earlier style.
                m_styleAligns << QString();
            } else if (x.name() == u"alignment" && inCellXfs && !m_styleAligns.isEmpty()) {
                QString h = x.attributes().value("horizontal").toString();
                m_styleAligns.last() = h == u"general" ? QString() : h;
            }
        } else if (x.isEndElement() && x.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
}

QDate Reader::date(int row, int col) const
{
    if (!isDate(row, col)) return {};
    const double serial = value(row, col).toDouble();
    // In the 1904 system day 0 is 1-Jan-1904 and there is no false leap day to correct, so
    // dateFromSerial is not used.
    if (m_date1904) return serial >= 0 ? QDate(1904, 1, 1).addDays(qint64(serial)) : QDate();
    return dateFromSerial(serial);
}

// Letter case is ignored and the first match is taken. An unknown name leaves the sheet selected
// before in place, while a bad index given to the other overload leaves no cells at all.
bool Reader::selectSheet(const QString& name)
{
    for (int i = 0; i < m_sheetNames.size(); ++i)
        if (m_sheetNames.at(i).compare(name, Qt::CaseInsensitive) == 0) return selectSheet(i);
    m_error = "No sheet named " + name;
    return false;
}

bool Reader::selectSheet(int index)
{
    m_cells.clear();
    m_dateCells.clear();
    m_cellStyles.clear();
    m_merged.clear();
    m_rows = m_cols = 0;
    if (index < 0 || index >= m_sheetPaths.size()) {
        m_error = QString("No sheet %1").arg(index + 1);
        return false;
    }
    QByteArray data;
    if (!readEntry(m_sheetPaths.at(index), &data)) {
        if (m_error.isEmpty()) m_error = "The sheet cannot be read: " + m_sheetNames.at(index);
        return false;
    }
    QXmlStreamReader x(data);
    int row = 0, col = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == u"row") {
            const QString r = x.attributes().value("r").toString();
            // The row number is optional in the file; a row without one follows the row before it.
            row = r.isEmpty() ? row + 1 : r.toInt();
            col = 0;
        } else if (x.name() == u"c") {
            const QString ref = x.attributes().value("r").toString();
            // A cell without a reference takes the column after the previous cell: after C2 it is
            // D2. parseReference writes only on success, so an unreadable reference falls back to
            // the same place.
            int rr = row, cc = col + 1;
            if (!ref.isEmpty()) parseReference(ref, &rr, &cc);
            row = rr;
            col = cc;
            const QString type = x.attributes().value("t").toString();
            const int style = x.attributes().value("s").toInt();
            const bool hasStyle = x.attributes().hasAttribute("s");
            QString raw;
            bool haveValue = false;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == u"v") {
                    raw = x.readElementText();
                    haveValue = true;
                } else if (x.isStartElement() && x.name() == u"is") {
                    raw = readRichText(x);
                    haveValue = true;
                } else if (x.isEndElement() && x.name() == u"c") {
                    break;
                }
            }
            // Recorded before the check for a value, so that an empty but formatted cell still
            // answers numberFormat() and horizontalAlignment(). Such a cell does not count towards
            // m_rows and m_cols.
            if (hasStyle) m_cellStyles.insert(key(row, col), style);
            if (!haveValue) continue;
            QVariant v;
            // The type says how to read the raw text: "s" is a position in the shared strings, "b"
            // is true for 1, and strings, error codes and ISO dates stay text. Everything else is
            // a number, and only a number can become a date cell, through its style.
            if (type == u"s") v = m_shared.value(raw.toInt());
            else if (type == u"str" || type == u"inlineStr" || type == u"e" || type == u"d") v = raw;
            else if (type == u"b") v = raw.trimmed() == u"1";
            else {
                v = raw.toDouble();
                if (style >= 0 && style < m_dateStyles.size() && m_dateStyles.at(style))
                    m_dateCells.insert(key(row, col));
            }
            m_cells.insert(key(row, col), v);
            m_rows = std::max(m_rows, row);
            m_cols = std::max(m_cols, col);
        } else if (x.name() == u"mergeCell") {
            const QStringList ends = x.attributes().value("ref").toString().split(':');
            int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
            // The rectangle has columns as x and rows as y, with both corners included: "B2:D4"
            // runs from (2, 2) to (4, 4), 3 wide and 3 high. A reference without two ends is
            // skipped.
            if (ends.size() == 2 && parseReference(ends.at(0), &r1, &c1) && parseReference(ends.at(1), &r2, &c2))
                m_merged << QRect(QPoint(c1, r1), QPoint(c2, r2));
        }
    }
    if (x.hasError()) {
        m_error = "The sheet cannot be read: " + x.errorString();
        return false;
    }
    return true;
}

QString Reader::numberFormat(int row, int col) const
{
    const auto it = m_cellStyles.constFind(key(row, col));
    if (it == m_cellStyles.constEnd()) return {};
    return m_styleFormats.value(*it);
}

QString Reader::horizontalAlignment(int row, int col) const
{
    const auto it = m_cellStyles.constFind(key(row, col));
    if (it == m_cellStyles.constEnd()) return {};
    return m_styleAligns.value(*it);
}

// A cell that holds nothing gives an invalid QVariant, which differs from a cell holding an empty
// text.
QVariant Reader::value(int row, int col) const { return m_cells.value(key(row, col)); }

QString Reader::text(int row, int col) const
{
    const QVariant v = value(row, col);
    if (!v.isValid()) return {};
    // Fifteen significant digits hide the rounding noise of a double: 0.30000000000000004 reads
    // "0.3". From 1e15 on the text turns to exponent form, and a date cell gives its serial
    // number.
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? "TRUE" : "FALSE";
    return v.toString();
}

} // namespace xlsx
