/*
 * Stands in for the program's message and input boxes during a test: each prompt is recorded
 * first, then compared with the front of one queue that holds planned questions and planned inputs
 * together. Only the front plan is compared, so plans must be queued in the order the prompts will
 * come, and one that is never met blocks those behind it. verifyAllShown() turns the plans left
 * over into test failures.
 */
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

void ScriptedPrompter::expect(const QString& part, int answer) {
    m_plan.push_back({part, answer, false, {}, true});
}

void ScriptedPrompter::expectInput(const QString& part, const QString& answer, bool ok) {
    m_plan.push_back({part, 0, true, answer, ok});
}

int ScriptedPrompter::ask(const ui::PromptRequest& req) {
    m_shown.push_back({req.text, req.buttons, req.icon, req.title, req.defaultButton});
    if (!m_plan.empty() && !m_plan.front().isInput && req.text.contains(m_plan.front().part)) {
        const int a = m_plan.front().answer;
        m_plan.pop_front();
        return a;
    }
    // Clearing the Ok bit leaves 0 when OK is the only button; such a message fails the test only
    // in strict mode.
    const bool plainMessage = (req.buttons & ~ui::Ok) == 0;
    if (!plainMessage || m_strict)
        ADD_FAILURE() << "Unplanned prompt: " << req.text.toStdString();
    // An unplanned question still gets an answer, so the code under test runs on after the
    // failure: Yes with No, for example, gives No.
    if (req.buttons & ui::Ok) return ui::Ok;
    if (req.buttons & ui::Cancel) return ui::Cancel;
    if (req.buttons & ui::No) return ui::No;
    return ui::Ok;
}

QString ScriptedPrompter::input(const QString& text, const QString& title, const QString& def,
                                bool* ok) {
    m_shown.push_back({text, ui::OkCancel, ui::Icon::None, title});
    if (!m_plan.empty() && m_plan.front().isInput && text.contains(m_plan.front().part)) {
        const Plan p = m_plan.front();
        m_plan.pop_front();
        if (ok) *ok = p.ok;
        // A plan with ok false plays a cancelled box, and its planned text is not handed over.
        return p.ok ? p.inputText : QString();
    }
    ADD_FAILURE() << "Unplanned input box: " << text.toStdString();
    if (ok) *ok = false;
    return {};
}

QStringList ScriptedPrompter::texts() const {
    QStringList l;
    for (const auto& s : m_shown) l << s.text;
    return l;
}

bool ScriptedPrompter::wasShown(const QString& part) const {
    for (const auto& s : m_shown)
        if (s.text.contains(part)) return true;
    return false;
}

QString ScriptedPrompter::last() const { return m_shown.empty() ? QString() : m_shown.back().text; }

void ScriptedPrompter::verifyAllShown() const {
    for (const auto& p : m_plan) ADD_FAILURE() << "Planned prompt not shown: " << p.part.toStdString();
}

ScopedPrompter::ScopedPrompter() { ui::setPrompter(&p); }
// The destructor's body runs before the member p is destroyed, so the pointer is withdrawn while
// its target still exists.
ScopedPrompter::~ScopedPrompter() { ui::setPrompter(nullptr); }
