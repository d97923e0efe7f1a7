#pragma once
// What a document store answers when it will not save or delete: the message
// the window shows and where it puts the focus afterwards. The store itself
// shows nothing; the window (or the caller that drives the store) shows it.

#include "core/ui/Prompt.h"

#include <QString>

namespace document {

struct Refusal {
    QString message;                   // empty: refused, and already told (a posting error, a "No" answer)
    ui::Icon icon = ui::Icon::Warning;
    int focus = 0;                     // the store's own focus code (0: leave the focus where it is)
    int line = -1;                     // 0-based document line, -1: none
    int column = -1;                   // grid column of that line, -1: none

    // Shows the message through the prompt layer (nothing when it is empty).
    void show() const;
};

// Thrown inside a save's transaction to stop it; the save rolls back and
// answers with the refusal.
struct Refused {
    Refusal refusal;
};

[[noreturn]] inline void refuse(const QString& message, ui::Icon icon = ui::Icon::Warning, int focus = 0,
                                int line = -1, int column = -1)
{
    throw Refused{Refusal{message, icon, focus, line, column}};
}

} // namespace document
