// varnokbackup: backs a company database up to a file or restores it from one.
// The program starts it from the login (automatic backup), from the menu
// entries "Backup Database..." and "Restore Database" and at exit; see
// core/backup/BackupProgram.h for the arguments. With --quiet it shows no
// window and reports on stdout/stderr (exit code 0 when the work was done).

#include "core/AppPaths.h"
#include "core/backup/Backup.h"
#include "core/backup/BackupProgram.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <cstdio>
#include <memory>

namespace {

const char* kTitle = "Varnok Backup";

void report(bool ok, const QString& text) {
    std::fprintf(ok ? stdout : stderr, "%s\n", text.toLocal8Bit().constData());
}

// Asks for the file of a backup or restore; empty when the user cancels.
QString askFile(const backup::ProgramRequest& r) {
    QString dir = backup::defaultBackupFolder();
    if (!QDir(dir).exists()) dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString filter = QStringLiteral("Varnok backups (*.bak);;All files (*)");
    if (r.mode == backup::ProgramMode::Backup) {
        const QString proposed =
            QDir(dir).filePath(r.database + "_" + QDate::currentDate().toString("yyyyMMdd") + ".bak");
        return QFileDialog::getSaveFileName(nullptr, QStringLiteral("Backup Database %1").arg(r.database),
                                            proposed, filter);
    }
    return QFileDialog::getOpenFileName(nullptr, QStringLiteral("Restore Database %1").arg(r.database), dir,
                                        filter);
}

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == "--quiet") quiet = true;
        else args << a;
    }

    std::unique_ptr<QCoreApplication> app;
    if (quiet) app = std::make_unique<QCoreApplication>(argc, argv);
    else app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName("Varnok");
    QCoreApplication::setOrganizationName("Selnok");

    backup::ProgramRequest req;
    QString error;
    if (!backup::parseProgramArguments(args, &req, &error)) {
        if (quiet) report(false, error);
        else QMessageBox::critical(nullptr, kTitle, error);
        return 2;
    }
    if (!req.dataFolder.isEmpty()) AppPaths::setDataFolder(req.dataFolder);

    if (req.mode != backup::ProgramMode::Automatic && req.file.isEmpty()) {
        if (quiet) {
            report(false, "The backup file is missing (--file).");
            return 2;
        }
        req.file = askFile(req);
        if (req.file.isEmpty()) return 1;
        if (req.mode == backup::ProgramMode::Restore &&
            QMessageBox::question(nullptr, kTitle,
                                  QStringLiteral("The company database %1 will be replaced by the backup\n%2\n\n"
                                                 "Do you want to go on?")
                                      .arg(req.database, QDir::toNativeSeparators(req.file)),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return 1;
    }

    for (;;) {
        const backup::ProgramResult res = backup::runBackupProgram(req);
        if (quiet) {
            report(res.ok, res.message);
            return res.ok ? 0 : 1;
        }
        if (res.ok) {
            // The automatic backup works without a word when it succeeds.
            if (req.mode != backup::ProgramMode::Automatic)
                QMessageBox::information(nullptr, kTitle, res.message);
            return 0;
        }
        if (res.inUse &&
            QMessageBox::warning(nullptr, kTitle, res.message, QMessageBox::Retry | QMessageBox::Cancel) ==
                QMessageBox::Retry)
            continue;
        if (!res.inUse) QMessageBox::critical(nullptr, kTitle, res.message);
        return 1;
    }
}
