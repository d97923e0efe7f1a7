#pragma once
// The texts of the numbers in the sheets of a workbook, as the file holds them
// (what a spreadsheet program reads, before it shows them in its own format).
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <zip.h>

namespace testsupport {

inline QStringList storedNumbers(const QString& path)
{
    QStringList out;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        const QString name = QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
        if (!name.startsWith("xl/worksheets/sheet")) continue;
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray xml(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, xml.data(), st.size);
        zip_fclose(f);
        static const QRegularExpression v("<v>([^<]*)</v>");
        for (auto m = v.globalMatch(QString::fromUtf8(xml)); m.hasNext();) out << m.next().captured(1);
    }
    zip_close(z);
    return out;
}

// The text of one part of a workbook ("" when it has none).
inline QString zipEntry(const QString& path, const char* part)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z) return {};
    QByteArray xml;
    zip_stat_t st;
    if (zip_stat(z, part, 0, &st) == 0) {
        xml.resize(qsizetype(st.size));
        zip_file_t* f = zip_fopen(z, part, 0);
        if (f) {
            zip_fread(f, xml.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_close(z);
    return QString::fromUtf8(xml);
}

} // namespace testsupport
