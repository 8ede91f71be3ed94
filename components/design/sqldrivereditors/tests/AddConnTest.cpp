// The new-connection dialog: the first driver is never offered, the
// incoming driver is chosen, and an empty name or Cancel changes nothing.
#include "sqldrivereditors/AddConn.h"

#include "loom/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

TEST(AddConnTest, TheFirstDriverIsNeverOfferedAndOnlyANamedConnectionIsAccepted)
{
    struct Case {
        QString typed;
        TModalResult result;
        bool want;
    };
    // Accepted, refused for an empty name although OK was pressed, and refused by Cancel although
    // a name was typed.
    const Case cases[] = {
        {QStringLiteral("Orders Zoë"), mrOk, true}, {QString(), mrOk, false}, {QStringLiteral("X"), mrCancel, false}};
    for (const Case& c : cases) {
        // Each case starts with an empty script, so record 0 of asked() below belongs to this
        // case's dialog.
        kx::DialogScript::clear();
        QStringList offered;
        QString chosen;
        kx::DialogAnswer a;
        a.result = c.result;
        // Reads the list and its preselected entry before typing the name, so both show the
        // dialog's initial state.
        a.onForm = [&](QWidget* w) {
            auto* drivers = w->findChild<QComboBox*>(QStringLiteral("DriverList"));
            for (int i = 0; i < drivers->count(); ++i) offered.append(drivers->itemText(i));
            chosen = drivers->currentText();
            w->findChild<QLineEdit*>(QStringLiteral("ConnectionName"))->setText(c.typed);
        };
        kx::DialogScript::push(a);
        // Sqlite is the last of the three drivers, so finding it chosen shows that the incoming
        // driver was selected, not merely the first one offered, MySQL.
        QString driver = QStringLiteral("Sqlite"), name = QStringLiteral("old");
        EXPECT_EQ(AddConn::GetNewConnectionName(nullptr, {"Firebird", "MySQL", "Sqlite"}, driver, name), c.want);
        EXPECT_EQ(offered, (QStringList{"MySQL", "Sqlite"}));
        EXPECT_EQ(chosen, QStringLiteral("Sqlite"));
        // A refused dialog must leave the caller's name at "old".
        EXPECT_EQ(name, c.want ? c.typed : QStringLiteral("old"));
        EXPECT_EQ(kx::DialogScript::asked().value(0).caption, QStringLiteral("New Connection"));
    }
    kx::DialogScript::clear();
}

} // namespace
