// The host's personality services, identity images, about box and
// command search, and the New gallery's categories, items and templates.
#include "hostcore/Registrations.h"
#include "hostdesign/CurrentPersonality.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectModules.h"
#include "hostdesign/ToolsAPI.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Checks the host's shared registries by filling them through service interfaces or free functions
// and reading them back. That state outlives a single test, so the tests run on a fixture whose
// tear-down empties the personality services, gallery, registrations, identity images and open
// projects. A small trait object carrying an integer shows which of two registered objects a
// lookup returned. Tests that depend on the active project create and open project objects, since
// the current personality and the visibility of gallery items both follow it.
struct ITestTrait : IInterface {
    KX_INTERFACE(ITestTrait, IInterface, "{5E0C2D41-8A7B-4C39-9F16-D2B4A8E7C301}");
    virtual int Value() = 0;
};

class TTestTrait : public TInterfacedObject, public ITestTrait {
public:
    KX_INTERFACES(ITestTrait)
    explicit TTestTrait(int v) : v_(v) {}
    int Value() override { return v_; }

private:
    int v_;
};

class PersonalitiesGalleryTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT has ended the test body early, so a test that stops halfway does
    // not pass its registrations or open projects on to the next one.
    void TearDown() override
    {
        kx::resetPersonalityServices();
        kx::resetGallery();
        kx::clearRegistrations();
        kx::clearIdentityImages();
        kx::closeAllProjects();
    }
};

TEST_F(PersonalitiesGalleryTest, TraitsByPersonalityAndIdReplaceAndGo)
{
    // Holds only while no services object exists, so this check must come before
    // InitPersonalityServices and relies on earlier tests having reset theirs.
    EXPECT_FALSE(PersonalityServices());
    InitPersonalityServices();
    auto ps = Supports<IOTAPersonalityServices>(KestrixIDEServices());
    ASSERT_TRUE(ps);
    ps->AddPersonalityTrait(QStringLiteral("A.Personality"), ITestTrait::IID, IPtr<IInterface>(new TTestTrait(1)));
    EXPECT_TRUE(ps->PersonalityExists(QStringLiteral("a.personality")));
    EXPECT_EQ(PersonalityTrait<ITestTrait>(QStringLiteral("A.Personality"))->Value(), 1);
    // The same personality and trait id as before: the new object takes the old one's place, so
    // the lookup goes from 1 to 2 while the list of ids stays at one entry.
    ps->AddPersonalityTrait(QStringLiteral("A.Personality"), ITestTrait::IID, IPtr<IInterface>(new TTestTrait(2)));
    EXPECT_EQ(PersonalityTrait<ITestTrait>(QStringLiteral("A.Personality"))->Value(), 2);
    EXPECT_EQ(ps->TraitIds(QStringLiteral("A.Personality")).size(), 1);
    // Counts the whole registration list, so it needs an empty list at the start. Replacing the
    // trait must not leave a third record.
    EXPECT_EQ(kx::registrations().size(), 2); // the personality and its one trait
    // The loader's removal takes both away.
    kx::removeRegistrationsOf(QString());
    // Asked through the ps obtained before the removal, which shows that the live service itself
    // loses the entries and not just the registration list.
    EXPECT_FALSE(ps->PersonalityExists(QStringLiteral("A.Personality")));
    EXPECT_FALSE(PersonalityTrait<ITestTrait>(QStringLiteral("A.Personality")));
    // Taking a trait away does not make a personality.
    ps->AddPersonalityTrait(QStringLiteral("B.Personality"), ITestTrait::IID, nullptr);
    EXPECT_FALSE(ps->PersonalityExists(QStringLiteral("B.Personality")));
}

TEST_F(PersonalitiesGalleryTest, TheCurrentPersonalityIsTheActiveProjects)
{
    InitPersonalityServices();
    const auto current = Supports<IOTACurrentPersonalityServices>(KestrixIDEServices());
    ASSERT_TRUE(current);
    EXPECT_EQ(Supports<IOTACurrentPersonalityServices>(PersonalityServices()).get(), current.get());
    EXPECT_EQ(current->GetCurrentPersonality(), QString()) << "no project is active";
    const IPtr<IOTAProject> pascal = kx::newProject(QStringLiteral("/tmp/cp/pascal.oproj"));
    const IPtr<IOTAProject> cpp = kx::newProject(QStringLiteral("/tmp/cp/cpp.cvproj"));
    // Only the second project gets an explicit personality; the first one relies on the default,
    // which the next check expects to be sOrnithPersonality. The cast is valid only because
    // kx::newProject creates a TConfigurableProject behind the interface.
    static_cast<TConfigurableProject*>(cpp.get())->SetPersonality(sCorvanePersonality);
    kx::openProject(pascal);
    EXPECT_EQ(current->GetCurrentPersonality(), sOrnithPersonality);
    kx::openProject(cpp);
    EXPECT_EQ(current->GetCurrentPersonality(), sCorvanePersonality);
    // Both projects are still open here. Switching the active one back, without opening anything,
    // must change the answer of the service pointer fetched at the start.
    kx::hostModuleServices()->MainProjectGroup()->SetActiveProject(pascal);
    EXPECT_EQ(current->GetCurrentPersonality(), sOrnithPersonality);
    kx::closeAllProjects();
    EXPECT_EQ(current->GetCurrentPersonality(), QString());
}

TEST_F(PersonalitiesGalleryTest, AboutBoxAndCommandSearchAreHostServices)
{
    auto about = Supports<IOTAAboutBoxServices>(KestrixIDEServices());
    auto search = Supports<IOTACommandSearchServices>(KestrixIDEServices());
    ASSERT_TRUE(about && search);
    const int a = about->AddPluginInfo(QStringLiteral("A"), QString(), QImage());
    const int b = about->AddPluginInfo(QStringLiteral("B"), QString(), QImage());
    about->RemovePluginInfo(a);
    // An index that was not handed out is ignored: two entries added and one removed leave exactly
    // one.
    about->RemovePluginInfo(1234);
    ASSERT_EQ(kx::aboutBoxEntries().size(), 1);
    // The index works as a handle, not a position: B now stands first in the list but keeps the
    // number it was given when added.
    EXPECT_EQ(kx::aboutBoxEntries()[0].index, b);
    kx::setHostServiceHidden(IOTACommandSearchServices::IID, true);
    EXPECT_FALSE(KestrixIDEServices()->SupportsService(IOTACommandSearchServices::IID));
    // Hiding applies to the host's services as a whole, so it is undone here; otherwise later code
    // asking for command search would not find it.
    kx::setHostServiceHidden(IOTACommandSearchServices::IID, false);
}

TEST_F(PersonalitiesGalleryTest, IdentityImagesIgnoreTheNamesCase)
{
    QImage i(1, 1, QImage::Format_ARGB32);
    i.fill(Qt::green);
    kx::setIdentityImage(QStringLiteral("P"), QStringLiteral("Icon"), i);
    EXPECT_TRUE(Identity(QStringLiteral("p")).HasImage(QStringLiteral("ICON")));
    EXPECT_FALSE(Identity(QStringLiteral("Q")).HasImage(QStringLiteral("ICON")));
    // The personality is known but the image name is not, and the result is a null image rather
    // than an error.
    EXPECT_TRUE(Identity(QStringLiteral("P")).Image(QStringLiteral("Other")).isNull());
}

class TVisibleWithoutProject : public TGalleryItem {
public:
    // The active project arrives as a null pointer when none is open, so this item shows only
    // until a project is opened.
    bool IsVisible(const IPtr<IOTAProject>& p) override { return !p; }
};

TEST_F(PersonalitiesGalleryTest, ItemsNeedTheirCategoriesAndAnUnusedId)
{
    auto m = GalleryCategoryManager();
    auto root = m->AddCategory(nullptr, QStringLiteral("Root"), QStringLiteral("Root"), 0);
    // The id differs only in case, so the call returns the existing category instead of making a
    // second one.
    EXPECT_EQ(m->AddCategory(nullptr, QStringLiteral("root"), QStringLiteral("Again"), 1), root);
    auto make = [] { return std::make_unique<TVisibleWithoutProject>(); };
    EXPECT_TRUE(RegisterNewHandler(QStringLiteral("Item"), QStringLiteral("TItem"), make, {root},
                                   QStringLiteral("ICON"), QStringLiteral("Item"), true, QStringLiteral("desc")));
    EXPECT_FALSE(RegisterNewHandler(QStringLiteral("item"), QStringLiteral("TItem"), make, {root}, QString(), QString(),
                                    true, QString()));
    // One null category refuses the whole registration although root is valid. The visible list
    // below holds only the first item, so nothing was half registered under root.
    EXPECT_FALSE(RegisterNewHandler(QStringLiteral("Other"), QStringLiteral("TItem"), make, {root, nullptr}, QString(),
                                    QString(), 1u, QString()));
    EXPECT_EQ(VisibleNewItems(QStringLiteral("Root")), QStringList{QStringLiteral("Item")});
    kx::openProject(kx::newProject(QStringLiteral("/tmp/x.oproj")));
    EXPECT_TRUE(VisibleNewItems(QStringLiteral("Root")).isEmpty());
    UnregisterNewHandler(QStringLiteral("ITEM"));
    EXPECT_TRUE(RegisteredNewItems().isEmpty());
}

} // namespace
