#pragma once
// One printed report ready to show: its design after the set-up and the
// opener's settings, its rows, and the pages laid out for them.

#include "printing/report/ReportData.h"
#include "printing/report/ReportDesign.h"
#include "printing/report/ReportLayout.h"

#include <memory>

class QPrinter;

namespace printing::report {

class ReportDocument {
public:
    ReportDocument(ReportDesign design, RowSet data);
    const ReportDesign& design() const { return m_design; }
    const RowSet& data() const { return m_data; }
    const ReportLayout& layout() const { return *m_layout; }
    int pageCount() const { return m_layout->pageCount(); }

    // Prints every page (or pages from..to, 1-based) on the printer, set to the
    // design's orientation and A4; false with *error when the job failed (it is aborted).
    bool print(QPrinter& printer, QString* error = nullptr, int from = 0, int to = 0) const;
    bool writePdf(const QString& path, QString* error = nullptr) const;
    // Export by file type ("Excel [*.xlsx]", "OpenDocument [*.odt]", "PDF [*.pdf]").
    bool exportTo(const QString& fileType, const QString& path, QString* error = nullptr) const;

private:
    ReportDesign m_design;
    RowSet m_data;
    std::unique_ptr<ReportLayout> m_layout;
};

} // namespace printing::report
