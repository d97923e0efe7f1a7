#pragma once
// The splash window: version and company, closed by its timer after five
// seconds, a click or any key. At start-up it also guards against a second
// running instance and remembers the last version run.

#include "core/shell/VersionMemory.h"
#include <QDialog>

class QLabel;
class QTimer;

namespace shell {
class SingleInstance;
}

class frmSplash : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Startup, About };
    explicit frmSplash(QWidget* parent = nullptr, Mode mode = Mode::Startup);

    // Start-up: the initialisation and load steps. False when the program must end
    // (the user declined to run a second instance or an older version, or the
    // running instance was brought to the front).
    bool initialise(shell::SingleInstance* instance,
                    const shell::AppVersion& running = shell::runningVersion());
    // Brings the running instance to the front; true when it answered (this one ends).
    bool ActivatePrevInstance();

    QString versionText() const;
    QString companyText() const;
    QTimer* timer() const { return m_timer; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    Mode m_mode;
    QLabel* m_version;
    QLabel* m_company;
    QTimer* m_timer;
    shell::SingleInstance* m_instance = nullptr;
};
