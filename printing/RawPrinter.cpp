/*
 * Sends raw byte streams to a print queue through CUPS or, for tests, into memory, behind one
 * shared printer object. rawPrinter() picks that object, and both RawPrintJob and PrintRawText
 * work on it. A job goes through open, write and finish in that order. A failed write or finish
 * cancels the job before the error returns, so the caller has to start again from open. The CUPS
 * printer connects on first use and takes a non-zero m_job as the sign that a job is open.
 */
#include "printing/RawPrinter.h"

#include "core/ui/Prompt.h"

#include <cups/cups.h>

namespace printing {

// ------------------------------------------------------------------ CUPS

namespace {
// The member is a plain void*, which keeps cups.h out of RawPrinter.h.
http_t* http(void* p) { return static_cast<http_t*>(p); }
// CUPS keeps just the latest error text, so this must run before another CUPS call, including
// those in cancel(), replaces it.
QString lastCupsError(const char* step)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromUtf8(cupsLastErrorString()));
}
} // namespace

CupsRawPrinter::CupsRawPrinter(const QString& server) : m_server(server) {}

CupsRawPrinter::~CupsRawPrinter()
{
    // With a job still open, cancel() makes a fresh connection, so disconnect() has to come second
    // or that connection would stay open.
    cancel();
    disconnect();
}

bool CupsRawPrinter::connect(QString* error)
{
    if (m_http) return true;
    QByteArray host = m_server.toUtf8();
    // CUPS looks destinations up on the current server, whatever connection
    // it is given: name ours for this thread.
    if (!host.isEmpty()) cupsSetServer(host.constData());
    int port = ippPort();
    if (host.isEmpty()) {
        host = cupsServer();
    } else if (!host.startsWith('/')) {
        // A host is split at its last colon: "server:8631" gives host "server" and port 8631,
        // while plain "server" keeps ippPort(). A socket path starts with '/' and is not split.
        const qsizetype colon = host.lastIndexOf(':');
        if (colon > 0) {
            bool ok = false;
            const int p = host.mid(colon + 1).toInt(&ok);
            if (ok) {
                port = p;
                host.truncate(colon);
            }
        }
    }
    m_http = httpConnect2(host.constData(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000,
                          nullptr);
    if (!m_http && error)
        *error = QStringLiteral("Cannot reach the print server %1").arg(QString::fromUtf8(host));
    return m_http != nullptr;
}

void CupsRawPrinter::disconnect()
{
    if (m_http) httpClose(http(m_http));
    m_http = nullptr;
}

QStringList CupsRawPrinter::printerNames(QString* error)
{
    QStringList names;
    if (!connect(error)) return names;
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(http(m_http), &dests);
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(dests[i].name);
        // CUPS lists the saved instances of a queue as separate destinations with the same name,
        // so without this check the queue would show more than once.
        if (!names.contains(name)) names << name;
    }
    cupsFreeDests(n, dests);
    return names;
}

QString CupsRawPrinter::defaultPrinter()
{
    if (!connect(nullptr)) return {};
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(http(m_http), &dests);
    QString name;
    // With neither name nor instance given, cupsGetDest returns the default destination, or null
    // when there is none. The name is copied before the list is freed.
    if (cups_dest_t* d = cupsGetDest(nullptr, nullptr, n, dests)) name = QString::fromUtf8(d->name);
    cupsFreeDests(n, dests);
    return name;
}

bool CupsRawPrinter::open(const QString& printer, const QString& docName, QString* error)
{
    // Has to run before m_printer changes, because cancel() needs the queue name of the old job.
    cancel();
    if (!connect(error)) return false;
    m_printer = printer.toUtf8();
    const QByteArray title = docName.toUtf8();
    m_job = cupsCreateJob(http(m_http), m_printer.constData(), title.constData(), 0, nullptr);
    if (m_job <= 0) {
        // The other methods take any non-zero m_job as an open job, so a failed creation must
        // leave exactly 0.
        m_job = 0;
        if (error) *error = lastCupsError("cupsCreateJob");
        return false;
    }
    m_lastJob = m_job;
    // The raw format has the bytes passed on unconverted, and the final 1 marks this as the last
    // document of the job.
    if (cupsStartDocument(http(m_http), m_printer.constData(), m_job, title.constData(),
                          CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
        if (error) *error = lastCupsError("cupsStartDocument");
        // The job already exists on the scheduler at this point, so it is cancelled rather than
        // left behind without a document.
        cancel();
        return false;
    }
    return true;
}

bool CupsRawPrinter::write(const QByteArray& data, QString* error)
{
    if (!m_job) {
        if (error) *error = QStringLiteral("No print job is open");
        return false;
    }
    if (data.isEmpty()) return true;
    if (cupsWriteRequestData(http(m_http), data.constData(), size_t(data.size()))
        != HTTP_STATUS_CONTINUE) {
        if (error) *error = lastCupsError("cupsWriteRequestData");
        cancel();
        return false;
    }
    return true;
}

bool CupsRawPrinter::finish(QString* error)
{
    if (!m_job) {
        if (error) *error = QStringLiteral("No print job is open");
        return false;
    }
    const ipp_status_t st = cupsFinishDocument(http(m_http), m_printer.constData());
    // The successful IPP statuses are numbered up to this one, so a job accepted with ignored or
    // substituted attributes also counts as printed.
    if (st > IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (error) *error = lastCupsError("cupsFinishDocument");
        cancel();
        return false;
    }
    // The job now belongs to the scheduler; clearing the id keeps the next open() or the
    // destructor from cancelling it.
    m_job = 0;
    return true;
}

void CupsRawPrinter::cancel()
{
    if (!m_job) return;
    // The connection may be in the middle of a request: cancel on a fresh one.
    disconnect();
    if (connect(nullptr))
        cupsCancelJob2(http(m_http), m_printer.constData(), m_job, 0);
    m_job = 0;
}

// ------------------------------------------------------------------ memory

QStringList MemoryRawPrinter::printerNames(QString*) { return printers; }

bool MemoryRawPrinter::open(const QString& printer, const QString& docName, QString* error)
{
    if (failAt == QLatin1String("open")) {
        if (error) *error = QStringLiteral("open failed");
        return false;
    }
    m_open = true;
    m_job = Job{printer, docName, {}};
    return true;
}

bool MemoryRawPrinter::write(const QByteArray& data, QString* error)
{
    // Writing with no open job fails as a forced failure does, but cancel() then finds nothing to
    // drop and the cancelled count stays the same.
    if (!m_open || failAt == QLatin1String("write")) {
        if (error) *error = QStringLiteral("write failed");
        cancel();
        return false;
    }
    m_job.data += data;
    return true;
}

bool MemoryRawPrinter::finish(QString* error)
{
    if (!m_open || failAt == QLatin1String("finish")) {
        if (error) *error = QStringLiteral("finish failed");
        cancel();
        return false;
    }
    // A job enters the list at this point, so one that failed or was cancelled earlier leaves no
    // entry.
    jobs << m_job;
    m_open = false;
    return true;
}

void MemoryRawPrinter::cancel()
{
    if (m_open) ++cancelled;
    m_open = false;
}

// ------------------------------------------------------------------ choice

namespace {
RawPrinter* g_printer = nullptr;
} // namespace

RawPrinter& rawPrinter()
{
    if (g_printer) return *g_printer;
    // Built on the first call that finds no replacement set; construction alone does not contact
    // the scheduler.
    static CupsRawPrinter cups;
    return cups;
}

void setRawPrinter(RawPrinter* printer) { g_printer = printer; }

// ------------------------------------------------------------------ three steps

bool RawPrintJob::OpenRawPrinter()
{
    RawPrinter& p = rawPrinter();
    const QString name = p.defaultPrinter();
    QString err;
    // An empty default name skips open(), and both failures show the same fixed message instead of
    // err.
    if (name.isEmpty() || !p.open(name, QStringLiteral("Frondel"), &err)) {
        ui::msgBox(QStringLiteral("The Printer Driver file is not supported. Please Reinstall printer driver"),
                   ui::Ok, ui::Icon::Critical);
        return false;
    }
    m_open = true;
    return true;
}

int RawPrintJob::WriteRawPrinter(const QByteArray& text)
{
    QString err;
    if (!m_open) err = QStringLiteral("No print job is open");
    else if (rawPrinter().write(text, &err)) return 1;
    // The printer has already cancelled the job when its write fails, so the flag drops too and
    // later steps report that no job is open.
    m_open = false;
    ui::warn(err);
    return 0;
}

int RawPrintJob::CloseRawPrinter()
{
    QString err;
    if (!m_open) err = QStringLiteral("No print job is open");
    else if (rawPrinter().finish(&err)) {
        m_open = false;
        return 1;
    }
    m_open = false;
    ui::warn(err);
    return 0;
}

} // namespace printing

namespace mdlSalesPrint {

bool PrintRawText(const QByteArray& text, const QString& printerName)
{
    using namespace printing;
    RawPrinter& p = rawPrinter();
    QString name = printerName.trimmed().isEmpty() ? p.defaultPrinter() : printerName;
    QString err;
    const QStringList known = p.printerNames(&err);
    bool found = false;
    for (const QString& k : known)
        if (k.compare(name, Qt::CaseInsensitive) == 0) {
            // Continues with the print system's own spelling: "laser" in the settings opens the
            // queue "Laser".
            name = k;
            found = true;
            break;
        }
    if (!found) {
        ui::msgBox(QStringLiteral("The Printer You have configured is not recognized by Varnok."));
        return false;
    }
    // The chain stops at the first failing step, so err holds the text of that step.
    if (!p.open(name, QStringLiteral("QELBill"), &err) || !p.write(text, &err)
        || !p.finish(&err)) {
        p.cancel();
        ui::warn(err);
        return false;
    }
    return true;
}

} // namespace mdlSalesPrint
