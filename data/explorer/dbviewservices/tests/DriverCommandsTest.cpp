// The connection-name question of Add and Rename: a name another connection
// has is refused with the message, and the question comes again with
// nothing offered.
#include "dbviewservices/DriverCommands.h"

#include "loom/Dialogs.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(DriverCommands, ARefusedNameIsAskedAgainWithNothingOffered)
{
    const QStringList names = {QStringLiteral("Shop"), QStringLiteral("Stock")};
    struct Case {
        QString current;
        QStringList typed;
        QString answer;
        QStringList offered; // the value each question starts with
    };
    const Case cases[] = {
        // A new connection: "shop" is taken (case ignored), then "Sales".
        {QString(), {"shop", "Sales"}, QStringLiteral("Sales"), {"", "", ""}},
        // A rename of Stock: Shop is taken, then the same name in other
        // letters is the rename's answer.
        {QStringLiteral("Stock"), {"Shop", "STOCK"}, QStringLiteral("STOCK"), {"Stock", "", ""}},
    };
    for (const Case& c : cases) {
        kx::DialogScript::clear();
        // The "taken" message takes no answer of the script.
        for (const QString& t : c.typed) kx::DialogScript::pushText(t);
        const QString answer = DriverCommands::AskConnectionName(QStringLiteral("Add"), QStringLiteral("Name:"),
                                                                 c.current, names, QStringLiteral("The name is taken"));
        EXPECT_EQ(answer, c.answer);
        QStringList offered;
        QStringList messages;
        for (const kx::DialogRecord& r : kx::DialogScript::asked()) {
            if (r.kind == kx::DialogKind::Message) messages << r.text;
            else offered << r.value;
        }
        EXPECT_EQ(offered, c.offered.mid(0, c.typed.size()));
        EXPECT_EQ(messages, QStringList{QStringLiteral("The name is taken")});
    }
    kx::DialogScript::clear();
}

} // namespace
