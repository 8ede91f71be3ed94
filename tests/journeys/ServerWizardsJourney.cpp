// The multi-tier server, cloud and SOAP server design packages in the
// running IDE: the New gallery lists their items in their categories, the
// stand-alone server wizard runs page by page as a person answers it and
// opens the new project, the Server Module item adds a server module to
// that project, the Object Inspector's rows of a cloud connection and a
// TCP transport dropped on a module opened with File > Open follow their
// switches, and the SOAP Server Application wizard makes a project with
// its web module and a service's units.
#include "JourneyHost.h"
#include "JourneySteps.h"
#include "JourneyUI.h"

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/PropertyEditors.h"
#include "hostdesign/SimpleWizard.h"
#include "loom/Dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace journeys {
namespace {

// Returns the first gallery wizard whose id and personality both match, or an empty pointer, which
// callers test. The id alone is not enough to pick an item, because ids such as
// Vantrel.NewRezaVezaStandAloneApp do not say which personality they belong to.
IPtr<IOTARepositoryWizard> galleryItem(const QString& id, const QString& personality)
{
    for (const IPtr<IOTARepositoryWizard>& w : kx::galleryWizards()) {
        const auto v80 = Supports<IOTARepositoryWizard80>(w);
        // A wizard that does not support IOTARepositoryWizard80 gives an empty v80 and is skipped;
        // v80 has to be tested before GetPersonality is called through it.
        if (w->GetIDString() == id && v80 && v80->GetPersonality() == personality) return w;
    }
    return {};
}

// The steps build on each other: the wizard's project must be active before the Server Module item
// runs, since the new module is expected to be owned by it. The inspector part needs only the work
// folder and the running host.
TEST(Journey, AServerProjectFromTheGalleryWithAServerModuleAndTheInspectorsRules)
{
    // Declared before the host, so the folder is still there while the host is destroyed. The
    // variable is set before the host starts, and the new project is expected in this folder.
    QTemporaryDir work;
    qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
    JourneyHost host;
    ASSERT_TRUE(host.errors().isEmpty()) << host.errors().join('\n').toStdString();
    host.app().showMainWindow();

    // The RezaVeza categories under each personality's projects.
    for (const char* id : {"Kestrix.Ornith.RezaVeza", "Kestrix.Corvane.RezaVeza"}) {
        const IPtr<IOTAGalleryCategory> c = GalleryCategoryManager()->FindCategory(QString::fromLatin1(id));
        ASSERT_TRUE(c) << id;
        // A parent shows that the category is nested under another one and not at the top level.
        ASSERT_TRUE(c->GetParent());
    }
    const IPtr<IOTARepositoryWizard> standAlone =
        galleryItem(QStringLiteral("Vantrel.NewRezaVezaStandAloneApp"), QStringLiteral("Ornith.Personality"));
    const IPtr<IOTARepositoryWizard> serverModule =
        galleryItem(QStringLiteral("RezaVeza.ServerModule.Ornith.Personality"), QStringLiteral("Ornith.Personality"));
    ASSERT_TRUE(standAlone && serverModule);
    EXPECT_TRUE(galleryItem(QStringLiteral("Vantrel.NewRezaVezaWebApp"), QStringLiteral("Corvane.Personality")));
    EXPECT_EQ(standAlone->GetPage(), QStringLiteral("Kestrix.Ornith.RezaVeza"));
    EXPECT_EQ(serverModule->GetPage(), QStringLiteral("Kestrix.Ornith.RezaVeza"));

    // The stand-alone server wizard: Win64 ticked, HTTP port 9000, TCP port 2110, Finish.
    kx::DialogAnswer answer;
    // Runs against the open wizard form. Each field is filled in before the click that leaves its
    // page: platforms first, then the HTTP port, then the TCP port. A failed ASSERT in here leaves
    // only the lambda, so the test itself goes on with the failure recorded.
    answer.onForm = [](QWidget* w) {
        auto* form = dynamic_cast<TSimpleWizardForm*>(w);
        ASSERT_TRUE(form);
        form->findChild<QCheckBox*>(QStringLiteral("cbWin64"))->setChecked(true);
        form->NextClick();
        form->findChild<QLineEdit*>(QStringLiteral("edHTTPPort"))->setText(QStringLiteral("9000"));
        form->NextClick();
        form->findChild<QLineEdit*>(QStringLiteral("edTCPPort"))->setText(QStringLiteral("2110"));
        form->FinishClick();
    };
    // The answer is pushed from the callback, not before the call, so that newItemWithFileMenu
    // decides when it joins the script.
    ASSERT_TRUE(newItemWithFileMenu(host, QStringLiteral("Kestrix.Ornith.RezaVeza"),
                                    QStringLiteral("wizard:Vantrel.NewRezaVezaStandAloneApp"),
                                    [&] { kx::DialogScript::push(answer); }));
    const IPtr<IOTAProject> project = kx::hostModuleServices()->GetActiveProject();
    ASSERT_TRUE(project);
    EXPECT_EQ(project->GetFileName(), QDir(work.path()).filePath(QStringLiteral("Project1.oproj")));
    // Only Win64 was ticked above, so Win32 is there without any action by the person. Comparing
    // lists checks the order as well.
    EXPECT_EQ(Supports<IOTAProjectPlatforms>(project)->GetSupportedPlatforms(),
              (QStringList{QStringLiteral("Win32"), QStringLiteral("Win64")}));

    // The Server Module item adds a server module to the project, its form not shown.
    const int before = kx::createdModules().size();
    ASSERT_TRUE(newItemWithFileMenu(host, QStringLiteral("Kestrix.Ornith.RezaVeza"),
                                    QStringLiteral("wizard:RezaVeza.ServerModule.Ornith.Personality")));
    ASSERT_EQ(kx::createdModules().size(), before + 1);
    const kx::CreatedModule m = kx::createdModules().last();
    EXPECT_EQ(m.ownerFile, project->GetFileName());
    EXPECT_EQ(m.formName, QStringLiteral("DSServerModule1"));
    EXPECT_FALSE(m.showForm);
    EXPECT_TRUE(m.implSource.contains(QStringLiteral("TDSServerModule1 = class(TDSServerModule)")))
        << m.implSource.toStdString();
    const auto modules = Supports<IOTAProjectModules>(project);
    // Keeps the index below from becoming -1; the newest module is expected at the end of the
    // project's list.
    ASSERT_GE(modules->GetModuleCount(), 1);
    EXPECT_EQ(modules->GetModuleInfo(modules->GetModuleCount() - 1).FormName, QStringLiteral("DSServerModule1"));

    // Components dropped from the palette onto a module opened with File >
    // Open in its designer, then their rows in the Object Inspector.
    const QString moduleFile = QDir(work.path()).filePath(QStringLiteral("ServerContainerUnit1.ofm"));
    {
        // The inner scope closes the file, which writes out its buffer before File > Open reads
        // it.
        QFile f(moduleFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("object ServerContainer1: TServerContainer1\nend\n");
    }
    const IPtr<IRoot> root = openFormWithFileMenu(host, moduleFile);
    ASSERT_TRUE(root);
    const IPtr<IDesigner> designer = Supports<IDesigner>(root);
    ASSERT_TRUE(designer);
    TObjectInspector* inspector = showObjectInspector(host);
    ASSERT_TRUE(inspector);
    // Looks the row up by name on each call, so it stays right when the rows change with the
    // selection or a switch. A missing row returns false but also records a failure, so
    // EXPECT_FALSE(readOnly(...)) cannot pass just because the row is absent.
    const auto readOnly = [&](const char* Name) {
        const int row = inspector->Rows().Find(QString::fromLatin1(Name));
        EXPECT_GE(row, 0) << Name << " is shown";
        return row >= 0 && inspector->Rows().Attributes(row).contains(paReadOnly);
    };
    const TPersistentClass connectionClass = GetClass(QStringLiteral("TAzureConnectionString"));
    const TPersistentClass transportClass = GetClass(QStringLiteral("TDSTCPServerTransport"));
    ASSERT_TRUE(connectionClass && transportClass);
    EXPECT_EQ(FindPaletteEntry(QStringLiteral("TAzureConnectionString")).Page, QStringLiteral("Microsoft Azure"));
    TComponent* connection = designer->CreateComponent(connectionClass);
    designer->SelectComponent(connection);
    EXPECT_FALSE(readOnly("AccountName"));
    // An empty result is what counts as an accepted value here. Turning the emulator on locks the
    // account and endpoint rows; AccountName was checked as editable first, so the change comes
    // from the switch.
    EXPECT_EQ(typeIntoInspector(*inspector, QStringLiteral("UseLocalEmulator"), QStringLiteral("True")), QString());
    EXPECT_TRUE(readOnly("AccountName"));
    EXPECT_TRUE(readOnly("TableEndpoint"));

    TComponent* transport = designer->CreateComponent(transportClass);
    designer->SelectComponent(transport);
    // The opposite direction to the connection: the row starts locked, and kaEnabled unlocks both
    // the time and the interval.
    EXPECT_TRUE(readOnly("KeepAliveTime"));
    EXPECT_EQ(typeIntoInspector(*inspector, QStringLiteral("KeepAliveEnablement"), QStringLiteral("kaEnabled")),
              QString());
    EXPECT_FALSE(readOnly("KeepAliveTime"));
    EXPECT_FALSE(readOnly("KeepAliveInterval"));
    // The variable belongs to the whole process, so it is cleared to keep a later test from
    // starting in this folder.
    qunsetenv("KPX_STARTUP_DIR");
}

// Replaces any existing content. It returns void because ASSERT_TRUE needs that; a failed open
// ends only this helper, not the calling test.
void writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text.toUtf8());
}

TEST(Journey, ASoapServerApplicationWithItsServiceInterfaceFromTheGallery)
{
    // The host's template folder with the two Pascal service templates.
    QTemporaryDir work, templates;
    // The templates mix [!Name] marks with format marks, so both kinds of replacement are tested.
    // For the service Echo, [!InterfaceName] becomes Echo after the literal I, giving IEcho, and
    // %s becomes Echo.
    writeFile(QDir(templates.path()).filePath(QStringLiteral("SoapWebServiceIntf.pas")),
              QStringLiteral("unit [!IntfUnitName]; { service I[!InterfaceName] of %s }\n"));
    // Here [!ImplClassName] brings its own T, giving TEcho, and the doubled percent sign must come
    // out as a single one.
    writeFile(QDir(templates.path()).filePath(QStringLiteral("SoapWebServiceImpl.pas")),
              QStringLiteral("unit [!ImplUnitName]; { [!ImplClassName] uses [!IntfUnitName], 100%% [!Activation] }\n"));
    qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
    qputenv("KPX_TEMPLATE_DIR", templates.path().toUtf8());
    JourneyHost host;
    ASSERT_TRUE(host.errors().isEmpty()) << host.errors().join('\n').toStdString();
    host.app().showMainWindow();

    const IPtr<IOTARepositoryWizard> application =
        galleryItem(QStringLiteral("Kestrix.NewSoapModule.Ornith.Personality"), QStringLiteral("Ornith.Personality"));
    ASSERT_TRUE(application);
    EXPECT_EQ(application->GetPage(), QStringLiteral("Kestrix.Ornith.Web"));
    ASSERT_TRUE(GalleryCategoryManager()->FindCategory(QStringLiteral("Kestrix.Ornith.Web")));
    EXPECT_TRUE(galleryItem(QStringLiteral("Ornith.Personality.Kestrix.SOAPInterfaceWizard"),
                            QStringLiteral("Ornith.Personality")));

    // The wizard's pages with their defaults, Yes to the interface, then
    // "Add New WebService" with the service name Echo.
    kx::DialogAnswer pages;
    pages.onForm = [](QWidget* w) {
        auto* form = dynamic_cast<TSimpleWizardForm*>(w);
        ASSERT_TRUE(form);
        form->NextClick();
        form->FinishClick();
    };
    kx::DialogAnswer service;
    service.onForm = [](QWidget* w) {
        auto* name = w->findChild<QLineEdit*>(QStringLiteral("edtTypeIdent"));
        ASSERT_TRUE(name);
        name->setText(QStringLiteral("Echo"));
    };
    service.press = QStringList{QStringLiteral("btnOK")};
    // Start index for mid() below, which leaves out modules recorded before this wizard ran.
    const qsizetype before = kx::createdModules().size();
    ASSERT_TRUE(newItemWithFileMenu(host, QStringLiteral("Kestrix.Ornith.Web"),
                                    QStringLiteral("wizard:Kestrix.NewSoapModule.Ornith.Personality"), [&] {
                                        // The pushes follow the order in which the dialogs appear:
                                        // the wizard's pages, the question about the interface,
                                        // then the service form.
                                        kx::DialogScript::push(pages);
                                        kx::DialogScript::push(mrYes);
                                        kx::DialogScript::push(service);
                                    }));

    const QList<kx::CreatedModule> made = kx::createdModules().mid(before);
    // Guards the fixed indexes below: the web module comes first, then the implementation unit,
    // then the interface unit.
    ASSERT_EQ(made.size(), 3);
    EXPECT_TRUE(made[0].formText.contains(QStringLiteral("object HTTPSoapPascalInvoker1: THTTPSoapPascalInvoker\n")))
        << made[0].formText.toStdString();
    EXPECT_EQ(made[1].implFileName, QDir(work.path()).filePath(QStringLiteral("EchoImpl.pas")));
    EXPECT_EQ(made[1].implSource, QStringLiteral("unit EchoImpl; { TEcho uses EchoIntf, 100% Per Request }\n"));
    EXPECT_EQ(made[2].implSource, QStringLiteral("unit EchoIntf; { service IEcho of Echo }\n"));
    const IPtr<IOTAProject> project = kx::hostModuleServices()->GetActiveProject();
    ASSERT_TRUE(project);
    EXPECT_EQ(Supports<IOTAProjectModules>(project)->GetModuleCount(), 3);
    qunsetenv("KPX_STARTUP_DIR");
    qunsetenv("KPX_TEMPLATE_DIR");
}

} // namespace
} // namespace journeys
