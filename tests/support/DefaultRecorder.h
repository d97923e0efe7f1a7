#pragma once
// A prompter in front of the scripted one that also keeps the default button of
// each question (the answer Enter gives), for tests of questions whose safe
// answer must be the default.

#include "support/ScriptedPrompter.h"
#include <vector>

class DefaultRecorder : public ui::Prompter {
public:
    explicit DefaultRecorder(ScriptedPrompter& inner) : m_inner(inner) { ui::setPrompter(this); }
    ~DefaultRecorder() override { ui::setPrompter(&m_inner); }
    int ask(const ui::PromptRequest& req) override
    {
        m_defaults.push_back(req.defaultButton);
        return m_inner.ask(req);
    }
    QString input(const QString& text, const QString& title, const QString& defaultValue, bool* ok) override
    {
        return m_inner.input(text, title, defaultValue, ok);
    }
    // The default button of the last question, -1 when none was asked.
    int last() const { return m_defaults.empty() ? -1 : m_defaults.back(); }

private:
    ScriptedPrompter& m_inner;
    std::vector<int> m_defaults;
};
