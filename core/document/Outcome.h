#pragma once
// What a document store answers a save: stored, refused (the message and the
// line and box the window puts the focus on), or a question it wants
// answered first. The store shows nothing and asks nothing itself; the window
// runs it through askThrough, which asks the question, hands the answer back
// under the question's key and runs the store again.

#include "core/document/Refusal.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace document {

struct Question {
    Question(QString k, QString t, int b = ui::YesNo) : key(std::move(k)), text(std::move(t)), buttons(b) {}

    QString key;                        // the store's name for it: the answer comes back under it
    QString text;
    int buttons = ui::YesNo;
    ui::Icon icon = ui::Icon::Question;
    int defaultButton = 0;              // 0: the first button
    bool input = false;                 // an input box: the typed text is the answer (Ok or Cancel)
    QString defaultValue;               // the input box's proposed text
    QString title;                      // empty: the application title
};

struct Answer {
    int button = 0;                     // the ui::Button chosen
    QString text;                       // what was typed into an input box
};

// The answers given so far, by the question's key.
using Answers = QHash<QString, Answer>;

struct Outcome {
    enum Kind { Refused, Stored, Asks };

    bool saved = false;
    Refusal refusal;                    // when refused (an empty message: refused, and already told)
    std::optional<Question> question;   // when the store asks first (nothing written)
    Refusal notice;                     // told before the rest, whatever the answer (empty: none)

    Kind kind() const { return saved ? Stored : question ? Asks : Refused; }
    // Refuses with the message; returns false for the checks' convenience.
    bool refuse(const QString& message, ui::Icon icon = ui::Icon::Warning, int focus = 0, int line = -1,
                int column = -1);
    static Outcome asking(Question q);
    static Outcome refused(Refusal r);
};

// The button answered under key, or 0 when it was not asked yet.
inline int answer(const Answers& answers, const QString& key) { return answers.value(key).button; }

// The asking loop every document window shares: runs the store with the
// answers so far; its notice is told; a question is asked through the prompt layer and run again
// with its answer; a refusal is shown and handed to focus (when given) so the
// window puts the focus on its line and box. Returns the last outcome (never
// a question).
Outcome askThrough(const std::function<Outcome(const Answers&)>& run,
                   const std::function<void(const Refusal&)>& focus = {});

} // namespace document
