#include "printing/report/ReportRequest.h"

#include <QCoreApplication>

namespace printing::report {

bool openReport(db::Database&, const ReportRequest& request, QString* error)
{
    if (error)
        *error = QCoreApplication::translate("printing", "The printed report %1 is not available.")
                     .arg(request.design);
    return false;
}

}  // namespace printing::report
