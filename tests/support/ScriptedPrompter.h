#pragma once
// A prompter for tests: every message is recorded; planned answers are given in
// order; an unplanned question fails the test.

#include "core/ui/Prompt.h"
#include <QString>
#include <QStringList>
#include <deque>

class ScriptedPrompter : public ui::Prompter {
public:
    struct Shown { QString text; int buttons; ui::Icon icon; QString title; int defaultButton = 0; };

    // Plans the answer to the next prompt whose text contains `textPart`.
    void expect(const QString& textPart, int answer = ui::Ok);
    // Plans the answer to the next input box whose text contains `textPart`.
    void expectInput(const QString& textPart, const QString& answer, bool ok = true);
    // Plain messages (OK only) need no plan unless strict() is set; they are recorded.
    void setStrict(bool strict) { m_strict = strict; }

    int ask(const ui::PromptRequest& req) override;
    QString input(const QString& text, const QString& title,
                  const QString& defaultValue, bool* ok) override;

    const std::vector<Shown>& shown() const { return m_shown; }
    QStringList texts() const;            // every text shown, in order
    bool wasShown(const QString& textPart) const;
    QString last() const;                 // last text shown, "" when none
    void clear() { m_shown.clear(); m_plan.clear(); }
    // Fails the current test when planned prompts were not shown.
    void verifyAllShown() const;

private:
    struct Plan { QString part; int answer; bool isInput; QString inputText; bool ok; };
    std::deque<Plan> m_plan;
    std::vector<Shown> m_shown;
    bool m_strict = false;
};

// Installs a ScriptedPrompter for the lifetime of the object.
class ScopedPrompter {
public:
    ScopedPrompter();
    ~ScopedPrompter();
    ScriptedPrompter* operator->() { return &p; }
    ScriptedPrompter& operator*() { return p; }
    ScriptedPrompter p;
};
