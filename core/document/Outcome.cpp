/*
 * Drives a store's save to its end and builds the outcomes the store answers with. Each round
 * starts the store afresh with the answers gathered so far, so the answers are all that one round
 * passes on to the next.
 */
#include "core/document/Outcome.h"

namespace document {

bool Outcome::refuse(const QString& message, ui::Icon icon, int focus, int line, int column)
{
    saved = false;
    // kind() looks at the question before it falls back to Refused, so a question left here would
    // hide the refusal.
    question.reset();
    refusal = Refusal{message, icon, focus, line, column};
    return false;
}

Outcome Outcome::asking(Question q)
{
    Outcome out;
    out.question = std::move(q);
    return out;
}

Outcome Outcome::refused(Refusal r)
{
    Outcome out;
    out.refusal = std::move(r);
    return out;
}

Outcome askThrough(const std::function<Outcome(const Answers&)>& run, const std::function<void(const Refusal&)>& focus)
{
    Answers answers;
    for (;;) {
        Outcome out = run(answers);
        out.notice.show();
        if (out.question && !answers.contains(out.question->key)) {
            const Question& q = *out.question;
            Answer a;
            if (q.input) {
                bool ok = false;
                a.text = ui::inputBox(q.text, q.title, q.defaultValue, &ok);
                // A cancelled box is stored as an answer too, so the next run finds Cancel under
                // the key instead of asking again.
                a.button = ok ? ui::Ok : ui::Cancel;
            } else {
                a.button = ui::prompter().ask(ui::PromptRequest{q.text, q.buttons, q.icon, q.title, q.defaultButton});
            }
            answers.insert(q.key, a);
            continue;
        }
        // A question asked again would ask for ever: the store answers it as refused.
        out.question.reset();
        if (!out.saved) {
            out.refusal.show();
            if (focus) focus(out.refusal);
        }
        return out;
    }
}

} // namespace document
