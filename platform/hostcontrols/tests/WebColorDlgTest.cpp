// The web colour dialog answered through the dialog service.
#include "hostcontrols/WebColorDlg.h"

#include "loom/Dialogs.h"

#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

// Builds an answer that selects a colour by name and accepts. A failed ASSERT in the lambda leaves
// only the lambda, so the calling test runs on.
kx::DialogAnswer pick(const QString& Name)
{
    kx::DialogAnswer a;
    a.result = mrOk;
    // Name is captured by value because the lambda runs after pick has returned.
    a.onForm = [Name](QWidget* form) {
        auto* list = form->findChild<QListWidget*>("ColorList");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 138);
        // MatchFixedString ignores case, so "navy" finds the item "Navy"; exactly one item may
        // match.
        const auto items = list->findItems(Name, Qt::MatchFixedString);
        ASSERT_EQ(items.size(), 1);
        list->setCurrentItem(items.first());
    };
    return a;
}

} // namespace

TEST(WebColorDlg, AcceptedChoiceGivesItsText)
{
    // The script is static and shared between tests; the count of asked() below relies on this
    // reset.
    kx::DialogScript::clear();
    TWebColorDlg dlg;
    int accepted = 0;
    dlg.OnAccept = [&](TWebColorDlg*) { ++accepted; };
    kx::DialogScript::push(pick("navy"));
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.SelectedColor, QStringLiteral("Navy"));
    // With names off, the same kind of choice comes back as hex: Red gives #FF0000.
    dlg.AllowColorNames = false;
    kx::DialogScript::push(pick("Red"));
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.SelectedColor, QStringLiteral("#FF0000"));
    EXPECT_EQ(accepted, 2);

    // No result is set here; the default one must count as acceptance.
    kx::DialogAnswer typed;
    typed.onForm = [](QWidget* form) { form->findChild<QLineEdit*>("ColorEdit")->setText("#123456"); };
    kx::DialogScript::push(typed);
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.SelectedColor, QStringLiteral("#123456"));
    ASSERT_EQ(kx::DialogScript::asked().size(), 3);
    EXPECT_EQ(kx::DialogScript::asked().last().kind, kx::DialogKind::Form);

    // A text that names no colour is not made black: it stays as typed.
    typed.onForm = [](QWidget* form) { form->findChild<QLineEdit*>("ColorEdit")->setText("nocolour"); };
    kx::DialogScript::push(typed);
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.SelectedColor, QStringLiteral("nocolour"));
}

TEST(WebColorDlg, CancelKeepsTheColour)
{
    kx::DialogScript::clear();
    TWebColorDlg dlg;
    dlg.SelectedColor = QStringLiteral("Teal");
    // One pushed answer serves one Execute, so the second call below finds the script empty.
    kx::DialogScript::push(mrCancel);
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(dlg.SelectedColor, QStringLiteral("Teal"));
    // Headless and unscripted: cancelled.
    EXPECT_FALSE(dlg.Execute());
}
