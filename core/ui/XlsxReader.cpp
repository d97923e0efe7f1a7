#include "core/ui/XlsxReader.h"

#include <QFileInfo>
#include <QXmlStreamReader>
#include <zip.h>

namespace xlsx {

namespace {

quint64 key(int row, int col) { return (quint64(row) << 20) | quint64(col); }

// Resolves a relationship target against the folder of the part that names it.
QString resolve(const QString& baseFolder, const QString& target)
{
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

// The text of an element with rich-text runs (<t> inside <r>), phonetic runs left out.
QString readRichText(QXmlStreamReader& x)
{
    const QString end = x.name().toString();
    QString out;
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"rPh") ++phonetic;
            else if (x.name() == u"t" && phonetic == 0) out += x.readElementText();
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
    if (days < 60) return QDate(1899, 12, 31).addDays(days);
    return QDate(1899, 12, 30).addDays(days);
}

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
    if (zip_stat(z, name.toUtf8().constData(), ZIP_FL_NOCASE, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
        if (zip_file_t* f = zip_fopen(z, name.toUtf8().constData(), ZIP_FL_NOCASE)) {
            data->resize(qsizetype(st.size));
            const zip_int64_t n = st.size ? zip_fread(f, data->data(), st.size) : 0;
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
    QStringList ids;
    {
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"sheet") {
                m_sheetNames << x.attributes().value("name").toString();
                QString id;
                for (const auto& a : x.attributes())
                    if (a.name() == u"id") id = a.value().toString();
                ids << id;
            }
        }
        if (x.hasError()) {
            m_error = "The workbook cannot be read: " + x.errorString();
            return false;
        }
    }
    QHash<QString, QString> targets;
    const QString wbFolder = folderOf(workbook);
    const QString rels = (wbFolder.isEmpty() ? QString() : wbFolder + "/") + "_rels/"
                         + workbook.mid(workbook.lastIndexOf('/') + 1) + ".rels";
    QString sharedPart = resolve(wbFolder, "sharedStrings.xml");
    if (readEntry(rels, &data)) {
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"Relationship") {
                const QString target = resolve(wbFolder, x.attributes().value("Target").toString());
                targets.insert(x.attributes().value("Id").toString(), target);
                if (x.attributes().value("Type").endsWith(u"/sharedStrings")) sharedPart = target;
            }
        }
    }
    for (int i = 0; i < ids.size(); ++i)
        m_sheetPaths << targets.value(ids.at(i), resolve(wbFolder, QString("worksheets/sheet%1.xml").arg(i + 1)));

    if (readEntry(sharedPart, &data)) {
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si") m_shared << readRichText(x);
        }
    }
    m_error.clear();
    return true;
}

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
            row = r.isEmpty() ? row + 1 : r.toInt();
            col = 0;
        } else if (x.name() == u"c") {
            const QString ref = x.attributes().value("r").toString();
            int rr = row, cc = col + 1;
            if (!ref.isEmpty()) parseReference(ref, &rr, &cc);
            row = rr;
            col = cc;
            const QString type = x.attributes().value("t").toString();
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
            if (!haveValue) continue;
            QVariant v;
            if (type == u"s") v = m_shared.value(raw.toInt());
            else if (type == u"str" || type == u"inlineStr" || type == u"e" || type == u"d") v = raw;
            else if (type == u"b") v = raw.trimmed() == u"1";
            else v = raw.toDouble();
            m_cells.insert(key(row, col), v);
            m_rows = std::max(m_rows, row);
            m_cols = std::max(m_cols, col);
        } else if (x.name() == u"mergeCell") {
            const QStringList ends = x.attributes().value("ref").toString().split(':');
            int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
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

QVariant Reader::value(int row, int col) const { return m_cells.value(key(row, col)); }

QString Reader::text(int row, int col) const
{
    const QVariant v = value(row, col);
    if (!v.isValid()) return {};
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? "TRUE" : "FALSE";
    return v.toString();
}

} // namespace xlsx
