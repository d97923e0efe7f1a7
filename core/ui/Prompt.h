#pragma once
// Every message box, question and input box goes through one prompter.
// The program installs dialogs; tests install a scripted prompter.

#include <QString>
#include <QStringList>

namespace ui {

enum class Icon { None, Information, Warning, Critical, Question };

enum Button : int {
    Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8, Abort = 0x10, Retry = 0x20, Ignore = 0x40,
    OkCancel = Ok | Cancel, YesNo = Yes | No, YesNoCancel = Yes | No | Cancel,
    AbortRetryIgnore = Abort | Retry | Ignore,
};

struct PromptRequest {
    QString text;
    int buttons = Ok;
    Icon icon = Icon::None;
    QString title;            // empty: the application title (gTitle)
    int defaultButton = 0;    // 0: the first button
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows a message or question; returns the Button chosen.
    virtual int ask(const PromptRequest& req) = 0;
    // Input box; returns the typed text, or sets *ok false on Cancel.
    virtual QString input(const QString& text, const QString& title,
                          const QString& defaultValue, bool* ok) = 0;
    // True while a prompt is waiting for an answer.
    virtual bool isWaiting() const { return false; }
};

// Real Qt dialogs (QMessageBox / QInputDialog), parented on the active window.
class DialogPrompter : public Prompter {
public:
    int ask(const PromptRequest& req) override;
    QString input(const QString& text, const QString& title,
                  const QString& defaultValue, bool* ok) override;
    bool isWaiting() const override { return m_depth > 0; }
private:
    int m_depth = 0;
};

void setPrompter(Prompter* p);   // nullptr restores the dialog prompter
Prompter& prompter();

// Shorthands.
int msgBox(const QString& text, int buttons = Ok, Icon icon = Icon::None,
           const QString& title = {});
inline void info(const QString& text) { msgBox(text, Ok, Icon::Information); }
inline void warn(const QString& text) { msgBox(text, Ok, Icon::Warning); }
inline void error(const QString& text) { msgBox(text, Ok, Icon::Critical); }
inline bool askYesNo(const QString& text) {
    return msgBox(text, YesNo, Icon::Question) == Yes;
}
// Asks before a window drops work that is not saved (Yes/No). No is the
// default button and Esc answers No, so that Enter pressed after Esc keeps
// what was typed. True when the user chose Yes: drop the work.
bool askDropUnsaved(const QString& text, const QString& title = {});
QString inputBox(const QString& text, const QString& title = {},
                 const QString& defaultValue = {}, bool* ok = nullptr);

} // namespace ui
