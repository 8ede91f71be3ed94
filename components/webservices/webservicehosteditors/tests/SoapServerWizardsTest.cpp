// The SOAP server wizards: the interface wizard's answers and dialog, the
// units it creates from our test templates (golden files), a missing
// template, the server application wizard with and without an interface,
// the data-module dialog, and what the host's report lists.
#include "webservicehosteditors/InvokableWizard.h"

#include "hostcore/Registrations.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/SimpleWizard.h"
#include "kxtest/HostReport.h"
#include "kxtest/PackageUnits.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"
#include "webserviceeditors/InvWizFrm.h"
#include "webserviceeditors/SoapDesConst.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Compares the text with the golden file; KX_UPDATE_GOLDEN writes it instead.
void expectGolden(const QString& name, const QString& text)
{
    // Drives the wizards without a person at the screen and checks the units, projects and
    // messages that result. Most tests push answers to kx::DialogScript first, run a wizard, then
    // read kx::createdModules and the record of dialogs asked. The fixture sets the template and
    // startup folders through the environment and clears the host's shared state between tests,
    // since modules, projects and scripted answers are global. Generated texts are compared whole
    // with golden files or searched for telling lines.
    QFile f(QDir(qEnvironmentVariable("KX_WSH_GOLDEN")).filePath(name));
    if (qEnvironmentVariableIsSet("KX_UPDATE_GOLDEN")) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(name);
        f.write(text.toUtf8());
        // In update mode nothing is compared, so such a run passes whatever the text holds,
        // provided the file can be opened.
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(name);
    EXPECT_EQ(text, QString::fromUtf8(f.readAll())) << qPrintable(name);
}

// A new GUID each run: the golden files hold a fixed one.
QString fixedGuid(QString text)
{
    // The pattern takes upper-case hexadecimal digits in braces, so a GUID written in lower case
    // would not be found and the count below would fail.
    static const QRegularExpression guid(
        QStringLiteral("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}"));
    // Exactly one GUID is expected per text. A failed check is recorded but does not stop the
    // function, so the replaced text is still returned.
    EXPECT_EQ(text.count(guid), 1);
    return text.replace(guid, QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
}

// Gives each test a temporary folder of its own and a clean host. SetUp runs before every test and
// sets both environment variables again, so a test may point the template folder elsewhere without
// putting it back. TearDown drops the modules, documents and projects a test has left, which would
// otherwise show up in the next test's counts.
class SoapServerWizardsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("KPX_TEMPLATE_DIR", qgetenv("KX_WSH_TEMPLATES"));
        // The startup folder is the temporary one, and the server application test expects its new
        // project there.
        qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
        // Tests that change the template folder repeat this call right after the change, before
        // they run a wizard.
        soapdesconst::finalization();
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        soapdesconst::finalization();
        kx::DialogScript::clear();
        kx::clearCreatedModules();
        kx::clearOpenDocModules();
        kx::closeAllProjects();
    }
    void openProject(const QString& personality, const QString& framework = QString())
    {
        // The project file lies in the temporary folder, and the tests expect the created units
        // beside it: "Calculator" gives CalculatorImpl.pas in the same folder.
        const IPtr<IOTAProject> p = kx::newProject(work.filePath(QStringLiteral("Server.oproj")));
        auto* project = dynamic_cast<TConfigurableProject*>(p.get());
        project->SetPersonality(personality);
        project->SetFrameworkType(framework);
        kx::openProject(p);
    }
    // Scripts the "Add New WebService" dialog: the service name typed, then OK.
    static void answerInterfaceDialog(const QString& service, bool samples)
    {
        kx::DialogAnswer a;
        // The service and the flag are captured by value because the answer is used after this
        // function has returned, when the dialog appears.
        a.onForm = [service, samples](QWidget* w) {
            auto* form = dynamic_cast<TFrmInvWiz*>(w);
            // A failed assertion returns from this lambda alone; the test itself goes on, but is
            // marked as failed.
            ASSERT_TRUE(form);
            // Typing the service name is enough, since the unit identifier follows it until
            // someone edits that field.
            form->edtTypeIdent->setText(service);
            form->cbGenSamples->setChecked(samples);
        };
        a.press = QStringList{QStringLiteral("btnOK")};
        kx::DialogScript::push(a);
    }
    QTemporaryDir work;
};

TEST_F(SoapServerWizardsTest, TheInterfaceWizardAnswersPerPersonality)
{
    IPtr<TSOAPWebCodeGenWizard> pascal(new TSOAPWebCodeGenWizard(QStringLiteral("Ornith.Personality")));
    IPtr<TSOAPWebCodeGenWizard> cpp(
        new TSOAPWebCodeGenWizard(QStringLiteral("Corvane.Personality"), QStringLiteral("ZUV")));
    // The answers are read through the interface that Supports finds on the wizard, not through
    // the class, so this also checks that the wizard offers that interface.
    const auto w = Supports<IOTARepositoryWizard160>(IPtr<IGenericWizard>(pascal.get()));
    ASSERT_TRUE(w);
    // The identifier starts with the personality, which keeps the two language versions of the
    // wizard apart in the host.
    EXPECT_EQ(w->GetIDString(), QStringLiteral("Ornith.Personality.Kestrix.SOAPInterfaceWizard"));
    EXPECT_EQ(w->GetName(), QStringLiteral("SOAP Server Interface"));
    EXPECT_EQ(w->GetAuthor(), QStringLiteral("Vantrel"));
    EXPECT_EQ(w->GetPage(), QStringLiteral("Kestrix.Ornith.Web"));
    EXPECT_EQ(w->GetGlyph(), QStringLiteral("INVOKABLEWIZARD"));
    EXPECT_EQ(w->GetPlatforms(), (QStringList{QStringLiteral("Win32"), QStringLiteral("Win64")}));
    EXPECT_TRUE(w->GetFrameworkTypes().isEmpty());
    EXPECT_EQ(cpp->GetPage(), QStringLiteral("Kestrix.Corvane.Web"));
    EXPECT_EQ(cpp->FrameWorkType, QStringLiteral("ZUV"));
}

TEST_F(SoapServerWizardsTest, TheDialogFollowsTheServiceNameUntilTheUnitIsTypedIn)
{
    QStringList calls;
    // The form is used directly, without the wizard: the callback stands in for CreateUnits and
    // writes its seven arguments into one string. The flags appear as 0 or 1, in the order
    // samples, commenting, Pascal.
    TFrmInvWiz form(
        nullptr, QString(), true,
        [&](const QString& u, const QString& t, const QString& a, bool s, bool c, bool p, const QString& f) {
            calls << QStringLiteral("%1|%2|%3|%4|%5|%6|%7").arg(u, t, a).arg(s).arg(c).arg(p).arg(f);
        });
    EXPECT_EQ(form.cmbInvokeType->currentText(), QStringLiteral("Per Request"));
    EXPECT_EQ(form.lblUnitIdent->text(), QStringLiteral("&Unit identifier"));
    // With both names still empty there is nothing to create, so OK starts disabled.
    EXPECT_FALSE(form.btnOK->isEnabled());
    form.edtTypeIdent->setText(QStringLiteral("Calc"));
    EXPECT_EQ(form.edtUnitIdent->text(), QStringLiteral("Calc"));
    EXPECT_TRUE(form.btnOK->isEnabled());
    // Names that are not identifiers keep OK disabled.
    for (const char* bad : {"1Calc", "Calc ulator", "", "Calc-2"}) {
        // The four cases are a leading digit, a space inside, an empty name and a hyphen.
        form.edtTypeIdent->setText(QString::fromLatin1(bad));
        EXPECT_FALSE(form.btnOK->isEnabled()) << bad;
    }
    form.edtTypeIdent->setText(QStringLiteral("Calculator"));
    // Typed in: the unit field stays.
    form.edtUnitIdent->setText(QStringLiteral("CalcUnit"));
    // In Qt, setText does not emit textEdited, which is kept for input by the user. The test emits
    // it by hand to make the form take the unit name as typed in.
    emit form.edtUnitIdent->textEdited(QStringLiteral("CalcUnit"));
    EXPECT_TRUE(form.UnitChanged());
    form.edtTypeIdent->setText(QStringLiteral("Adder"));
    // Without the edit the field would now read "Adder", as it read "Calc" after the first service
    // name.
    EXPECT_EQ(form.edtUnitIdent->text(), QStringLiteral("CalcUnit"));
    form.edtUnitIdent->setText(QStringLiteral("9x"));
    // The service name is still valid here, so the bad unit identifier "9x" alone must keep OK
    // disabled.
    form.actGenerateUpdate();
    EXPECT_FALSE(form.btnOK->isEnabled());
    form.edtUnitIdent->setText(QStringLiteral("CalcUnit"));
    // The first entry is "Global", as the recorded call below shows; the form began with "Per
    // Request".
    form.cmbInvokeType->setCurrentIndex(0);
    // A click on a disabled button does nothing in Qt, so the recorded call also shows that OK was
    // enabled again once the unit name was corrected.
    form.btnOK->click();
    // The tail reads: no samples, comments on, Pascal on, and an empty framework type.
    EXPECT_EQ(calls, QStringList{QStringLiteral("CalcUnit|Adder|Global|0|1|1|")});
    EXPECT_EQ(form.result(), QDialog::Accepted);

    // For C++ the identifier names a pair of files and not a unit, so the label differs. The
    // callback may stay empty because OK is not clicked.
    TFrmInvWiz cpp(nullptr, QStringLiteral("ZUV"), false, {});
    EXPECT_EQ(cpp.lblUnitIdent->text(), QStringLiteral("Filename &identifier"));
}

TEST_F(SoapServerWizardsTest, PascalUnitsImplementationFirst)
{
    openProject(QStringLiteral("Ornith.Personality"));
    // The answer has to be in the script before Execute, which shows the dialog and creates the
    // units before it returns.
    answerInterfaceDialog(QStringLiteral("Calculator"), true);
    IPtr<TSOAPWebCodeGenWizard> w(new TSOAPWebCodeGenWizard(QStringLiteral("Ornith.Personality")));
    w->Execute();
    const QList<kx::CreatedModule> made = kx::createdModules();
    ASSERT_EQ(made.size(), 2);
    // The order matters: the implementation comes first and the interface second, and the indexes
    // below rely on it.
    EXPECT_EQ(made[0].implFileName, work.filePath(QStringLiteral("CalculatorImpl.pas")));
    EXPECT_EQ(made[1].implFileName, work.filePath(QStringLiteral("CalculatorIntf.pas")));
    // Each Pascal unit is a module with a single source file; the C++ test below has one module
    // with two files.
    EXPECT_FALSE(made[0].hasIntf || made[1].hasIntf);
    EXPECT_EQ(made[0].shown, 1);
    EXPECT_EQ(made[1].shown, 1);
    EXPECT_TRUE(made[0].implSource.contains(QStringLiteral("TCalculator = class(TServiceObject, ICalculator)")));
    expectGolden(QStringLiteral("CalculatorImpl.pas"), made[0].implSource);
    // Just the interface unit carries a GUID, so it alone goes through fixedGuid before the
    // comparison.
    expectGolden(QStringLiteral("CalculatorIntf.pas"), fixedGuid(made[1].implSource));
    const auto modules = Supports<IOTAProjectModules>(kx::hostModuleServices()->GetActiveProject());
    // Being created is not enough: both units must also have been added to the active project.
    EXPECT_EQ(modules->GetModuleCount(), 2);
}

TEST_F(SoapServerWizardsTest, CppUnitWithHeaderAndImplClass)
{
    // The framework is set on the project alone. The wizard and CreateUnits get none, so the "ZUV"
    // found in the source below must come from the project.
    openProject(QStringLiteral("Corvane.Personality"), QStringLiteral("ZUV"));
    IPtr<TSOAPWebCodeGenWizard> w(new TSOAPWebCodeGenWizard(QStringLiteral("Corvane.Personality")));
    // Calling CreateUnits directly skips the dialog. The flags ask for comments without samples,
    // so the golden source has the comment line but no EchoText method.
    w->CreateUnits(QStringLiteral("Calculator"), QStringLiteral("Calculator"), QStringLiteral("Global"), false, true,
                   false, QString());
    const QList<kx::CreatedModule> made = kx::createdModules();
    // Header and source belong to one module, unlike the two modules of a Pascal service.
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].implFileName, work.filePath(QStringLiteral("Calculator.cpp")));
    EXPECT_EQ(made[0].intfFileName, work.filePath(QStringLiteral("Calculator.h")));
    EXPECT_TRUE(made[0].implSource.contains(QStringLiteral("class TCalculatorImpl")));
    // The project's framework reaches the template.
    EXPECT_TRUE(made[0].implSource.contains(QStringLiteral("(Global, ZUV)")));
    // The C++ template contains a bare percent sign in "100% of the methods", and the golden file
    // expects it unchanged. This text must therefore not be handled as a format string, as the
    // Pascal templates are.
    expectGolden(QStringLiteral("Calculator.cpp"), made[0].implSource);
    expectGolden(QStringLiteral("Calculator.h"), fixedGuid(made[0].intfSource));
}

TEST_F(SoapServerWizardsTest, SourceGenNamesPerOption)
{
    // Unit and type names differ on purpose, to show which one each result is built from: "Calc"
    // gives the file names and "Adder" the class name.
    TSoapSourceGen pascal(QStringLiteral("Calc"), QStringLiteral("Adder"), QStringLiteral("Global"), false, false, true,
                          QString());
    struct Case {
        TIntfImplOption option;
        const char *impl, *intf, *cls, *implUnit, *intfUnit;
    };
    // The option selects which of the two Pascal units the generator describes. With iiPascalIntf
    // the implementation name becomes the interface file too, CalcIntf.pas, because that is the
    // one source file of the module.
    for (const Case& c : {Case{iiPascalImpl, "CalcImpl.pas", "CalcIntf.pas", "TAdder", "CalcImpl", ""},
                          Case{iiPascalIntf, "CalcIntf.pas", "CalcIntf.pas", "TAdder", "CalcIntf", ""}}) {
        // One generator serves both cases, so the names must be worked out anew whenever the
        // option changes.
        pascal.SetOption(c.option);
        EXPECT_EQ(pascal.ImplFileName(), QString::fromLatin1(c.impl));
        EXPECT_EQ(pascal.IntfFileName(), QString::fromLatin1(c.intf));
        EXPECT_EQ(pascal.ImplClassName(), QString::fromLatin1(c.cls));
        EXPECT_EQ(pascal.GetImplFileUnit(), QString::fromLatin1(c.implUnit));
        EXPECT_EQ(pascal.GetIntfFileUnit(), QString::fromLatin1(c.intfUnit));
    }
    // A Pascal module has no separate interface source, which matches the empty interface unit
    // name above.
    EXPECT_EQ(pascal.GetIntfSource(), QString());
    TSoapSourceGen cpp(QStringLiteral("Calc"), QStringLiteral("Adder"), QStringLiteral("Global"), false, false, false,
                       QString());
    cpp.SetOption(iiCorvane);
    EXPECT_EQ(cpp.ImplFileName(), QStringLiteral("Calc.cpp"));
    EXPECT_EQ(cpp.IntfFileName(), QStringLiteral("Calc.h"));
    // The C++ class takes an "Impl" ending that the Pascal class lacks: "Adder" gives TAdderImpl
    // here and TAdder above.
    EXPECT_EQ(cpp.ImplClassName(), QStringLiteral("TAdderImpl"));
    EXPECT_EQ(cpp.GetImplFileUnit(), QStringLiteral("Calc"));
    EXPECT_EQ(cpp.GetIntfFileUnit(), QStringLiteral("Calc"));
    // The filter's fields: comments and samples only when asked.
    const IPtr<IExpertFilter> f = cpp.GetExpertFilter();
    // An empty value is how a switched-off option reaches the template, where the block under
    // [!if=(Comments)] depends on this field.
    EXPECT_EQ(f->GetVariable(QStringLiteral("Comments")), QString());
    // The generator was given an empty framework type, and the field falls back to "Loom".
    EXPECT_EQ(f->GetVariable(QStringLiteral("FrameWorkType")), QStringLiteral("Loom"));
    EXPECT_EQ(f->GetVariable(QStringLiteral("CLX")), QStringLiteral("FALSE"));
    EXPECT_EQ(f->GetVariable(QStringLiteral("InterfaceName")), QStringLiteral("Adder"));
}

TEST_F(SoapServerWizardsTest, AMissingTemplateCreatesNothing)
{
    // An existing but empty folder makes the templates missing while the folder setting itself
    // stays valid.
    QTemporaryDir empty;
    qputenv("KPX_TEMPLATE_DIR", empty.path().toUtf8());
    soapdesconst::finalization();
    IPtr<TSOAPWebCodeGenWizard> w(new TSOAPWebCodeGenWizard(QStringLiteral("Ornith.Personality")));
    // Without the dialog in between, the exception reaches the caller. The next test shows the
    // same failure when it starts from the OK button.
    EXPECT_THROW(w->CreateUnits(QStringLiteral("Calc"), QStringLiteral("Calc"), QStringLiteral("Global"), false, false,
                                true, QString()),
                 Exception);
    // The failure must come before the first module is made, so that no half-finished service is
    // left behind.
    EXPECT_TRUE(kx::createdModules().isEmpty());
}

TEST_F(SoapServerWizardsTest, AMissingTemplateUnderTheDialogsOKIsAnErrorBoxAndTheDialogStaysOpen)
{
    QTemporaryDir empty;
    qputenv("KPX_TEMPLATE_DIR", empty.path().toUtf8());
    soapdesconst::finalization();
    openProject(QStringLiteral("Ornith.Personality"));
    bool stayedOpen = false;
    kx::DialogAnswer a;
    a.onForm = [&](QWidget* w) {
        auto* form = dynamic_cast<TFrmInvWiz*>(w);
        ASSERT_TRUE(form);
        form->edtTypeIdent->setText(QStringLiteral("Calculator"));
        // The click happens inside the script's handler, while the dialog is still showing, so the
        // test can look at the form right after the failure.
        form->btnOK->click(); // the person's click: no exception leaves the handler
        // An accepted dialog would have the result 1, so 0 here shows that the failed creation did
        // not accept it.
        stayedOpen = form->result() == 0;
    };
    // The dialog stays open after the error, so the script still has to cancel it for Execute to
    // return.
    a.result = mrCancel;
    kx::DialogScript::push(a);
    IPtr<TSOAPWebCodeGenWizard> w(new TSOAPWebCodeGenWizard(QStringLiteral("Ornith.Personality")));
    EXPECT_NO_THROW(w->Execute());
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(kx::createdModules().isEmpty());
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    // The record may hold other dialogs besides the error box, so the search goes by kind and type
    // instead of position.
    const auto error = std::find_if(asked.begin(), asked.end(), [](const kx::DialogRecord& r) {
        return r.kind == kx::DialogKind::Message && r.type == mtError;
    });
    // This has to be an ASSERT: the next line dereferences the iterator, which is invalid at the
    // end of the list.
    ASSERT_NE(error, asked.end());
    // The implementation unit is created first, so its template is the first one found missing and
    // the one the message names.
    EXPECT_TRUE(error->text.contains(QStringLiteral("SoapWebServiceImpl.pas"))) << qPrintable(error->text);
}

TEST_F(SoapServerWizardsTest, TheTemplatesShippedWithTheBuildMakeBothLanguagesUnits)
{
    const QByteArray shipped = qgetenv("KX_WSH_SHIPPED");
    // The test cannot do without this variable, so an unset one fails here with a plain cause and
    // not later on a missing template.
    ASSERT_FALSE(shipped.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(QString::fromUtf8(shipped) + QStringLiteral("/SoapWebServiceIntf.pas")));
    qputenv("KPX_TEMPLATE_DIR", shipped);
    soapdesconst::finalization();
    openProject(QStringLiteral("Ornith.Personality"));
    IPtr<TSOAPWebCodeGenWizard> w(new TSOAPWebCodeGenWizard(QStringLiteral("Ornith.Personality")));
    // Samples and comments are both on, so the optional parts of the templates are filled and can
    // be checked below.
    w->CreateUnits(QStringLiteral("Calculator"), QStringLiteral("Calculator"), QStringLiteral("Global"), true, true,
                   true, QString());
    QList<kx::CreatedModule> made = kx::createdModules();
    ASSERT_EQ(made.size(), 2);
    const QString impl = made[0].implSource, intf = made[1].implSource;
    EXPECT_TRUE(impl.contains(QStringLiteral("unit CalculatorImpl;"))) << qPrintable(impl);
    // The implementation must use the interface unit by its derived name, CalculatorIntf, or the
    // generated pair would not compile together.
    EXPECT_TRUE(
        impl.contains(QStringLiteral("uses Soap.InvokeRegistry, System.Types, Soap.XSBuiltIns, CalculatorIntf;")));
    EXPECT_TRUE(impl.contains(QStringLiteral("TCalculator = class(TInvokableClass, ICalculator)")));
    EXPECT_TRUE(
        impl.contains(QStringLiteral("function TCalculator.echoDouble(const Value: Double): Double; stdcall;")));
    EXPECT_TRUE(impl.contains(QStringLiteral("InvRegistry.RegisterInvokableClass(TCalculator);")));
    EXPECT_TRUE(impl.contains(QStringLiteral("the Global implementation of ICalculator")));
    EXPECT_TRUE(intf.contains(QStringLiteral("unit CalculatorIntf;"))) << qPrintable(intf);
    EXPECT_TRUE(intf.contains(QStringLiteral("ICalculator = interface(IInvokable)")));
    EXPECT_TRUE(intf.contains(QStringLiteral("InvRegistry.RegisterInterface(TypeInfo(ICalculator));")));
    // Called for the check inside it; the returned text is not needed.
    fixedGuid(intf); // one GUID
    // Template fields open with "[!", so a remaining one means that a field or a condition was not
    // processed.
    EXPECT_FALSE(impl.contains(QStringLiteral("[!"))) << "every field filled";
    EXPECT_FALSE(intf.contains(QStringLiteral("[!")));
    // Without samples and comments: neither.
    kx::clearCreatedModules();
    // The first service's modules are dropped before the second run; otherwise the count below
    // would be 4 and the first two entries would still be Calculator's.
    kx::clearOpenDocModules();
    // The same wizard object makes the second service, so nothing from the first call may carry
    // over, the two flags included.
    w->CreateUnits(QStringLiteral("Plain"), QStringLiteral("Plain"), QStringLiteral("Per Request"), false, false, true,
                   QString());
    made = kx::createdModules();
    ASSERT_EQ(made.size(), 2);
    EXPECT_FALSE(made[0].implSource.contains(QStringLiteral("echo")));
    EXPECT_FALSE(made[0].implSource.contains(QStringLiteral("{ TPlain: ")));
    // C++: the header and the source from the "cpp" folder.
    kx::clearCreatedModules();
    kx::clearOpenDocModules();
    // The Pascal project is closed first, so that the C++ units go into the Corvane project opened
    // next.
    kx::closeAllProjects();
    openProject(QStringLiteral("Corvane.Personality"));
    IPtr<TSOAPWebCodeGenWizard> cpp(new TSOAPWebCodeGenWizard(QStringLiteral("Corvane.Personality")));
    cpp->CreateUnits(QStringLiteral("Calculator"), QStringLiteral("Calculator"), QStringLiteral("Global"), true, true,
                     false, QString());
    made = kx::createdModules();
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made[0].intfSource.contains(QStringLiteral("ICalculator : public IInvokable")));
    // The search is for exact text, so the three spaces after #ifndef have to match the shipped
    // header template.
    EXPECT_TRUE(made[0].intfSource.contains(QStringLiteral("#ifndef   CalculatorH"))) << qPrintable(made[0].intfSource);
    EXPECT_TRUE(made[0].implSource.contains(
        QStringLiteral("class TCalculatorImpl : public InvokeRegistry::TInvokableClass, public ICalculator")))
        << qPrintable(made[0].implSource);
    EXPECT_TRUE(made[0].implSource.contains(QStringLiteral("#include \"Calculator.h\"")));
}

TEST_F(SoapServerWizardsTest, TheServerApplicationWizardWithAndWithoutAnInterface)
{
    // Runs the whole wizard once. The script must hold one answer per dialog in the order they
    // appear: the pages, the question about an interface, and then the interface dialog if the
    // question gets a Yes.
    const auto runWizard = [&](bool withInterface) {
        kx::DialogAnswer pages;
        pages.onForm = [](QWidget* w) {
            auto* form = dynamic_cast<TSimpleWizardForm*>(w);
            ASSERT_TRUE(form);
            EXPECT_EQ(form->windowTitle(), QStringLiteral("New SOAP Server Application"));
            // The project type is chosen after Next and before Finish, as a person would go
            // through the pages.
            form->NextClick();
            form->findChild<QComboBox*>(QStringLiteral("cmbProjectType"))->setCurrentIndex(0);
            form->FinishClick();
        };
        kx::DialogScript::push(pages);
        kx::DialogAnswer question;
        question.result = withInterface ? mrYes : mrNo;
        kx::DialogScript::push(question);
        // Pushed for a Yes only: after a No the dialog does not appear, and the answer would stay
        // in the script for a later one.
        if (withInterface) answerInterfaceDialog(QStringLiteral("Echo"), false);
        SOAPServerWiz::ExecuteSoapServerWizard(QStringLiteral("Ornith.Personality"));
    };
    // No project is opened beforehand, because the wizard creates its own.
    runWizard(false);
    // The question is the last dialog of this run, which is why its text and help context are read
    // from the end of the record.
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last().text, QStringLiteral("Create Interface for SOAP module?"));
    EXPECT_EQ(asked.last().helpContext, 12202);
    // Without an interface the web module is the single module created.
    ASSERT_EQ(kx::createdModules().size(), 1);
    const kx::CreatedModule web = kx::createdModules()[0];
    EXPECT_EQ(web.formName, QStringLiteral("WebModule1"));
    expectGolden(QStringLiteral("SoapWebModule.ofm"), web.formText);
    EXPECT_TRUE(web.implSource.contains(QStringLiteral("// SoapWebModuleSource=TRUE\n")));
    // The new project gets a default name in the startup folder that SetUp has set.
    EXPECT_EQ(kx::hostModuleServices()->GetActiveProject()->GetFileName(),
              work.filePath(QStringLiteral("Project1.oproj")));

    runWizard(true);
    // The modules of the first run are still listed: 1 from before, 1 new web module and 2 units
    // of the Echo service make 4. The service units are therefore at indexes 2 and 3, again with
    // the implementation first.
    ASSERT_EQ(kx::createdModules().size(), 4);
    EXPECT_EQ(kx::createdModules()[2].implFileName, work.filePath(QStringLiteral("EchoImpl.pas")));
    EXPECT_EQ(kx::createdModules()[3].implFileName, work.filePath(QStringLiteral("EchoIntf.pas")));
}

TEST_F(SoapServerWizardsTest, TheDataModuleDialogAcceptsOnlyIdentifiers)
{
    TSoapDMForm form;
    // A leading digit makes the name invalid. The handler is called directly, so the form need not
    // be shown.
    form.Edit1->setText(QStringLiteral("1st"));
    form.Button1Click();
    EXPECT_FALSE(form.OK);
    ASSERT_FALSE(kx::DialogScript::asked().isEmpty());
    EXPECT_EQ(kx::DialogScript::asked().last().text, QStringLiteral("'1st' is an invalid name."));
    EXPECT_EQ(kx::DialogScript::asked().last().type, mtError);
    // The same form is used again after the error, so a rejected name must not block a later valid
    // one.
    form.Edit1->setText(QStringLiteral("SoapModule"));
    form.Button1Click();
    EXPECT_TRUE(form.OK);
    // A second form is needed, because OK is already true on the first and the cancelled state has
    // to be checked from the start.
    TSoapDMForm cancelled;
    cancelled.Button2Click();
    EXPECT_TRUE(cancelled.Cancel);
    EXPECT_FALSE(cancelled.OK);
}

// Runs the host's report and reads this package's part of it. The test does without the fixture,
// since it scripts no dialogs and creates no modules in this process.
TEST(WebServiceHostEditorsPackage, TheHostLoadsItAndReportsItsRegistrations)
{
    const kxtest::HostReport r = kxtest::runHostReport();
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    const QStringList lines = r.packageLines(QStringLiteral("webservicehosteditors"));
    // Checked before the lines are taken apart, so that a short report fails with its full output
    // in the message.
    ASSERT_GE(lines.size(), 3) << qPrintable(r.out);
    // The first three lines are fixed in order: the required package, then the interface wizard
    // for each personality.
    EXPECT_EQ(lines.mid(0, 3),
              (QStringList{QStringLiteral("  requires: webserviceeditors"),
                           QStringLiteral("  wizard: Ornith.Personality.Kestrix.SOAPInterfaceWizard"),
                           QStringLiteral("  wizard: Corvane.Personality.Kestrix.SOAPInterfaceWizard")}));
    // The server application wizards may stand anywhere in the list, but each must be registered
    // exactly once.
    for (const char* w :
         {"  wizard: Kestrix.NewSoapModule.Ornith.Personality", "  wizard: Kestrix.NewSoapModule.Corvane.Personality"})
        EXPECT_EQ(lines.count(QString::fromLatin1(w)), 1) << w;
    // A clean exit is not enough: the error output must not mention the package either.
    EXPECT_FALSE(r.err.contains(QStringLiteral("webservicehosteditors"))) << qPrintable(r.err);
}

} // namespace
