// Tests of the host's form designers: found by their module's file, the
// form's name, class, ancestors and components, renames.
#include "hostdesign/FormDesigner.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

TEST(FormDesignerTest, ModulesAnswerTheirFormsDesigner)
{
    EXPECT_FALSE(FindModuleDesigner(QStringLiteral("/src/Form1.pas")));
    const auto d =
        kx::openFormDesigner(QStringLiteral("/src/Form1.pas"), QStringLiteral("ActiveFormX"),
                             QStringLiteral("TActiveFormX"), {QStringLiteral("TActiveForm"), QStringLiteral("TForm")});
    d->AddComponent(QStringLiteral("Provider1"));
    const auto form = Supports<IForm>(FindModuleDesigner(QStringLiteral("/SRC/form1.pas")));
    ASSERT_TRUE(form);
    EXPECT_FALSE(FindModuleDesigner(QStringLiteral("/src/Form2.pas")));
    EXPECT_EQ(form->GetAncestorClassNames(), (QStringList{QStringLiteral("TActiveForm"), QStringLiteral("TForm")}));
    EXPECT_TRUE(form->HasComponent(QStringLiteral("provider1")));
    EXPECT_FALSE(form->HasComponent(QStringLiteral("Provider")));
    form->SetFormName(QStringLiteral("Panel"));
    EXPECT_EQ(form->GetFormName(), QStringLiteral("Panel"));
    EXPECT_EQ(form->GetFormClassName(), QStringLiteral("TPanel"));
    // A class rename reaches the form's class only when it names it.
    const auto classes = Supports<IDesignerClasses>(form);
    ASSERT_TRUE(classes);
    classes->RenameClass(QStringLiteral("TOther"), QStringLiteral("TThing"));
    EXPECT_EQ(form->GetFormClassName(), QStringLiteral("TPanel"));
    classes->RenameClass(QStringLiteral("tpanel"), QStringLiteral("TBoard"));
    EXPECT_EQ(form->GetFormClassName(), QStringLiteral("TBoard"));
    EXPECT_EQ(d->ClassRenames(), (QStringList{QStringLiteral("TOther=TThing"), QStringLiteral("tpanel=TBoard")}));
    // Opening the file again replaces its designer; closing forgets them all.
    const auto again =
        kx::openFormDesigner(QStringLiteral("/src/Form1.pas"), QStringLiteral("F"), QStringLiteral("TF"), {});
    EXPECT_EQ(Supports<IForm>(FindModuleDesigner(QStringLiteral("/src/Form1.pas")))->GetFormName(),
              QStringLiteral("F"));
    kx::closeFormDesigners();
    EXPECT_FALSE(FindModuleDesigner(QStringLiteral("/src/Form1.pas")));
}
