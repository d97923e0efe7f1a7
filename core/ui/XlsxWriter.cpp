#include "core/ui/XlsxWriter.h"

#include <QFile>
#include <QHashFunctions>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>
#include <xlsxwriter.h>
#include <zip.h>

namespace xlsx {

namespace {

constexpr int kMaxCellText = 32767;

lxw_color_t rgb(const QColor& c) { return lxw_color_t((c.red() << 16) | (c.green() << 8) | c.blue()); }

uint colorKey(const QColor& c) { return c.isValid() ? uint(c.rgba()) : 0u; }

// The writer puts a number into the sheet with 16 significant digits, which
// shows the binary approximation of most amounts (9375.80 as
// 9375.799999999999). The sheets' values are written again in the shortest
// form that reads back as the same number; whole numbers (and the indexes of
// shared texts) stay as they are. False when the file cannot be rewritten.
bool writeNumbersExactly(const QString& path)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), 0, &err);
    if (!z) return false;
    std::vector<std::unique_ptr<QByteArray>> kept;   // the new parts, alive until the archive is closed
    bool ok = true;
    const zip_int64_t entries = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; ok && i < entries; ++i) {
        const QByteArray name = zip_get_name(z, zip_uint64_t(i), 0);
        if (!name.startsWith("xl/worksheets/") || !name.endsWith(".xml")) continue;
        zip_stat_t st;
        zip_stat_init(&st);
        zip_file_t* f = zip_stat_index(z, zip_uint64_t(i), 0, &st) == 0 ? zip_fopen_index(z, zip_uint64_t(i), 0) : nullptr;
        if (!f) {
            ok = false;
            break;
        }
        QByteArray xml(qsizetype(st.size), Qt::Uninitialized);
        ok = zip_fread(f, xml.data(), st.size) == zip_int64_t(st.size);
        zip_fclose(f);
        if (!ok) break;
        auto out = std::make_unique<QByteArray>();
        out->reserve(xml.size());
        bool changed = false;
        qsizetype at = 0;
        for (qsizetype open = xml.indexOf("<v>", at); open >= 0; open = xml.indexOf("<v>", at)) {
            const qsizetype start = open + 3, end = xml.indexOf("</v>", start);
            if (end < 0) break;
            out->append(xml.constData() + at, start - at);
            const char* first = xml.constData() + start;
            const char* last = xml.constData() + end;
            double v = 0;
            const bool fraction = std::any_of(first, last, [](char c) { return c == '.' || c == 'E' || c == 'e'; });
            const auto read = std::from_chars(first, last, v);
            char buf[32];
            const auto written = fraction && read.ec == std::errc() && read.ptr == last
                                     ? std::to_chars(buf, buf + sizeof buf, v)
                                     : std::to_chars_result{nullptr, std::errc::invalid_argument};
            if (written.ec == std::errc() && (written.ptr - buf != last - first || !std::equal(buf, written.ptr, first))) {
                out->append(buf, written.ptr - buf);
                changed = true;
            } else {
                out->append(first, last - first);
            }
            at = end;
        }
        if (!changed) continue;
        out->append(xml.constData() + at, xml.size() - at);
        zip_source_t* src = zip_source_buffer(z, out->constData(), zip_uint64_t(out->size()), 0);
        ok = src && zip_file_replace(z, zip_uint64_t(i), src, 0) == 0;
        if (!ok && src) zip_source_free(src);
        kept.push_back(std::move(out));
    }
    if (!ok) {
        zip_discard(z);
        return false;
    }
    return zip_close(z) == 0;
}

} // namespace

// The writer's format table keys (named, not anonymous: the writer's Impl holds
// a table of them). Formats are looked up for every cell written, so the
// look-up is cheap: texts count in the hash by their length only, and a text
// shared with the stored key (a format passed again) compares by address.
namespace writer_detail {

struct FormatHash {
    size_t operator()(const Format& f) const
    {
        const quint64 flags = quint64(f.bold) | quint64(f.italic) << 1 | quint64(f.underline) << 2 |
                              quint64(f.wrap) << 3 | quint64(f.border) << 4 | quint64(f.borderTop) << 5 |
                              quint64(f.vcenter) << 6 | quint64(f.align) << 8 |
                              quint64(quint16(f.numFormat.size())) << 16 | quint64(quint16(f.fontName.size())) << 32;
        return qHashMulti(0, flags, f.fontSize, colorKey(f.fontColor), colorKey(f.background));
    }
};

struct FormatSame {
    static bool same(const QString& a, const QString& b)
    {
        return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
    }
    bool operator()(const Format& a, const Format& b) const
    {
        return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline && a.fontSize == b.fontSize &&
               a.align == b.align && a.wrap == b.wrap && a.border == b.border && a.borderTop == b.borderTop &&
               a.vcenter == b.vcenter && a.fontColor == b.fontColor && a.background == b.background &&
               same(a.numFormat, b.numFormat) && same(a.fontName, b.fontName);
    }
};

} // namespace writer_detail
using writer_detail::FormatHash;
using writer_detail::FormatSame;

bool isPlainNumber(const QString& text)
{
    // At most 11 digits before the point: longer digit runs are codes (barcodes,
    // GSTINs' digits, account numbers), which a spreadsheet would turn into 8.9E+12.
    static const QRegularExpression re(R"(^-?(0|[1-9][0-9]{0,10})(\.[0-9]{1,15})?$)");
    return re.match(text.trimmed()).hasMatch();
}

struct Writer::Impl {
    QString path;
    lxw_workbook* wb = nullptr;
    QVector<lxw_worksheet*> sheets;
    QStringList names;
    lxw_worksheet* ws = nullptr;
    std::unordered_map<Format, lxw_format*, FormatHash, FormatSame> formats;
    const std::pair<const Format, lxw_format*>* last = nullptr;   // the format found last
    QString error;

    void fail(lxw_error e, const QString& what = {})
    {
        if (e == LXW_NO_ERROR || !error.isEmpty()) return;
        error = QString::fromUtf8(lxw_strerror(e));
        if (!what.isEmpty()) error += " (" + what + ")";
    }

    lxw_format* format(const Format& f)
    {
        if (!wb) return nullptr;
        // Cells in a row mostly share their format with the cell before.
        if (last && FormatSame{}(f, last->first)) return last->second;
        if (f == Format{}) return nullptr;
        if (const auto known = formats.find(f); known != formats.end()) {
            last = &*known;
            return known->second;
        }
        lxw_format* fmt = workbook_add_format(wb);
        if (f.bold) format_set_bold(fmt);
        if (f.italic) format_set_italic(fmt);
        if (f.underline) format_set_underline(fmt, LXW_UNDERLINE_SINGLE);
        if (f.fontSize > 0) format_set_font_size(fmt, f.fontSize);
        if (!f.fontName.isEmpty()) format_set_font_name(fmt, f.fontName.toUtf8().constData());
        switch (f.align) {
        case Align::Left: format_set_align(fmt, LXW_ALIGN_LEFT); break;
        case Align::Center: format_set_align(fmt, LXW_ALIGN_CENTER); break;
        case Align::Right: format_set_align(fmt, LXW_ALIGN_RIGHT); break;
        case Align::CenterAcross: format_set_align(fmt, LXW_ALIGN_CENTER_ACROSS); break;
        case Align::Fill: format_set_align(fmt, LXW_ALIGN_FILL); break;
        case Align::General: break;
        }
        if (f.wrap) format_set_text_wrap(fmt);
        if (f.border) format_set_border(fmt, LXW_BORDER_THIN);
        else if (f.borderTop) format_set_top(fmt, LXW_BORDER_THIN);
        if (f.vcenter) format_set_align(fmt, LXW_ALIGN_VERTICAL_CENTER);
        if (!f.numFormat.isEmpty()) format_set_num_format(fmt, f.numFormat.toUtf8().constData());
        if (f.fontColor.isValid()) format_set_font_color(fmt, rgb(f.fontColor));
        if (f.background.isValid()) format_set_bg_color(fmt, rgb(f.background));
        last = &*formats.emplace(f, fmt).first;
        return fmt;
    }

    bool cell(int row, int col)
    {
        if (!ws) {
            if (error.isEmpty()) error = "No sheet to write to";
            return false;
        }
        if (row < 1 || col < 1 || row > 1048576 || col > 16384) {
            fail(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, QString("row %1, column %2").arg(row).arg(col));
            return false;
        }
        return true;
    }
};

Writer::Writer(const QString& path) : d(std::make_unique<Impl>())
{
    d->path = path;
    d->wb = workbook_new(path.toUtf8().constData());
    if (!d->wb) d->error = "Cannot create the workbook " + path;
}

Writer::~Writer()
{
    if (d->wb) workbook_close(d->wb);
}

QString Writer::legalSheetName(const QString& name)
{
    QString n = name;
    static const QString bad = "[]:*?/\\";
    for (QChar& c : n)
        if (bad.contains(c)) c = '-';
    while (n.startsWith('\'')) n.remove(0, 1);
    n = n.left(LXW_SHEETNAME_MAX);
    while (n.endsWith('\'')) n.chop(1);
    return n;
}

bool Writer::addSheet(const QString& name)
{
    if (!d->wb) return false;
    QString n = legalSheetName(name);
    if (n.trimmed().isEmpty()) n = QString("Sheet%1").arg(d->sheets.size() + 1);
    auto taken = [this](const QString& s) {
        for (const QString& x : d->names)
            if (x.compare(s, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    for (int i = 2; taken(n); ++i) {
        const QString suffix = QString(" (%1)").arg(i);
        n = legalSheetName(name).left(LXW_SHEETNAME_MAX - int(suffix.size())) + suffix;
    }
    lxw_worksheet* ws = workbook_add_worksheet(d->wb, n.toUtf8().constData());
    if (!ws) {
        if (d->error.isEmpty()) d->error = "Cannot add the sheet " + n;
        return false;
    }
    d->sheets << ws;
    d->names << n;
    d->ws = ws;
    return true;
}

int Writer::sheetCount() const { return int(d->sheets.size()); }
QString Writer::sheetName(int index) const { return d->names.value(index); }

void Writer::setCurrentSheet(int index)
{
    if (index >= 0 && index < d->sheets.size()) d->ws = d->sheets.at(index);
}

void Writer::write(int row, int col, const QString& text, const Format& f)
{
    if (!d->cell(row, col)) return;
    lxw_format* fmt = d->format(f);
    if (text.isEmpty()) {
        if (fmt) d->fail(worksheet_write_blank(d->ws, row - 1, lxw_col_t(col - 1), fmt));
        return;
    }
    const QByteArray utf8 = text.left(kMaxCellText).toUtf8();
    d->fail(worksheet_write_string(d->ws, row - 1, lxw_col_t(col - 1), utf8.constData(), fmt));
}

void Writer::writeNumber(int row, int col, double value, const Format& f)
{
    if (!d->cell(row, col)) return;
    d->fail(worksheet_write_number(d->ws, row - 1, lxw_col_t(col - 1), value, d->format(f)));
}

void Writer::writeValue(int row, int col, const QString& text, const Format& f)
{
    if (isPlainNumber(text)) writeNumber(row, col, text.trimmed().toDouble(), f);
    else write(row, col, text, f);
}

void Writer::writeDate(int row, int col, const QDate& date, const Format& f)
{
    if (!date.isValid()) {
        write(row, col, QString(), f);
        return;
    }
    if (!d->cell(row, col)) return;
    Format df = f;
    if (df.numFormat.isEmpty()) df.numFormat = "dd/mm/yyyy";
    lxw_datetime dt{date.year(), date.month(), date.day(), 0, 0, 0.0};
    d->fail(worksheet_write_datetime(d->ws, row - 1, lxw_col_t(col - 1), &dt, d->format(df)));
}

void Writer::merge(int firstRow, int firstCol, int lastRow, int lastCol, const QString& text, const Format& f)
{
    if (!d->cell(firstRow, firstCol) || !d->cell(lastRow, lastCol)) return;
    if (firstRow == lastRow && firstCol == lastCol) {
        write(firstRow, firstCol, text, f);
        return;
    }
    const QByteArray utf8 = text.left(kMaxCellText).toUtf8();
    d->fail(worksheet_merge_range(d->ws, firstRow - 1, lxw_col_t(firstCol - 1), lastRow - 1,
                                  lxw_col_t(lastCol - 1), utf8.constData(), d->format(f)));
}

void Writer::setColumnWidth(int col, double characters)
{
    if (!d->cell(1, col)) return;
    d->fail(worksheet_set_column(d->ws, lxw_col_t(col - 1), lxw_col_t(col - 1), characters, nullptr));
}

void Writer::setRowHeight(int row, double points)
{
    if (!d->cell(row, 1)) return;
    d->fail(worksheet_set_row(d->ws, row - 1, points, nullptr));
}

bool Writer::close()
{
    if (!d->wb) return false;
    if (d->sheets.isEmpty()) addSheet();
    const lxw_error e = workbook_close(d->wb);
    d->wb = nullptr;
    d->ws = nullptr;
    d->fail(e, d->path);
    if (d->error.isEmpty() && !writeNumbersExactly(d->path))
        d->error = QStringLiteral("The workbook %1 could not be written.").arg(d->path);
    return d->error.isEmpty();
}

QString Writer::errorText() const { return d->error; }
QString Writer::path() const { return d->path; }

} // namespace xlsx
