// The package's registration: IDERegister's steps in their order, what the
// main form's creation adds, the tear-down at its destruction (once), and a
// package going without the tear-down, which runs it first.
#include "webpagedesigner/HtmlIdeRegister.h"
#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HTMLDesignerOptions.h"
#include "webpagedesigner/HTMLMarkupCreators.h"
#include "webpagedesigner/HTMLModule.h"
#include "webpagedesigner/HTMLModuleExplorerEntry.h"
#include "webpagedesigner/HtmlPalette.h"

#include "hostcore/Registrations.h"
#include "hostdesign/EditorSubViews.h"
#include "loom/Classes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The name under which PackageScope books registrations and recorded looks them up; both have to
// use the same one.
const QString kPackage = u"webpagedesigner.registration"_s;

// Compared as a whole list, so a step added, dropped or moved in IDERegister has to be repeated
// here.
const QStringList kRegistration{u"RegisterClasses"_s,
                                u"MainFormCreated.Add"_s,
                                u"MainFormDestroyed.Add"_s,
                                u"RegisterHtmlModuleHandlers"_s,
                                u"RegisterMarkupGalleryItems"_s,
                                u"RegisterMarkupContainers"_s,
                                u"RegisterHTMLEditorView"_s,
                                u"RegisterHTMLDesignerAddInOptions"_s,
                                u"RegisterHTMLFormatterAddInOptions"_s,
                                u"RegisterDesktopFormClass"_s,
                                u"RegisterHTMLDesignerOptionsPage"_s,
                                u"RegisterHTMLFormatterOptionsPage"_s};
// Not the registration in reverse: the markup containers, for one, go before the options pages.
// The gallery items and the desktop form class have no step of their own here and stay until the
// package is finalized.
const QStringList kTearDown{u"UnRegisterHTMLFormatterAddInOptions"_s,
                            u"UnRegisterHTMLDesignerAddInOptions"_s,
                            u"UnRegisterMarkupContainers"_s,
                            u"UnRegisterHTMLFormatterOptionsPage"_s,
                            u"UnRegisterHTMLDesignerOptionsPage"_s,
                            u"UnRegisterHTMLEditorView"_s,
                            u"UnRegisterHtmlModuleHandlers"_s,
                            u"FreeTagEditorFrm"_s,
                            u"FreeHTMLModuleExplor"_s};

bool designViewRegistered()
{
    for (const IPtr<INTACustomEditorSubView>& v : kx::editorSubViews())
        if (v->GetViewIdentifier() == sHTMLDesignerViewId) return true;
    return false;
}

// The package's units going, in its finalization order: the registration
// first, then the gallery's items and the Structure view's explorer.
void finalizeThePackage()
{
    HtmlIdeRegister::finalization();
    HTMLMarkupCreators::finalization();
    HTMLModuleExplorer::finalization();
}

// Kind and name joined by a space, as in view TagEditorFrm; the tests look for such strings and
// filter them by kind.
QStringList recorded()
{
    QStringList l;
    for (const kx::Registration& r : kx::registrationsOf(kPackage)) l << r.kind + u' ' + r.name;
    return l;
}

class HtmlIdeRegisterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The snippets are read from this folder when the main form is created, so the variable
        // must be set by then.
        qputenv("KPX_TEMPLATE_DIR", QByteArray(KX_SCHEMAS_DIR "/../ObjRepos/Templates"));
        HtmlPalette::initialization();
        // The step log outlives a test, so steps of an earlier one would otherwise stand before
        // this test's.
        HtmlIdeRegister::ClearStepLog();
    }
    void TearDown() override
    {
        // A test may have finalized the package already; a second finalization must find nothing
        // to do.
        finalizeThePackage();
        HtmlPalette::finalization();
        kx::closeAllModules();
        qunsetenv("KPX_TEMPLATE_DIR");
    }
    void registerAsThePackage()
    {
        // Registrations made while the scope lives are booked to kPackage. It ends with the
        // method, so what the main form's creation adds afterwards is not booked unless a test
        // opens a scope of its own.
        kx::PackageScope scope(kPackage);
        HtmlIdeRegister::IDERegister();
    }
};

} // namespace

TEST_F(HtmlIdeRegisterTest, RegistrationRunsItsStepsInOrderAndTheTearDownRunsOnceAtMainFormDestruction)
{
    registerAsThePackage();
    EXPECT_EQ(HtmlIdeRegister::StepLog(), kRegistration);
    for (const char* cls : {"TToolBar", "TToolButton", "TComboBoxEx", "TSpeedButton"})
        EXPECT_TRUE(GetClass(QString::fromLatin1(cls))) << cls;
    EXPECT_TRUE(HtmlModuleHandlersRegistered());
    EXPECT_TRUE(designViewRegistered());
    EXPECT_TRUE(HTMLDesignerAddInOptions);
    EXPECT_TRUE(HTMLFormatterAddInOptions);
    const QStringList made = recorded();
    for (const QString& r : {u"module handler THtmGauntletHandler"_s, u"module handler TBaseHtmGauntletHandler"_s,
                             u"file open handler TWebFilesOpenHandler"_s})
        EXPECT_TRUE(made.contains(r)) << qPrintable(r) << " in " << qPrintable(made.join(u", "));
    EXPECT_FALSE(HtmlElementImages()) << "the snippets wait for the main form";
    EXPECT_TRUE(made.contains(u"view TagEditorFrm"_s)) << "the tag editor's desktop class";

    // A second registration registers nothing more.
    registerAsThePackage();
    // The log was not cleared in between, so an unchanged list means that the second call ran no
    // step.
    EXPECT_EQ(HtmlIdeRegister::StepLog(), kRegistration);

    HtmlIdeRegister::ClearStepLog();
    TProductStartup::MainFormCreated();
    EXPECT_EQ(HtmlIdeRegister::StepLog(),
              (QStringList{u"RegisterHTMLDesignerCommands"_s, u"RegisterHTMLCodeSnipplets"_s}));
    EXPECT_TRUE(HtmlElementImages());

    HtmlIdeRegister::ClearStepLog();
    TProductStartup::MainFormDestroyed();
    // The snippets, added last, go first; the package's tear-down follows in its own order.
    EXPECT_EQ(HtmlIdeRegister::StepLog(), QStringList{u"UnRegisterHTMLCodeSnipplets"_s} + kTearDown);
    EXPECT_TRUE(TProductStartup::TornDown());
    EXPECT_FALSE(HtmlElementImages());
    EXPECT_FALSE(HtmlModuleHandlersRegistered());
    EXPECT_FALSE(designViewRegistered());
    EXPECT_FALSE(HTMLDesignerAddInOptions);
    EXPECT_FALSE(HTMLFormatterAddInOptions);
    // The gallery's items and the tag editor's desktop class stay until the
    // package goes.
    const QStringList kept = recorded();
    EXPECT_EQ(kept.filter(u"gallery item "_s).size(), 8) << qPrintable(kept.join(u", "));
    EXPECT_EQ(kept.filter(u"gallery category "_s).size(), 2);
    EXPECT_TRUE(kept.contains(u"view TagEditorFrm"_s));
    // 8 items, 2 categories and the one view make the 11.
    EXPECT_EQ(kept.size(), 11) << "nothing else of the package stays: " << qPrintable(kept.join(u", "));
    EXPECT_TRUE(GetClass(u"TComboBoxEx"_s)) << "the control classes stay with the class library";

    // A second tear-down finds nothing to withdraw.
    HtmlIdeRegister::ClearStepLog();
    TProductStartup::IDEUnregister();
    TProductStartup::MainFormDestroyed();
    // The snippets' step is logged again on each destruction of the main form, while the rest is
    // held back once it has run.
    EXPECT_EQ(HtmlIdeRegister::StepLog(), QStringList{u"UnRegisterHTMLCodeSnipplets"_s});

    // The package's going after the tear-down runs no second one.
    HtmlIdeRegister::ClearStepLog();
    finalizeThePackage();
    EXPECT_EQ(HtmlIdeRegister::StepLog(), QStringList());
    EXPECT_EQ(recorded(), QStringList());
}

TEST_F(HtmlIdeRegisterTest, APackageGoingWhileTheHostRunsRunsTheTearDownFirstAndLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString page = dir.filePath(u"index.html"_s);
    {
        // The block ends the file's life, which writes out its contents before openModule reads
        // the page.
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<p>x</p>");
    }
    registerAsThePackage();
    const IPtr<TDocumentModule> module = kx::openModule(page);
    // The module answers to this interface only while the package's handlers are there, as the
    // opposite check after the finalization shows.
    ASSERT_TRUE(Supports<IHTMLDesignerModule>(module));
    HtmlIdeRegister::ClearStepLog();

    finalizeThePackage();
    // The snippets' step is missing, since it hangs on the main form's destruction, which does not
    // happen here.
    EXPECT_EQ(HtmlIdeRegister::StepLog(), kTearDown);
    EXPECT_EQ(recorded(), QStringList()) << "the loader finds nothing to take away";
    EXPECT_FALSE(designViewRegistered());
    EXPECT_TRUE(module->ModuleHandlers().isEmpty()) << "the open page keeps no handler of the package";
    EXPECT_FALSE(Supports<IHTMLDesignerModule>(module));

    // Loaded again, the package registers afresh.
    HtmlIdeRegister::ClearStepLog();
    registerAsThePackage();
    // A finalization also undoes what made a second registration do nothing, so all the steps run
    // again.
    EXPECT_EQ(HtmlIdeRegister::StepLog(), kRegistration);
}

// Unloaded after the main form was made (so its snippets are on the
// palette) and before the main form goes: the package's finalization takes
// the palette group and the notifier away.
TEST_F(HtmlIdeRegisterTest, APackageGoingAfterTheMainFormWasMadeLeavesNoPaletteGroupBehind)
{
    // Looks the group up anew on each call, so that its removal shows; a kept pointer would hold
    // on to the old group.
    const auto snippetGroup = [] {
        return kx::PaletteServices()->GetBaseGroup()->FindItemGroupByIDString(u"HtmlSnippletsGroup"_s);
    };
    registerAsThePackage();
    {
        // MainFormCreated runs outside registerAsThePackage, so it needs its own scope for the
        // palette entries to be booked to the package.
        kx::PackageScope scope(kPackage);
        TProductStartup::MainFormCreated();
    }
    ASSERT_TRUE(snippetGroup());
    EXPECT_EQ(snippetGroup()->GetCount(), 22);
    const QStringList made = recorded();
    EXPECT_TRUE(made.contains(u"palette item BaseGroup.HtmlSnippletsGroup"_s)) << qPrintable(made.join(u", "));
    EXPECT_FALSE(made.filter(u"palette notifier "_s).isEmpty()) << qPrintable(made.join(u", "));

    finalizeThePackage();
    // finalizeThePackage does not cover this unit, so its finalization is run by hand, before the
    // checks that the group and the images are gone.
    HtmlPalette::finalization();
    EXPECT_FALSE(snippetGroup());
    EXPECT_FALSE(HtmlElementImages());
    EXPECT_EQ(recorded(), QStringList()) << "the loader finds nothing to take away";
    // The fixture finalizes the unit again.
    HtmlPalette::initialization();
}
