#pragma once
// Raw printer output: a printer stream (text with ESC/P codes, bytes 0..255)
// goes to a printer queue unchanged as one job. The program talks to the
// printers through RawPrinter; CupsRawPrinter is the real one, MemoryRawPrinter
// keeps the jobs in memory for tests.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace printing {

class RawPrinter {
public:
    virtual ~RawPrinter() = default;
    // The printer queues known to the print system.
    virtual QStringList printerNames(QString* error = nullptr) = 0;
    // The default queue's name ("" when there is none).
    virtual QString defaultPrinter() = 0;
    // One job at a time: open (create the job and start its raw document),
    // write, finish. Each returns false with the error's text on failure;
    // cancel() drops an open job.
    virtual bool open(const QString& printer, const QString& docName, QString* error) = 0;
    virtual bool write(const QByteArray& data, QString* error) = 0;
    virtual bool finish(QString* error) = 0;
    virtual void cancel() = 0;
};

// Jobs through a CUPS scheduler. `server` names it ("host:port" or a socket
// path); empty means the system's own scheduler.
class CupsRawPrinter : public RawPrinter {
public:
    explicit CupsRawPrinter(const QString& server = {});
    ~CupsRawPrinter() override;
    QStringList printerNames(QString* error = nullptr) override;
    QString defaultPrinter() override;
    bool open(const QString& printer, const QString& docName, QString* error) override;
    bool write(const QByteArray& data, QString* error) override;
    bool finish(QString* error) override;
    void cancel() override;
    // Id of the last job created (0 before any).
    int lastJobId() const { return m_lastJob; }

private:
    bool connect(QString* error);
    void disconnect();
    QString m_server;
    void* m_http = nullptr;   // http_t*
    QByteArray m_printer;
    int m_job = 0;
    int m_lastJob = 0;
};

// A printer for tests: keeps every finished job; any step can be made to fail.
class MemoryRawPrinter : public RawPrinter {
public:
    struct Job {
        QString printer, docName;
        QByteArray data;
    };
    QStringList printers{QStringLiteral("DotMatrix")};
    QString defaultName = QStringLiteral("DotMatrix");
    QString failAt;           // "open", "write" or "finish": that step fails
    QList<Job> jobs;          // finished jobs
    int cancelled = 0;

    QStringList printerNames(QString* error = nullptr) override;
    QString defaultPrinter() override { return defaultName; }
    bool open(const QString& printer, const QString& docName, QString* error) override;
    bool write(const QByteArray& data, QString* error) override;
    bool finish(QString* error) override;
    void cancel() override;

private:
    bool m_open = false;
    Job m_job;
};

// The printer every raw job goes to; CupsRawPrinter unless set (tests).
// setRawPrinter(nullptr) restores the CUPS printer. The caller keeps ownership.
RawPrinter& rawPrinter();
void setRawPrinter(RawPrinter* printer);

// The same job in three steps on the default printer, sharing one open job.
class RawPrintJob {
public:
    // Opens the default printer and starts a document "Frondel"; on failure
    // shows "The Printer Driver file is not supported. Please Reinstall printer
    // driver" (error icon) and returns false.
    bool OpenRawPrinter();
    // Non-zero on success, 0 after a failure (shown as a warning).
    int WriteRawPrinter(const QByteArray& text);
    // Finishes the job; non-zero on success, 0 after a failure (shown).
    int CloseRawPrinter();
    bool isOpen() const { return m_open; }

private:
    bool m_open = false;
};

} // namespace printing

namespace mdlSalesPrint {
// Sends `text` unchanged as one raw job named "QELBill" to the printer named
// (blank: the default printer). A printer the print system does not know shows
// "The Printer You have configured is not recognized by Frondelix." and sends
// nothing; any failing step shows its text as a warning and cancels the job.
// True only when the whole job was handed over.
bool PrintRawText(const QByteArray& text, const QString& printerName);
} // namespace mdlSalesPrint
