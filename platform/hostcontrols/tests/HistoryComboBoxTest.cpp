// History combo boxes over the environment's lists in the settings store,
// and the checks of a combo box's text.
#include "hostcontrols/HistoryComboBox.h"

#include "hostcore/Settings.h"
#include "loom/Dialogs.h"

#include <gtest/gtest.h>

namespace {

class HistoryComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::SettingsStore::instance().reset();
        // The list is reached through a global function and may still hold what an earlier test
        // added, so it is emptied explicitly.
        EnvironmentHistory().SetItems(QStringLiteral("hlTest"), {});
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        kx::DialogScript::clear();
        kx::SettingsStore::instance().reset();
    }
};

TEST_F(HistoryComboBoxTest, ABoxStoresItsTextFirstAndAnotherBoxOffersIt)
{
    THistoryComboBox a;
    a.SetHistoryList(QStringLiteral("hlTest"));
    // The list grows as one; then two, one; then the repeated "one" moves to the front instead of
    // being added twice: one, two.
    for (const char* t : {"one", "two", "one"}) {
        a.setEditText(QString::fromLatin1(t));
        a.UpdateHistory();
    }
    EXPECT_EQ(a.currentText(), "one"); // the text stays
    // Stored in the settings store below the host's key.
    const QString key = AppIniFile()->FileName() + QStringLiteral("\\History Lists\\hlTest");
    // The test saves nothing itself, so UpdateHistory has to have written the list through to the
    // store.
    EXPECT_EQ(kx::SettingsStore::instance().value(key, QStringLiteral("Item0")),
              kx::SettingsValue::string(QStringLiteral("one")));
    // The second box knows the texts only through the list's name. Its own text stays empty, as
    // offering items must not select one.
    THistoryComboBox b;
    b.SetHistoryList(QStringLiteral("hlTest"));
    QStringList offered;
    for (int i = 0; i < b.count(); ++i) offered << b.itemText(i);
    EXPECT_EQ(offered, (QStringList{"one", "two"}));
    EXPECT_EQ(b.currentText(), "");
}

TEST_F(HistoryComboBoxTest, IntegerCheckAcceptsTheRangeOnly)
{
    QComboBox box;
    box.setEditable(true);
    struct Case {
        QString text;
        bool ok;
        int value;
    };
    // Blanks around a number are accepted, both ends of the range belong to it, and 99999999999
    // does not fit a 32-bit int, so it has to be refused and not wrapped into range.
    const QList<Case> cases{{"0", true, 0},    {"65535", true, 65535}, {" 80 ", true, 80}, {"70000", false, 0},
                            {"abc", false, 0}, {"-1", false, 0},       {"", false, 0},     {"99999999999", false, 0}};
    for (const Case& c : cases) {
        // Drops the dialogs recorded for the previous case, so the size checked below counts this
        // case alone.
        kx::DialogScript::clearAsked();
        box.setEditText(c.text);
        // Lies outside the range 0 to 65535, so a refused text that still wrote to the output
        // would show.
        int value = -7;
        EXPECT_EQ(VerifyIntInPropComboBox(&box, 0, 65535, QStringLiteral("Port &number:"), value), c.ok)
            << qPrintable(c.text);
        EXPECT_EQ(value, c.ok ? c.value : -7) << qPrintable(c.text);
        const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
        // Stops here if no dialog was recorded, since asked[0] is read next.
        ASSERT_EQ(asked.size(), c.ok ? 0 : 1) << qPrintable(c.text);
        if (!c.ok) {
            EXPECT_EQ(asked[0].type, mtError);
            // The caption "Port &number:" appears in the message without its mnemonic mark.
            EXPECT_TRUE(asked[0].text.contains("Port number")) << qPrintable(asked[0].text);
        }
    }
}

TEST_F(HistoryComboBoxTest, NonBlankCheckRefusesBlanks)
{
    QComboBox box;
    box.setEditable(true);
    box.setEditText(QStringLiteral("   "));
    // Three blanks count as empty, although the text has a length.
    EXPECT_FALSE(VerifyNonBlankPropComboBox(&box, QStringLiteral("&Host name:")));
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].text, "Host name cannot be blank.");
    box.setEditText(QStringLiteral("h"));
    EXPECT_TRUE(VerifyNonBlankPropComboBox(&box, QStringLiteral("&Host name:")));
    // A single & is dropped, a doubled one becomes a literal &, and the closing colon goes.
    EXPECT_EQ(FieldNameOfCaption(QStringLiteral("&Remote && more:")), "Remote & more");
}

} // namespace
