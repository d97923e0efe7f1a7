// The asking loop the document windows share: questions asked in the store's
// order and handed back by key, a refusal shown once with its focus.

#include "core/document/Outcome.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

using document::Answers;
using document::Outcome;

namespace {

// A store that asks two questions, then refuses on No or stores on Yes.
Outcome twoQuestions(const Answers& a, int& runs)
{
    ++runs;
    if (!document::answer(a, "first")) return Outcome::asking({"first", "First?"});
    if (!document::answer(a, "second")) return Outcome::asking({"second", "Second?", ui::YesNoCancel});
    Outcome out;
    if (document::answer(a, "second") != ui::Yes) {
        out.refuse("Not stored", ui::Icon::Information, 2, 3, 4);
        return out;
    }
    out.saved = true;
    return out;
}

} // namespace

TEST(OutcomeTest, QuestionsAreAskedInOrderAndAnsweredByKey)
{
    struct Case { int second; bool saved; QStringList shown; int focused; };
    for (const Case& c : {Case{ui::Yes, true, {"First?", "Second?"}, 0},
                          Case{ui::No, false, {"First?", "Second?", "Not stored"}, 1}}) {
        ScopedPrompter prompts;
        prompts->expect("First?", ui::Yes);
        prompts->expect("Second?", c.second);
        int runs = 0, focused = 0;
        document::Refusal where;
        const Outcome out = document::askThrough([&](const Answers& a) { return twoQuestions(a, runs); },
                                                 [&](const document::Refusal& r) {
                                                     ++focused;
                                                     where = r;
                                                 });
        EXPECT_EQ(out.saved, c.saved);
        EXPECT_EQ(out.kind(), c.saved ? Outcome::Stored : Outcome::Refused);
        EXPECT_EQ(runs, 3);
        EXPECT_EQ(prompts->texts(), c.shown);
        EXPECT_EQ(prompts->shown()[1].buttons, int(ui::YesNoCancel));
        EXPECT_EQ(focused, c.focused);
        if (c.focused) {
            EXPECT_EQ(where.focus, 2);
            EXPECT_EQ(where.line, 3);
            EXPECT_EQ(where.column, 4);
        }
        prompts->verifyAllShown();
    }
}

TEST(OutcomeTest, ARefusalAlreadyToldShowsNothingAndAQuestionAskedAgainEnds)
{
    ScopedPrompter prompts;
    prompts->expect("Again?", ui::Yes);
    int runs = 0;
    // A store that asks the answered question again is not asked twice.
    const Outcome out = document::askThrough([&](const Answers&) {
        ++runs;
        return Outcome::asking({"again", "Again?"});
    });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(out.kind(), Outcome::Refused);
    EXPECT_EQ(prompts->texts(), QStringList{"Again?"});
}
