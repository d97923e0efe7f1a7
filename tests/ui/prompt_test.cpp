// The question asked before a window drops unsaved work, as the real message
// box shows it: No is the default, so Enter keeps the work, Esc keeps it too;
// only Yes drops it.

#include "core/ui/Prompt.h"
#include "ui/UiHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Shows the real dialogs for the length of a test.
class RealDialogs : public ::testing::Test {
protected:
    void SetUp() override { ui::setPrompter(nullptr); }
};

} // namespace

TEST_F(RealDialogs, DropUnsavedWorkOnlyOnYes)
{
    const QString text = "The item has changes that are not saved. Do you want to close it without saving?";
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool dropped;
    };
    const Case cases[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, false},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, false},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, false},
        {"Alt+Y", Qt::Key_Y, Qt::AltModifier, true},
        {"Alt+N", Qt::Key_N, Qt::AltModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString shown, defaultButton, focused;
        bool pressed = false;
        bool forced = false;
        uitest::onNextModal<QMessageBox>([&](QMessageBox* box) {
            // The keys go to the box once it is the active window, as a user's would.
            QApplication::setActiveWindow(box);
            EXPECT_TRUE(QTest::qWaitForWindowActive(box, 2000));
            shown = box->text();
            if (box->defaultButton()) defaultButton = box->defaultButton()->text();
            if (auto* b = qobject_cast<QAbstractButton*>(QApplication::focusWidget())) focused = b->text();
            // The key goes where the keyboard is: the button that has the focus.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : box;
            QTest::keyClick(target, c.key, c.mods);
            pressed = true;
            // A key the box does not take would leave it open: close it as No
            // so that the test ends, and fail below.
            QTimer::singleShot(1000, box, [box, &forced] {
                if (!box->isVisible()) return;
                forced = true;
                box->done(QMessageBox::No);
            });
        });
        const bool dropped = ui::askDropUnsaved(text);
        EXPECT_TRUE(pressed);
        EXPECT_FALSE(forced) << "the key did not answer the question";
        EXPECT_EQ(shown, text);
        EXPECT_EQ(defaultButton.remove('&'), "No");
        EXPECT_EQ(focused.remove('&'), "No");
        EXPECT_EQ(dropped, c.dropped);
    }
}
