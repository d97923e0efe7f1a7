#include "company/AdminGuard.h"

#include "core/Globals.h"
#include "core/shell/LoginLogic.h"
#include "core/shell/PasswordHash.h"
#include "core/shell/ShellServices.h"
#include "core/ui/Prompt.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>

namespace company {

bool isAdministrator(const QString& caption, int mode)
{
    return shell::checkRights(mode, caption, true);
}

bool isOwnPassword(const db::Database& db, const QString& userName, const QString& typed)
{
    // An empty password is never right (a user without a password has none).
    if (typed.isEmpty())
        return false;
    const QVariant stored = db.scalar(
        "SELECT Pwd FROM tblUserMaster WHERE UserName = ? ORDER BY UserID LIMIT 1", {userName});
    if (stored.isValid())
        return !db::toText(stored).isEmpty() && PasswordHash::verify(db::toText(stored), typed);
    // The service login has no user row; its password is a setting.
    if (userName.compare("QEL", Qt::CaseInsensitive) == 0) {
        const QString service = shell::LoginLogic::serviceLoginPassword();
        return !service.isEmpty() && typed.compare(service, Qt::CaseInsensitive) == 0;
    }
    return false;
}

QString wrongPasswordText()
{
    return QStringLiteral("The password is not correct. Nothing was changed.");
}

QString askPassword(const QString& text, const QString& title, const QString& proposed, bool* ok)
{
    // On screen the password is typed into a masked box; the proposed text is
    // only a hint there. Another prompter (tests) gets the plain input box.
    if (!dynamic_cast<ui::DialogPrompter*>(&ui::prompter()))
        return ui::prompter().input(text, title, proposed, ok);
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(title.isEmpty() ? gLogin().gTitle : title);
    dlg.setLabelText(text);
    dlg.setTextEchoMode(QLineEdit::Password);
    // A long question wraps instead of stretching the dialog across the screen.
    if (auto* label = dlg.findChild<QLabel*>()) label->setWordWrap(true);
    // Wide enough for its caption in the title bar (the dialog sizes itself from its box).
    if (auto* box = dlg.findChild<QLineEdit*>())
        box->setMinimumWidth(qMax(320, dlg.fontMetrics().horizontalAdvance(dlg.windowTitle()) + 120));
    if (auto* edit = dlg.findChild<QLineEdit*>())
        edit->setPlaceholderText(proposed);
    const bool accepted = dlg.exec() == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    return accepted ? dlg.textValue() : QString();
}

bool confirmOwnPassword(const QString& text, const QString& title, const QString& proposed)
{
    bool ok = false;
    const QString typed = askPassword(text, title, proposed, &ok);
    if (!ok)
        return false;
    bool right = false;
    try {
        right = isOwnPassword(companyDb(), gLogin().gUserName, typed);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return false;
    }
    if (!right)
        ui::msgBox(wrongPasswordText(), ui::Ok, ui::Icon::Warning);
    return right;
}

} // namespace company
