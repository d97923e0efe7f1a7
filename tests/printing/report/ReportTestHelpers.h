#pragma once
// Helpers of the printed report tests: a report written to PDF and read back
// as text, page by page (pdftotext, as the print window tests do).

#include "printing/report/ReportDocument.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testreport {

inline bool havePdfToText() { return !QStandardPaths::findExecutable("pdftotext").isEmpty(); }

// Each page's text ("-layout", so a line keeps its columns).
inline QStringList pdfPages(const printing::report::ReportDocument& doc, const QString& folder)
{
    const QString path = folder + "/" + doc.design().name + ".pdf";
    QString error;
    EXPECT_TRUE(doc.writePdf(path, &error)) << error.toStdString();
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    p.waitForFinished(30000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split('\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// The line of a page that holds all the texts, or "".
inline QString lineWith(const QString& page, const QStringList& texts)
{
    for (const QString& l : page.split('\n')) {
        bool all = true;
        for (const QString& t : texts) all = all && l.contains(t);
        if (all) return l;
    }
    return {};
}

} // namespace testreport
