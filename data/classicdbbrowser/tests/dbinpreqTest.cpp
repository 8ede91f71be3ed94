/*
 * Checks how an input request of the engine becomes a dialog and how the answer gets back into the
 * request. Session().RequestInput() reaches the dialog through the callback that initialization()
 * registers, and a scripted answer takes the place of the user. The script and the session outlive
 * a test, so the fixture clears both on each side.
 */
#include "classicdbbrowser/dbinpreq.h"

#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QRadioButton>

#include <cstring>

namespace {

// The selected entry counts from 1 and is passed on unchecked, so tests can ask for 0 or a number
// past the end. All four entries are filled whatever the count, which lets a dialog that ignores
// EntryCount be noticed.
TVQEInputReq request(int entries, int selected, bool save)
{
    TVQEInputReq r{};
    r.InputId = 7;
    r.EntryCount = quint16(entries);
    r.SelectedEntry = quint16(selected);
    r.Save = save ? 1 : 0;
    std::strcpy(r.Message, "The index of the table is out of date");
    const char* keys[] = {"Rebuild", "Open read-only", "Fail", "Ignore"};
    for (int i = 0; i < 4; ++i) {
        std::strcpy(r.Entries[i].Keyword, keys[i]);
        std::snprintf(r.Entries[i].Help, sizeof r.Entries[i].Help, "Help of %s", keys[i]);
    }
    return r;
}

// The unit registers its callback when the engine makes its session.
class InputRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSession();
        kx::DialogScript::clear();
        dbinpreq::initialization();
    }
    void TearDown() override
    {
        dbinpreq::finalization();
        ResetSession();
        kx::DialogScript::clear();
    }
};

TEST_F(InputRequestTest, OkWritesTheChoiceAndTheCheckBoxBack)
{
    TVQEInputReq r = request(3, 2, false);
    kx::DialogAnswer answer;
    answer.result = mrOk;
    // The request starts with entry 2 and Save 0; pressing the third choice and the check box must
    // turn these into 3 and 1.
    answer.press = {QStringLiteral("Choice3"), QStringLiteral("DontPrompt"), QStringLiteral("OK")};
    kx::DialogScript::push(answer);
    EXPECT_EQ(Session().RequestInput(r), cbrCHKINPUT);
    EXPECT_EQ(r.SelectedEntry, 3);
    EXPECT_EQ(r.Save, 1);
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].caption, QStringLiteral("Input Requested"));
}

TEST_F(InputRequestTest, CancelAnswersUseDefault)
{
    TVQEInputReq r = request(2, 1, true);
    kx::DialogScript::push(mrCancel);
    EXPECT_EQ(Session().RequestInput(r), cbrUSEDEF);
    // Cancelling leaves the selected entry as it came in.
    EXPECT_EQ(r.SelectedEntry, 1);
}

TEST_F(InputRequestTest, DialogLayoutAndSelection)
{
    struct Case {
        int entries;
        int selected;
        int focused; // 0-based
    };
    // Entry 4 of 4 becomes button 3, counted from 0. Entry 9 of 2 and entry 0 are out of range and
    // fall back to the first button.
    for (const Case c : {Case{4, 4, 3}, Case{2, 9, 0}, Case{3, 0, 0}}) {
        TInputReqDialog d(request(c.entries, c.selected, false));
        const QList<QRadioButton*> buttons = d.ChoicePanel()->findChildren<QRadioButton*>();
        ASSERT_EQ(buttons.size(), c.entries);
        for (int i = 0; i < buttons.size(); ++i) {
            // Buttons stack with a gap of 2 below a margin of 7: at a height of 17 the tops are 7,
            // 26 and 45.
            EXPECT_EQ(buttons[i]->geometry().top(), i * (buttons[i]->height() + 2) + 7);
            EXPECT_EQ(buttons[i]->geometry().left(), 5);
            EXPECT_EQ(buttons[i]->width(), d.ChoicePanel()->width() - 10);
        }
        EXPECT_EQ(d.Chosen(), c.focused);
        EXPECT_TRUE(d.HelpPanel()->text().startsWith(QStringLiteral("Help of")));
        buttons.last()->click();
        EXPECT_EQ(d.HelpPanel()->text(), QStringLiteral("Help of ") + buttons.last()->text());
    }
}

TEST_F(InputRequestTest, WithoutTheUnitTheDefaultIsUsed)
{
    // The session is reset after the callback is withdrawn, so the request meets a session made
    // without it.
    dbinpreq::finalization();
    ResetSession();
    TVQEInputReq r = request(2, 1, false);
    EXPECT_EQ(Session().RequestInput(r), cbrUSEDEF);
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    // Registers again so that the finalization in TearDown has its counterpart.
    dbinpreq::initialization();
}

} // namespace
