// Design projects: the personality and gallery items, new projects and
// their options, the ".tslproj" handler, the upgrade of old projects and a
// build that makes nothing.  Every written project passes xmllint.
#include "ModelBridgeFixture.h"

#include "modelbridge/DesignProject.h"

#include "hostcore/MessageView.h"
#include "hostdesign/FileOpenHandlers.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/MSProjectFile.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

class DesignProjectTest : public ModelBridgeTest {
protected:
    // xmllint's verdict on a written file.
    void expectWellFormed(const QString& File)
    {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) << "xmllint (libxml2-utils) is missing";
        QProcess p;
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), File});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    static QString read(const QString& File)
    {
        QFile f(File);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(DesignProjectTest, ThePersonalityAndItsFourGalleryItems)
{
    EXPECT_TRUE(PersonalityServices()->PersonalityExists(sDesignPersonality));
    ASSERT_TRUE(GalleryCategoryManager()->FindCategory(QStringLiteral("Kestrix.Design.New")));
    QStringList captions;
    for (const TNewItemInfo& i : RegisteredNewItems())
        if (i.categories.contains(QStringLiteral("Kestrix.Design.New"))) captions << i.id + QLatin1Char(':') + i.caption;
    EXPECT_EQ(captions, (QStringList{"NewDesignProject15:UML 1.5 Design Project", "NewDesignProject20:UML 2.0 Design Project",
                                     "NewDesignProjectMDL:Convert from MDL", "NewDesignProjectMDX:Convert from MDX"}));
}

TEST_F(DesignProjectTest, ANewUml20ProjectStoresItsVersionAndRequiresModelSupport)
{
    auto item = CreateNewItem(QStringLiteral("NewDesignProject20"));
    auto* project = dynamic_cast<TNewProjectItem*>(item.get());
    ASSERT_TRUE(project);
    project->PresetProjectFileName = Dir.filePath("Model.tslproj");
    EXPECT_EQ(project->Personality(), sDesignPersonality);
    EXPECT_EQ(project->ProjectType(), QStringLiteral("Design2.0"));
    item->Execute();
    ASSERT_EQ(OpenDesignProjects().size(), 1);
    const IPtr<TDesignProject> p = OpenDesignProjects().first();
    EXPECT_EQ(p->UMLVersion(), QStringLiteral("2.0"));
    EXPECT_TRUE(p->Compile()) << "a design project builds nothing and succeeds";
    expectWellFormed(p->GetFileName());
    const IPtr<TDesignProject> again = TDesignProject::Load(p->GetFileName());
    EXPECT_EQ(again->Options().GetOption(QStringLiteral("UMLVersion")).toString(), QStringLiteral("2.0"));
    EXPECT_EQ(again->GetMSProjectFile().GetProperty(QStringLiteral("ModelSupport")), QStringLiteral("Required"));
    EXPECT_EQ(again->GetTargetName(), Dir.filePath("Model"));
    EXPECT_EQ(Engine->Calls().filter(QStringLiteral("Import")), QStringList());
}

TEST_F(DesignProjectTest, TheConversionItemsRunTheEnginesImportWithoutAFileName)
{
    for (const char* id : {"NewDesignProjectMDL", "NewDesignProjectMDX"}) {
        auto item = CreateNewItem(QLatin1String(id));
        dynamic_cast<TNewProjectItem*>(item.get())->PresetProjectFileName = Dir.filePath(QLatin1String(id) + QStringLiteral(".tslproj"));
        item->Execute();
    }
    EXPECT_EQ(Engine->Calls().filter(QStringLiteral("Import")), (QStringList{"ImportMDLModel", "ImportMDXModel"}));
}

TEST_F(DesignProjectTest, AProjectWithoutOptionsGetsThemWhenRead)
{
    const QString file = write("Bare.TSLPROJ", "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\"/>");
    TDesignProjectFileModuleHandler handler;
    EXPECT_TRUE(handler.CanOpen(0, file)) << "the extension in capitals";
    EXPECT_TRUE(handler.CanOpen(-1, file));
    EXPECT_FALSE(handler.CanOpen(3, file));
    EXPECT_FALSE(handler.CanOpen(0, Dir.filePath("x.tslprojx")));
    const IPtr<IOTAProject> opened = Supports<IOTAProject>(kx::openFileWithHandlers(file, true));
    ASSERT_TRUE(opened);
    EXPECT_EQ(Supports<IOTAProject>(kx::openFileWithHandlers(file, true)).get(), opened.get()) << "opened once";
    const IPtr<TDesignProject> p = OpenDesignProjects().first();
    const QDomElement set = p->Options().OptionsSetElement();
    EXPECT_EQ(set.tagName(), QStringLiteral("OptionsSet"));
    EXPECT_TRUE(set.hasAttribute(QStringLiteral("Name")));
    EXPECT_EQ(set.parentNode().toElement().tagName(), QStringLiteral("Options"));
    EXPECT_EQ(p->Options().GetOption(QStringLiteral("UMLVersion")).toString(), QStringLiteral("1.5"));
    p->Options().SetOption(QStringLiteral("ShowGrid"), QStringLiteral("True"));
    p->Save();
    expectWellFormed(file);
    EXPECT_EQ(TDesignProject::Load(file)->Options().GetOption(QStringLiteral("ShowGrid")).toString(), QStringLiteral("True"));
    EXPECT_TRUE(kx::fileOpenFilters(true).contains(sDesignProjectFilter));
}

TEST_F(DesignProjectTest, AnOldDesignProjectIsUpgradedWithAMessage)
{
    const QString old = write("Legacy.tslprj", "<DesignProject UMLVersion=\"2.0\"/>");
    kx::MessageView().ClearAllMessages();
    const IPtr<TDesignProject> p = TDesignProject::Load(old);
    EXPECT_EQ(p->GetFileName(), Dir.filePath("Legacy.tslproj"));
    EXPECT_EQ(p->UMLVersion(), QStringLiteral("2.0"));
    EXPECT_EQ(p->GetMSProjectFile().GetProperty(QStringLiteral("ModelSupport")), QStringLiteral("True"));
    expectWellFormed(p->GetFileName());
    QStringList texts;
    for (const kx::HostMessage& m : kx::MessageView().Messages()) texts << m.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("Upgrading project %1 to %2.").arg(old, p->GetFileName()))) << texts.join('\n').toStdString();
    EXPECT_TRUE(read(old).contains(QStringLiteral("DesignProject"))) << "the old file stays";
}

TEST_F(DesignProjectTest, AFileThatIsNoProjectIsRefusedNamingIt)
{
    for (const QByteArray& text : {QByteArray("<Model/>"), QByteArray("<Project><Prop"), QByteArray()}) {
        const QString file = write("Broken.tslproj", text);
        try {
            TDesignProject::Load(file);
            ADD_FAILURE() << text.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Broken.tslproj"))) << e.Message().toStdString();
        }
    }
}

} // namespace
