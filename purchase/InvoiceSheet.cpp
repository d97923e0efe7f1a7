#include "purchase/InvoiceSheet.h"

#include "core/Dates.h"
#include "core/ui/XlsxReader.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QVector>
#include <vector>
#include <freexl.h>

namespace purchase {

QString numberText(double v)
{
    if (v == 0) return QStringLiteral("0");
    // 15 significant digits, as the spreadsheet shows a value, then the
    // shortest plain form of that.
    const double shown = QString::number(v, 'g', 15).toDouble();
    return QString::number(shown, 'f', QLocale::FloatingPointShortest);
}

namespace {

QString cannotRead(const QString& path, const QString& why)
{
    return QStringLiteral("The file %1 cannot be read as an invoice: %2")
        .arg(QFileInfo(path).fileName(), why);
}

class XlsxSheet : public InvoiceSheet {
public:
    bool open(const QString& path, QString* error)
    {
        if (!m_reader.open(path) || !m_reader.selectSheet(0)) {
            *error = cannotRead(path, m_reader.errorText().isEmpty() ? QStringLiteral("it holds no worksheet.")
                                                                     : m_reader.errorText());
            return false;
        }
        return true;
    }
    QString text(int row, int col) const override
    {
        if (m_reader.isDate(row, col)) {
            const QDate d = m_reader.date(row, col);
            if (d.isValid()) return Dates::format(d, "dd-MMM-yyyy");
        }
        const QVariant v = m_reader.value(row, col);
        if (!v.isValid()) return {};
        if (v.typeId() == QMetaType::Double) return numberText(v.toDouble());
        if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return v.toString();
    }
    int rowCount() const override { return m_reader.rowCount(); }

private:
    xlsx::Reader m_reader;
};

class XlsSheet : public InvoiceSheet {
public:
    ~XlsSheet() override
    {
        if (m_handle) freexl_close(m_handle);
    }
    bool open(const QString& path, QString* error)
    {
        if (freexl_open(QFile::encodeName(path).constData(), &m_handle) != FREEXL_OK) {
            if (m_handle) freexl_close(m_handle);
            m_handle = nullptr;
            *error = cannotRead(path, QStringLiteral("it is not a readable .xls workbook (damaged or incomplete)."));
            return false;
        }
        unsigned int info = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
            *error = cannotRead(path, QStringLiteral("the workbook is protected by a password."));
            return false;
        }
        unsigned short cols = 0;
        if (freexl_select_active_worksheet(m_handle, 0) != FREEXL_OK ||
            freexl_worksheet_dimensions(m_handle, &m_rows, &cols) != FREEXL_OK) {
            *error = cannotRead(path, QStringLiteral("it holds no worksheet."));
            return false;
        }
        m_cols = cols;
        return true;
    }
    QString text(int row, int col) const override
    {
        if (row < 1 || col < 1 || unsigned(row) > m_rows || col > m_cols) return {};
        FreeXL_CellValue c;
        if (freexl_get_cell_value(m_handle, unsigned(row - 1), static_cast<unsigned short>(col - 1), &c) != FREEXL_OK)
            return {};
        switch (c.type) {
        case FREEXL_CELL_INT: return numberText(c.value.int_value);
        case FREEXL_CELL_DOUBLE: return numberText(c.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT: return QString::fromUtf8(c.value.text_value);
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME: {
            // "yyyy-mm-dd" with the time after a blank for a date-time
            const QString t = QString::fromLatin1(c.value.text_value);
            const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
            return d.isValid() ? Dates::format(d, "dd-MMM-yyyy") : t;
        }
        case FREEXL_CELL_TIME: return QString::fromLatin1(c.value.text_value);
        default: return {};
        }
    }
    int rowCount() const override { return int(m_rows); }

private:
    const void* m_handle = nullptr;
    unsigned int m_rows = 0;
    int m_cols = 0;
};

// Comma-separated text: fields in double quotes may hold commas, line breaks
// and doubled quotes. A row ends at a line break outside quotes (CR, LF or
// CR LF). The file is not held in memory: opening reads it once in blocks,
// noting where each row starts (and whether the text is UTF-8), and a row is
// read from the file again when asked for; the last row read is kept, so
// reading a sheet row by row reads the file twice, each row once.
class CsvSheet : public InvoiceSheet {
public:
    bool open(const QString& path, QString* error)
    {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::ReadOnly)) {
            *error = cannotRead(path, m_file.errorString());
            return false;
        }
        if (!index()) {
            *error = cannotRead(path, QStringLiteral("it is not a workbook (.xlsx, .xls) or a CSV text."));
            return false;
        }
        return true;
    }
    QString text(int row, int col) const override
    {
        if (row < 1 || row > rowCount() || col < 1) return {};
        if (row != m_cachedRow) {
            m_cachedRow = row;
            m_cached = readRow(row - 1);
        }
        return m_cached.value(col - 1);
    }
    int rowCount() const override { return int(m_starts.size()); }

private:
    // One pass over the file: the start of every row, a NUL (no text) and
    // whether the bytes are UTF-8.
    bool index()
    {
        constexpr qint64 kBlock = 1 << 20;
        QStringDecoder utf8(QStringDecoder::Utf8);
        bool quoted = false, any = false, afterCr = false;
        qint64 pos = 0, rowStart = 0;
        QByteArray block;
        bool first = true;
        while (!(block = m_file.read(kBlock)).isEmpty()) {
            if (block.contains('\0')) return false;
            qsizetype i = 0;
            if (first) {
                first = false;
                if (block.startsWith("\xEF\xBB\xBF")) {   // the UTF-8 mark is no text
                    i = 3;
                    rowStart = 3;
                }
            }
            if (!utf8.hasError()) {
                // Only whether the bytes are UTF-8 is kept.
                const QString decoded = utf8.decode(QByteArrayView(block).sliced(i));
            }
            for (; i < block.size(); ++i) {
                const char c = block[i];
                if (afterCr) {
                    afterCr = false;
                    if (c == '\n') {
                        rowStart = pos + i + 1;
                        continue;
                    }
                }
                if (quoted) {
                    // A doubled quote inside quotes leaves and re-enters them:
                    // the same rows either way.
                    if (c == '"') quoted = false;
                    continue;
                }
                if (c == '"') {
                    quoted = true;
                    any = true;
                } else if (c == '\r' || c == '\n') {
                    m_starts.push_back(rowStart);
                    rowStart = pos + i + 1;
                    afterCr = c == '\r';
                    any = false;
                } else {
                    any = true;
                }
            }
            pos += block.size();
        }
        if (m_file.error() != QFileDevice::NoError) return false;
        // A last row without a line break.
        if (any) m_starts.push_back(rowStart);
        m_end = pos;
        m_utf8 = !utf8.hasError();
        return true;
    }

    // The fields of a row, parsed as the whole text would be.
    QStringList readRow(int index) const
    {
        const qint64 start = m_starts[size_t(index)];
        const qint64 end = size_t(index) + 1 < m_starts.size() ? m_starts[size_t(index) + 1] : m_end;
        QStringList row;
        if (!m_file.seek(start)) return row;
        const QByteArray bytes = m_file.read(end - start);
        const QString t = m_utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
        QString field;
        bool quoted = false;
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QChar c = t.at(i);
            if (quoted) {
                if (c == '"') {
                    if (i + 1 < t.size() && t.at(i + 1) == '"') {
                        field += '"';
                        ++i;
                    } else {
                        quoted = false;
                    }
                } else {
                    field += c;
                }
                continue;
            }
            if (c == '"') {
                quoted = true;
            } else if (c == ',') {
                row << field;
                field.clear();
            } else if (c == '\r' || c == '\n') {
                break;
            } else {
                field += c;
            }
        }
        row << field;
        return row;
    }

    mutable QFile m_file;
    std::vector<qint64> m_starts;   // the file position of each row
    qint64 m_end = 0;
    bool m_utf8 = true;
    mutable int m_cachedRow = 0;
    mutable QStringList m_cached;
};

} // namespace

std::unique_ptr<InvoiceSheet> openInvoiceSheet(const QString& path, QString* error)
{
    QString dummy;
    if (!error) error = &dummy;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = cannotRead(path, f.exists() ? f.errorString() : QStringLiteral("the file does not exist."));
        return nullptr;
    }
    const QByteArray head = f.read(8);
    f.close();
    if (head.startsWith("PK\x03\x04")) {
        auto s = std::make_unique<XlsxSheet>();
        if (!s->open(path, error)) return nullptr;
        return s;
    }
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1")) {
        auto s = std::make_unique<XlsSheet>();
        if (!s->open(path, error)) return nullptr;
        return s;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"csv" || suffix == u"txt") {
        auto s = std::make_unique<CsvSheet>();
        if (!s->open(path, error)) return nullptr;
        return s;
    }
    *error = cannotRead(path, QStringLiteral("it is not a workbook (.xlsx, .xls) or a CSV text."));
    return nullptr;
}

} // namespace purchase
