// The dockable repository window, offscreen: the command does nothing
// before the window exists; the window is made once, with the editor's
// repository frame, and registered with the desktop.
#include "translationstudio/PolyxRepositoryForm.h"

#include "translationkernel/PolyxRepositoryFrame.h"

#include "hostdesign/IDERegistry.h"

#include "StudioTestSupport.h"

namespace {

TEST(RepositoryFormTest, TheWindowIsMadeOnceAndShownByTheCommand)
{
    actnOpenTRepository(); // no window yet: nothing
    EXPECT_EQ(TRepositoryForm, nullptr);
    bool registered = false;
    for (const kx::DesktopFormRecord& r : kx::registeredDesktopForms())
        registered = registered || r.className == QLatin1String("TTRepositoryForm");
    EXPECT_TRUE(registered);
    EXPECT_TRUE(kx::registeredDefaultForms().contains(QStringLiteral("TTRepositoryForm")));

    CreateRepositoryForm();
    TTRepositoryForm* form = TRepositoryForm;
    ASSERT_NE(form, nullptr);
    CreateRepositoryForm();
    EXPECT_EQ(TRepositoryForm, form);
    EXPECT_EQ(RepositoryFrame, form->F);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Translation Repository"));
    EXPECT_EQ(form->F->property("HelpContext").toInt(), 7201);
    EXPECT_FALSE(form->isVisible());
    actnOpenTRepository();
    EXPECT_TRUE(form->isVisible());

    delete form;
    EXPECT_EQ(TRepositoryForm, nullptr);
    EXPECT_EQ(RepositoryFrame, nullptr);
}

} // namespace
