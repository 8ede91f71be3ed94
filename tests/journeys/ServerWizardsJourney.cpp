// The multi-tier server and cloud design packages in the running IDE: the
// New gallery lists their items in their categories, the stand-alone
// server wizard runs page by page as a person answers it and opens the new
// project, the Server Module item adds a server module to that project,
// and the Object Inspector's rows of a cloud connection and a TCP
// transport follow their switches.
#include "JourneyHost.h"

#include "hostdesign/DesignRegistry.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/PropertyEditors.h"
#include "hostdesign/SimpleWizard.h"
#include "loom/Dialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace journeys {
namespace {

IPtr<IOTARepositoryWizard> galleryItem(const QString& id, const QString& personality)
{
    for (const IPtr<IOTARepositoryWizard>& w : kx::galleryWizards()) {
        const auto v80 = Supports<IOTARepositoryWizard80>(w);
        if (w->GetIDString() == id && v80 && v80->GetPersonality() == personality) return w;
    }
    return {};
}

std::map<QString, IPtr<IProperty>> inspectorRows(const IPtr<IDesigner>& designer, TPersistent* selected)
{
    IPtr<IDesignerSelections> sel(new TDesignerSelections);
    sel->Add(selected);
    std::map<QString, IPtr<IProperty>> rows;
    GetComponentProperties(sel, designer, [&](const IPtr<IProperty>& p) { rows[p->GetName()] = p; });
    return rows;
}

TEST(Journey, AServerProjectFromTheGalleryWithAServerModuleAndTheInspectorsRules)
{
    QTemporaryDir work;
    qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
    JourneyHost host;
    ASSERT_TRUE(host.errors().isEmpty()) << host.errors().join('\n').toStdString();

    // File > New > Other...: the RezaVeza categories under each personality's projects.
    for (const char* id : {"Kestrix.Ornith.RezaVeza", "Kestrix.Corvane.RezaVeza"}) {
        const IPtr<IOTAGalleryCategory> c = GalleryCategoryManager()->FindCategory(QString::fromLatin1(id));
        ASSERT_TRUE(c) << id;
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
    kx::DialogScript::push(answer);
    standAlone->Execute();
    const IPtr<IOTAProject> project = kx::hostModuleServices()->GetActiveProject();
    ASSERT_TRUE(project);
    EXPECT_EQ(project->GetFileName(), QDir(work.path()).filePath(QStringLiteral("Project1.oproj")));
    EXPECT_EQ(Supports<IOTAProjectPlatforms>(project)->GetSupportedPlatforms(),
              (QStringList{QStringLiteral("Win32"), QStringLiteral("Win64")}));

    // The Server Module item adds a server module to the project, its form not shown.
    const int before = kx::createdModules().size();
    serverModule->Execute();
    ASSERT_EQ(kx::createdModules().size(), before + 1);
    const kx::CreatedModule m = kx::createdModules().last();
    EXPECT_EQ(m.ownerFile, project->GetFileName());
    EXPECT_EQ(m.formName, QStringLiteral("DSServerModule1"));
    EXPECT_FALSE(m.showForm);
    EXPECT_TRUE(m.implSource.contains(QStringLiteral("TDSServerModule1 = class(TDSServerModule)"))) << m.implSource.toStdString();
    const auto modules = Supports<IOTAProjectModules>(project);
    ASSERT_GE(modules->GetModuleCount(), 1);
    EXPECT_EQ(modules->GetModuleInfo(modules->GetModuleCount() - 1).FormName, QStringLiteral("DSServerModule1"));

    // Components dropped from the palette onto a designer, then the inspector.
    TComponent root;
    IPtr<IDesigner> designer(new TRootDesigner(&root));
    const TPersistentClass connectionClass = GetClass(QStringLiteral("TAzureConnectionString"));
    const TPersistentClass transportClass = GetClass(QStringLiteral("TDSTCPServerTransport"));
    ASSERT_TRUE(connectionClass && transportClass);
    EXPECT_EQ(FindPaletteEntry(QStringLiteral("TAzureConnectionString")).Page, QStringLiteral("Microsoft Azure"));
    TComponent* connection = designer->CreateComponent(connectionClass);
    auto rows = inspectorRows(designer, connection);
    EXPECT_FALSE(rows[QStringLiteral("AccountName")]->GetAttributes().contains(paReadOnly));
    rows[QStringLiteral("UseLocalEmulator")]->SetValue(QStringLiteral("True"));
    rows = inspectorRows(designer, connection);
    EXPECT_TRUE(rows[QStringLiteral("AccountName")]->GetAttributes().contains(paReadOnly));
    EXPECT_TRUE(rows[QStringLiteral("TableEndpoint")]->GetAttributes().contains(paReadOnly));

    TComponent* transport = designer->CreateComponent(transportClass);
    rows = inspectorRows(designer, transport);
    EXPECT_TRUE(rows[QStringLiteral("KeepAliveTime")]->GetAttributes().contains(paReadOnly));
    rows[QStringLiteral("KeepAliveEnablement")]->SetValue(QStringLiteral("kaEnabled"));
    rows = inspectorRows(designer, transport);
    EXPECT_FALSE(rows[QStringLiteral("KeepAliveTime")]->GetAttributes().contains(paReadOnly));
    EXPECT_FALSE(rows[QStringLiteral("KeepAliveInterval")]->GetAttributes().contains(paReadOnly));
    root.DestroyComponents();
    qunsetenv("KPX_STARTUP_DIR");
}

} // namespace
} // namespace journeys
