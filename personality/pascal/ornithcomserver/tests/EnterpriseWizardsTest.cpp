// Tests of the enterprise wizards: the transactional creators against their
// golden files and the parser, the three wizards run with a scripted dialog
// (categories made only when missing, cancelled dialogs, the forced
// instancing), their registration, and the install command in the Run menu.
#include "ComTestSupport.h"

#include "ornithcomserver/PasEnterprise.h"

#include "comserverbase/ComEntConst.h"
#include "hostcore/HostEvents.h"
#include "hostdesign/MainMenu.h"

#include <QTemporaryDir>

namespace {

// Gives each test an empty gallery, fresh COM support and a temporary directory. Creators that the
// wizards hand over are caught in made_ instead of being turned into modules, so a test can
// inspect them or ask them for source. Dialogs are replaced through scriptDialog, which has to be
// called before a wizard is executed.
class EnterpriseWizardsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points the start-up directory at the temporary one before the resets.
        qputenv("KPX_STARTUP_DIR", dir_.path().toUtf8());
        kx::resetGallery();
        kx::resetComSupport();
        // The lambda captures this, so it must not be called once the fixture is gone; SetUp
        // installs a new one for the next test.
        kx::comCreatorSink() = [this](const IPtr<IOTAModuleCreator>& c) { made_.append(c); };
    }
    void TearDown() override
    {
        // The sink and the scripted dialog both refer to this fixture, so the support is reset
        // while its members still exist.
        kx::resetComSupport();
        kx::resetGallery();
        comtest::closeProjects();
        qunsetenv("KPX_STARTUP_DIR");
    }
    // A dialog that answers Result with the given class and instancing.
    void scriptDialog(int Result, const QString& Class, const QString& Instancing = QStringLiteral("ciMultiInstance"))
    {
        // The answers are captured by value because the lambda runs later, inside Execute, when
        // the arguments of scriptDialog are gone. In these tests a Result of 1 accepts the dialog
        // and 2 cancels it.
        kx::comWizardDialog() = [=, this](int Kind, const QString&) {
            // Records each request, so a test can tell how many dialogs were asked for and of
            // which kind.
            kinds_.append(Kind);
            auto d = new TComWizardDialog;
            d->Result = Result;
            d->Class = Class;
            d->Inst = Instancing;
            // Keeps the latest dialog alive after the wizard has dropped it, so its title, labels
            // and help context can be checked afterwards.
            dialog_ = IPtr<TComWizardDialog>(d);
            return IPtr<IComWizard>(d);
        };
    }
    // Full path of a name inside the temporary directory.
    QString file(const QString& Name) const { return QDir(dir_.path()).filePath(Name); }
    QTemporaryDir dir_;
    QList<IPtr<IOTAModuleCreator>> made_;
    QList<int> kinds_;
    IPtr<TComWizardDialog> dialog_;
};

// The two units keep separate lists filled from the same resource. Indexes 0 and 1 must agree
// between them, and index 2 must be empty even though the resource text ends with a separator.
TEST_F(EnterpriseWizardsTest, BothUnitsLoadTheirOwnTemplateTables)
{
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(PasMts::MtsTemplate(i).isEmpty());
        EXPECT_EQ(PasMts::MtsTemplate(i), PasMtsRdm::MtsTemplate(i));
    }
    EXPECT_EQ(PasMts::MtsTemplate(2), QString());
}

TEST_F(EnterpriseWizardsTest, TransactionalObjectSource)
{
    comtest::openServerProject(dir_.path(), true, QStringLiteral("Account"));
    PasMts::TPascalMTSAutoObjectCreator c(file(QStringLiteral("AccountImpl.pas")), QStringLiteral("Account"),
                                          QStringLiteral("ciMultiInstance"), QStringLiteral("tmApartment"), false);
    const QString text = c.GetSource()->GetSource();
    // The template's member placeholder turns into "protected" and an empty line here, and the
    // ancestor list names the interface IAccount.
    EXPECT_TRUE(text.contains(QStringLiteral("  TAccount = class(TMtsAutoObject, IAccount)\n  protected\n\n  end;")))
        << qPrintable(text);
    comtest::expectGolden(QStringLiteral("mtsobject.pas"), text);
    comtest::expectParses(text, QStringLiteral("AccountImpl"));
}

// The creator is tried twice with the same arguments. The project without the library gives no
// file, and the one with it gives the full unit.
TEST_F(EnterpriseWizardsTest, TransactionalDataModuleNeedsTheRemoteInterfaceModule)
{
    comtest::openServerProject(dir_.path(), false);
    PasMtsRdm::TPascalMTSRemoteDataModuleCreator none(file(QStringLiteral("Pool.pas")), QStringLiteral("Pool"),
                                                      QStringLiteral("ciMultiInstance"), QStringLiteral("tmApartment"));
    // The missing module shows up as a null file, not as an exception.
    EXPECT_FALSE(none.GetSource());
    comtest::openServerProject(dir_.path(), true);
    PasMtsRdm::TPascalMTSRemoteDataModuleCreator c(file(QStringLiteral("Pool.pas")), QStringLiteral("Pool"),
                                                   QStringLiteral("ciMultiInstance"), QStringLiteral("tmApartment"));
    EXPECT_EQ(c.GetAncestorName(), QStringLiteral("MTSDataModule"));
    EXPECT_EQ(c.GetFormName(), QStringLiteral("Pool"));
    const QString text = c.GetSource()->GetSource();
    // IPool is simply the class name with an "I" in front, as the template writes it, so the class
    // declaration does not depend on an interface of that name being found.
    EXPECT_TRUE(text.contains(QStringLiteral("  TPool = class(TMtsDataModule, IPool)\n")))
        << "without consulting the type library";
    EXPECT_TRUE(text.contains(QStringLiteral("var\n  Pool: TPool;\n")));
    comtest::expectGolden(QStringLiteral("mtsdatamodule.pas"), text);
    comtest::expectParses(text, QStringLiteral("Pool"));
}

// Covers both sides of the constructor's lookups: an empty gallery, where both categories are
// made, and one that already has them under other display names.
TEST_F(EnterpriseWizardsTest, RemoteDataModuleWizardMakesMissingCategoriesOnly)
{
    {
        // The inner block ends the life of the first wizard and its category pointers before the
        // gallery beneath them is reset.
        PasRDM::TPascalNewRemoteDataModule w;
        auto manager = GalleryCategoryManager();
        auto db = manager->FindCategory(QStringLiteral("Kestrix.Ornith.Database"));
        ASSERT_TRUE(db);
        // Proves that the database category was attached to the one created just before it.
        EXPECT_EQ(db->GetParent()->GetIDString(), QStringLiteral("Kestrix.Ornith.New"));
        EXPECT_EQ(w.Kind, 3);
        EXPECT_EQ(w.IDString, QStringLiteral("Kestrix.Ornith.RemoteDataModule"));
        EXPECT_EQ(w.GetParentInterface(), QStringLiteral("IAppServer"));
    }
    kx::resetGallery();
    auto manager = GalleryCategoryManager();
    // Display names differ from the wizard's own, so an overwritten category would be noticed
    // below.
    auto mine = manager->AddCategory(nullptr, QStringLiteral("Kestrix.Ornith.New"), QStringLiteral("Mine"), 5);
    manager->AddCategory(mine, QStringLiteral("Kestrix.Ornith.Database"), QStringLiteral("My data"), 5);
    PasRDM::TPascalNewRemoteDataModule w;
    EXPECT_EQ(manager->FindCategory(QStringLiteral("Kestrix.Ornith.New"))->GetDisplayName(), QStringLiteral("Mine"));
    EXPECT_EQ(manager->FindCategory(QStringLiteral("Kestrix.Ornith.Database"))->GetDisplayName(),
              QStringLiteral("My data"));
    // Still the two added by hand: the constructor created no duplicates.
    EXPECT_EQ(manager->GetCategories().size(), 2);
}

// Runs the wizard cancelled and then accepted in the same project. The cancelled run must leave no
// creator, no class record and no type library, so what is counted after the second run comes from
// that run alone.
TEST_F(EnterpriseWizardsTest, RemoteDataModuleWizardRunsAndCancels)
{
    comtest::openServerProject(dir_.path(), false);
    scriptDialog(2, QStringLiteral("Server"));
    PasRDM::TPascalNewRemoteDataModule cancelled;
    cancelled.Execute();
    EXPECT_TRUE(made_.isEmpty());
    EXPECT_TRUE(kx::coClassFileInfos().isEmpty());
    EXPECT_EQ(GetTypeLibModule(ActiveProject()), nullptr) << "a cancelled wizard changes nothing";

    scriptDialog(1, QStringLiteral("Server"));
    PasRDM::TPascalNewRemoteDataModule w;
    w.Execute();
    // Two entries, because the cancelled run had asked for its dialog too.
    EXPECT_EQ(kinds_, (QList<int>{6, 6}));
    EXPECT_EQ(dialog_->Title, QStringLiteral("Remote Data Module Wizard"));
    EXPECT_EQ(dialog_->ObjectLabel, QStringLiteral("Remote Data Module"));
    EXPECT_EQ(dialog_->HelpContext, 13434);
    EXPECT_TRUE(dialog_->Description.startsWith(
        QStringLiteral("Use the Remote Data Module wizard to create an application server")));
    ASSERT_EQ(made_.size(), 1);
    auto* creator = dynamic_cast<PasProCrtrs::TPascalRemoteDataModuleCreator*>(made_[0].get());
    ASSERT_TRUE(creator);
    // The sink only stored the creator, so the test asks for the source itself.
    const QString text = creator->NewImplSource({}, {}, {});
    EXPECT_TRUE(text.contains(QStringLiteral("  TServer = class(TRemoteDataModule, IServer)\n"))) << qPrintable(text);
    comtest::expectParses(text, QStringLiteral("Unit1"));
    ASSERT_EQ(kx::coClassFileInfos().size(), 1);
    // This entry is written by EndWizard after the inherited part has finished.
    EXPECT_EQ(kx::coClassFileInfos()[0].className, QStringLiteral("Server"));
    EXPECT_EQ(kx::coClassFileInfos()[0].file, file(QStringLiteral("Unit1.pas")));
}

// The dialog answers ciSingleInstance on purpose. The wizard must replace it, which is followed
// from its Data through the creator to the factory call in the generated text.
TEST_F(EnterpriseWizardsTest, TransactionalObjectAlwaysGetsMultiInstance)
{
    comtest::openServerProject(dir_.path(), true);
    scriptDialog(1, QStringLiteral("Ledger"), QStringLiteral("ciSingleInstance"));
    PasMts::TPascalNewMTSAutoObject w;
    w.Execute();
    EXPECT_EQ(w.Data.Instancing, QStringLiteral("ciMultiInstance"));
    EXPECT_EQ(w.Data.TransactionModel, QStringLiteral("tmRequiresTransaction"));
    ASSERT_EQ(made_.size(), 1);
    auto* creator = dynamic_cast<PasMts::TPascalMTSAutoObjectCreator*>(made_[0].get());
    ASSERT_TRUE(creator);
    EXPECT_EQ(creator->Instancing(), QStringLiteral("ciMultiInstance"));
    EXPECT_TRUE(creator->NewImplSource({}, {}, {}).contains(QStringLiteral("    ciMultiInstance, tmApartment);")));
}

// A name with spaces is not a Pascal identifier, so Execute has to throw before a creator reaches
// the sink.
TEST_F(EnterpriseWizardsTest, BadClassNameStopsTheWizard)
{
    comtest::openServerProject(dir_.path(), true);
    scriptDialog(1, QStringLiteral("Not An Ident"));
    PasMtsRdm::TPascalNewMTSRemoteDataModule w;
    EXPECT_THROW(w.Execute(), EInvalidIdent);
    EXPECT_TRUE(made_.isEmpty());
}

// With transaction services off, the three wizards still register but there is no start-up object
// for the install command.
TEST_F(EnterpriseWizardsTest, WizardsRegisterAtTypeLibraryStartupWithoutTransactionServices)
{
    // Must precede IDERegister, which decides from the platform whether to make the start-up
    // object.
    kx::setMTSPlatform(false);
    PasMts::IDERegister();
    EXPECT_EQ(PasMts::ProductStartup(), nullptr);
    kx::runTypeLibStartup();
    const auto wizards = RegisteredComWizards();
    // The order checked below is the order of registration: remote data module, transactional
    // object, transactional data module.
    ASSERT_EQ(wizards.size(), 3);
    EXPECT_EQ(wizards[0]->IDString, QStringLiteral("Kestrix.Ornith.RemoteDataModule"));
    EXPECT_EQ(wizards[1]->IDString, QStringLiteral("Kestrix.Ornith.MTSAutoObject"));
    EXPECT_EQ(wizards[2]->IDString, QStringLiteral("Kestrix.Ornith.MTSDataModule"));
    EXPECT_EQ(wizards[2]->Category, QStringLiteral("Kestrix.Ornit.Multitier"));
    EXPECT_EQ(wizards[1]->Name, ComEntConst::SMTSAutoObjectWizardName);
    for (TComGalleryItem* w : wizards) {
        EXPECT_EQ(w->Personality, QStringLiteral("Ornith.Personality"));
        EXPECT_EQ(w->Page, QStringLiteral("Multitier"));
    }
    // Dropping the wizard list must also take the wizards out of the global registry.
    PasEntReg::finalization();
    EXPECT_TRUE(RegisteredComWizards().isEmpty());
    // Restores the package state that the line above removed, for the tests that run after this
    // one.
    PasEntReg::initialization();
}

// Follows the command from registration, through the main form event, to its place in the menu.
// Afterwards it checks shutdown and a menu that lacks the separator.
TEST_F(EnterpriseWizardsTest, InstallCommandGoesBeforeTheRenamedSeparator)
{
    // True builds the menu with the separator, false further down builds it without.
    kx::resetMainMenu(true);
    kx::setMTSPlatform(true);
    PasMts::IDERegister();
    ASSERT_NE(PasMts::ProductStartup(), nullptr);
    // The command module does not exist until this event arrives, so the checks on it have to come
    // after.
    kx::fireMainFormCreated();
    TMtsCommands* commands = PasMts::ProductStartup()->MTSCommands();
    ASSERT_NE(commands, nullptr);
    TMainMenu* menu = kx::HostMainMenu();
    // The separator is still in the menu but carries a new name, so the old name finds nothing and
    // the new one does.
    EXPECT_EQ(menu->FindItem(QStringLiteral("RunParametersSeparator")), nullptr);
    TMenuItem* renamed = menu->FindItem(PasMts::sbMTSInstallObjects);
    ASSERT_NE(renamed, nullptr);
    TMenuItem* run = renamed->Parent();
    // Counting back from the separator gives the layout. If it sits at index 6, the install
    // command must be at 5 and the parameters item at 4.
    const int at = run->IndexOf(renamed);
    ASSERT_GT(at, 0);
    EXPECT_EQ(run->Items(at - 1)->Action(), commands->InstallObjectsAction());
    EXPECT_EQ(run->Items(at - 2)->Name(), QStringLiteral("RunParametersItem"));
    // Shutting the package down frees the command module.
    PasMts::finalization();
    EXPECT_EQ(PasMts::ProductStartup(), nullptr);
    // Brings the package back to its initialised state after the shutdown tested above.
    PasMts::initialization();

    // Without the separator nothing is added and nothing is left behind.
    kx::resetMainMenu(false);
    PasMts::TProductStartup lone;
    // The handler is called directly instead of through the event, so nothing but this local
    // object is exercised.
    lone.OrnithStartup(nullptr);
    EXPECT_EQ(lone.MTSCommands(), nullptr);
}

} // namespace
