// The bound controls write through their fields and refuse what the field
// refuses; the history combo keeps its list newest first.
#include "hostcontrols/PropControls.h"

#include <QApplication>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Widgets need a QApplication, so one is made unless the process already has one. argc and argv
// are static because QApplication keeps referring to them for as long as it lives. The cast gives
// null if only a QCoreApplication exists, which the tests assert against first.
QApplication* controlsApp()
{
    static int argc = 1;
    static char name[] = "hostcontrols_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = qApp ? nullptr : new QApplication(argc, argv);
    (void)a;
    return qobject_cast<QApplication*>(qApp);
}

// The set comes first because every field takes its address: members are constructed in this order
// and destroyed in reverse. The ordinals 0, 1 and 3 leave a gap, so position and ordinal differ
// for "Replace".
struct ControlFields {
    TRegistryPropSet set{QStringLiteral("S"), 1, QStringLiteral("Software\\Test\\Controls")};
    TBooleanPropField flag{&set, QStringLiteral("Flag"), QStringLiteral("Flag"), false};
    TIntegerPropField size{&set, QStringLiteral("Size"), QStringLiteral("Size"), 8, 2, 128};
    TStringPropField file{&set, QStringLiteral("File"), QStringLiteral("File"), QString()};
    TEnumPropField kind{&set,
                        QStringLiteral("Kind"),
                        QStringLiteral("Kind"),
                        {{QStringLiteral("Skip"), 0}, {QStringLiteral("Add"), 1}, {QStringLiteral("Replace"), 3}},
                        1};
};

} // namespace

TEST(PropControlsTest, CheckBoxAndEditWriteThroughTheirFields)
{
    ASSERT_NE(controlsApp(), nullptr);
    ControlFields f;
    int changes = 0;
    f.flag.OnChange = f.size.OnChange = [&](TPropField*) { ++changes; };
    TPropCheckBox check;
    check.SetField(&f.flag);
    EXPECT_FALSE(check.isChecked());
    check.click();
    EXPECT_TRUE(f.flag.Value());

    TPropEdit edit;
    edit.SetField(&f.size);
    EXPECT_EQ(edit.text(), QStringLiteral("8"));
    struct Case {
        const char* text;
        bool accepted;
        int value;
    };
    // 200 is above the limit of 128 and "x" is no number, so both leave the 64 committed before
    // them in the field.
    for (const Case& c : {Case{"64", true, 64}, Case{"200", false, 64}, Case{"x", false, 64}, Case{" 2 ", true, 2}}) {
        edit.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(edit.Commit(), c.accepted) << c.text;
        EXPECT_EQ(f.size.Value(), c.value) << c.text;
        // An accepted text stays as typed, even " 2 " with its blanks; a refused one is replaced
        // by the field's value.
        EXPECT_EQ(edit.text(), c.accepted ? QString::fromLatin1(c.text) : QString::number(c.value)) << c.text;
    }
    // One click and the commits of 64 and 2; the refused commits report nothing.
    EXPECT_EQ(changes, 3);
}

TEST(PropControlsTest, RadioGroupShowsAndSetsTheEnumerationOrdinals)
{
    ASSERT_NE(controlsApp(), nullptr);
    ControlFields f;
    TPropRadioGroup group;
    // Two captions for three values: the third button falls back to the name in the enumeration,
    // "Replace".
    group.SetField(&f.kind, {QStringLiteral("&Skip"), QStringLiteral("&Add")});
    EXPECT_EQ(group.ItemIndex(), 1);
    group.SetItemIndex(2);
    EXPECT_EQ(f.kind.Value(), 3); // the ordinal, not the position
    const auto buttons = group.findChildren<QRadioButton*>();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[2]->text(), QStringLiteral("Replace"));
    f.kind.SetValue(0);
    // The field was set directly, not through the group, and this call makes the group show it.
    group.UpdateControl();
    EXPECT_EQ(group.ItemIndex(), 0);
}

TEST(PropControlsTest, HistoryComboPutsCommittedTextsFirst)
{
    ASSERT_NE(controlsApp(), nullptr);
    ControlFields f;
    THistoryManager history(QStringLiteral("H"), QStringLiteral("Software\\Test\\History"), 3);
    // Declared after the field and the history it is bound to, so it is destroyed before them.
    THistoryPropComboBox combo;
    combo.SetField(&f.file, &history, QStringLiteral("hlFiles"));
    // With a limit of 3 the list runs a; b, a; a, b; c, a, b; and "d.tmx" then pushes out "b.tmx",
    // the oldest.
    for (const char* s : {"a.tmx", "b.tmx", "a.tmx", "c.tmx", "d.tmx"}) {
        combo.setEditText(QString::fromLatin1(s));
        combo.Commit();
    }
    EXPECT_EQ(f.file.Value(), QStringLiteral("d.tmx"));
    EXPECT_EQ(history.Items(QStringLiteral("hlFiles")), (QStringList{"d.tmx", "c.tmx", "a.tmx"}));
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("d.tmx"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("d.tmx"));
}
