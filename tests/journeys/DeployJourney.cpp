// Journey 2: a Pascal console project for Linux 64 made through the
// gallery, its deployment view opened through Project > Deployment, a
// connection profile made through the profile wizard, and Project > Deploy
// into the stand-in agent, twice.
#include "JourneyHost.h"
#include "JourneySteps.h"
#include "JourneyUI.h"

#include "hostdesign/DeploymentAPI.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/RemoteProfileAPI.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Paths.h"
#include "standinagent/StandInAgentProcess.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

namespace journeys {
namespace {

// The files below a folder, relative to it.
QSet<QString> treeOf(const QString& root)
{
    QSet<QString> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(root).relativeFilePath(it.next());
    return files;
}

// A remote folder and name of the deployment list as a path below the
// agent's scratch folder: the project's remote root, then the file's own
// folder and name.
QString remotePath(const QString& root, const QString& dir, const QString& name)
{
    return QDir::cleanPath(
        QString(root + QLatin1Char('/') + dir + QLatin1Char('/') + name).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

TEST(Journey, DeployPascalProjectToTheAgent)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // New unnamed files go to the start-up folder.
    qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
    StandInAgentProcess agent;
    ASSERT_GT(agent.port(), 0);
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());

    // Step 1: File > New > Console Application of the Pascal projects.
    const IPtr<IOTAProject> project = newPascalConsoleProject(host);
    ASSERT_TRUE(project);
    EXPECT_EQ(QFileInfo(project->GetFileName()).absolutePath(), QFileInfo(work.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(project->GetFileName()));
    const QString mainSource =
        QDir(work.path()).filePath(QFileInfo(project->GetFileName()).completeBaseName() + QStringLiteral(".opr"));
    EXPECT_TRUE(QFileInfo::exists(mainSource));
    ASSERT_TRUE(Supports<IProjectDeployment>(project)) << "the deployment package attaches a deployment list";

    // Step 2: the project targets Linux 64 (the project manager's Target
    // Platforms > Add Platform, then activating it).
    const auto platforms = Supports<IOTAProjectPlatforms>(project);
    ASSERT_TRUE(platforms);
    platforms->SetSupported(QStringLiteral("Linux64"), true);
    project->SetCurrentPlatform(QStringLiteral("Linux64"));

    // Project > Deployment is offered for the Pascal project and opens its
    // deployment view in the editor area; asked again, it brings that view
    // forward.
    const QString deploymentCaption =
        QStringLiteral("Deployment ") + QFileInfo(project->GetFileName()).completeBaseName();
    const auto deploymentViews = [&] {
        QList<IPtr<INTACustomEditorView>> views;
        for (const auto& v : kx::shownEditorViews())
            if (v->GetCaption() == deploymentCaption) views << v;
        return views;
    };
    ASSERT_TRUE(host.click(QStringLiteral("ProjectDeployManagerItem"))) << "Project > Deployment is enabled";
    ASSERT_EQ(deploymentViews().size(), 1) << "the deployment view of the project opens";
    EXPECT_TRUE(kx::editorViewFrame(deploymentViews().first()));
    ASSERT_TRUE(host.click(QStringLiteral("ProjectDeployManagerItem")));
    EXPECT_EQ(deploymentViews().size(), 1) << "shown again, not made again";

    // Step 3: Tools > Options > Deployment > Connection Profile Manager >
    // Add... runs the profile wizard.
    const OTAProfile profile =
        addConnectionProfile(host, QStringLiteral("journey"), QStringLiteral("Linux 64-bit"), agent.port());
    ASSERT_TRUE(profile);
    const auto profiles = Supports<IOTARemoteProfileServices>(KestrixIDEServices());
    ASSERT_TRUE(profiles);
    const OTAProfile linuxDefault = profiles->GetDefaultForPlatform(QStringLiteral("Linux64"));
    ASSERT_TRUE(linuxDefault) << "the platform's only profile is its default";
    EXPECT_EQ(linuxDefault->GetName(), QStringLiteral("journey"));
    // The project's Linux 64 node uses it (the project manager's Connection
    // Profile choice).
    platforms->SetProfile(QStringLiteral("Linux64"), profile->GetName());

    // Step 4: the build's output; the host's compiler is a stand-in, so
    // the program is compiled here from the project's own main source.
    const auto options =
        Supports<IOTAProjectOptions>(IPtr<IInterface>(Supports<ICustomProject>(project)->GetOptions()));
    ASSERT_TRUE(options);
    const QString target = QDir(work.path()).absoluteFilePath(kx::normalizeSeparators(options->GetTargetName()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
    QProcess fpc;
    fpc.setWorkingDirectory(work.path());
    fpc.start(QStringLiteral("fpc"),
              {QStringLiteral("-Mdelphi"), QStringLiteral("-FE") + QFileInfo(target).absolutePath(),
               QStringLiteral("-o") + target, mainSource});
    ASSERT_TRUE(fpc.waitForFinished(120000));
    ASSERT_EQ(fpc.exitCode(), 0) << fpc.readAll().toStdString();
    ASSERT_TRUE(QFileInfo(target).isFile()) << qPrintable(target);

    // Step 5: Project > Deploy.
    ASSERT_TRUE(host.click(QStringLiteral("ProjectDeployItem"))) << "Project > Deploy is offered";
    const auto deployment = Supports<IProjectDeployment>(project);
    QSet<QString> listed;
    for (const auto& f : deployment->GetFiles())
        if (f->GetConfiguration() == project->GetCurrentConfiguration() && f->GetEnabled(QStringLiteral("Linux64")))
            listed << remotePath(deployment->GetProjectRoot(QStringLiteral("Linux64")),
                                 f->GetRemoteDir(QStringLiteral("Linux64")),
                                 f->GetRemoteName(QStringLiteral("Linux64")));
    EXPECT_FALSE(listed.isEmpty());
    EXPECT_EQ(treeOf(agent.scratch()), listed);
    const qsizetype puts =
        agent.calls(QStringLiteral("PutFile")).size() + agent.calls(QStringLiteral("PutFileEx")).size();
    EXPECT_EQ(puts, listed.size());

    // Step 6: deploying again sends nothing that did not change.
    ASSERT_TRUE(host.click(QStringLiteral("ProjectDeployItem")));
    EXPECT_EQ(agent.calls(QStringLiteral("PutFile")).size() + agent.calls(QStringLiteral("PutFileEx")).size(), puts);
    EXPECT_EQ(treeOf(agent.scratch()), listed);
}

} // namespace
} // namespace journeys
