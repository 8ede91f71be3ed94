// The host's experts creators (ExpertsCreators.h).
#include "hostwizardcreators/ExpertsCreators.h"

#include "hostdesign/Gallery.h"
#include "hostdesign/ProjectModel.h"

#include <QDir>
#include <QFileInfo>

// Turns the stored template properties into filters, and makes a new project under a free file
// name. CreateProject picks the name, configures and opens the project, and then hands over to
// CreateModules. An empty property set gives a filter with no variables set.
IPtr<IExpertFilter> TCustomExpertsProject::FilterFor(TExpertsTemplate which) const
{
    IPtr<IExpertFilter> filter = CoExpertFilter::Create();
    const QMap<QString, QString> p = properties_.value(which);
    for (auto it = p.begin(); it != p.end(); ++it) filter->SetVariable(it.key(), it.value());
    return filter;
}

QString TCustomExpertsProject::NewProjectFileName(const QString& personality) const
{
    const QString folder = ProjectLocation.isEmpty() ? StartupDirectory() : ProjectLocation;
    const QString ext = personality == sCorvanePersonality ? QStringLiteral(".cvproj") : QStringLiteral(".oproj");
    for (int n = 1;; ++n) {
        const QString name = QDir(folder).filePath(QStringLiteral("Project") + QString::number(n) + ext);
        // A name is taken if a module has it or a file exists: with Project1.oproj open and
        // Project2.oproj on disk, the answer is Project3.oproj.
        if (!FindDocModule(name) && !QFileInfo::exists(name)) return name;
    }
}

IPtr<IOTAProject> TCustomExpertsProject::CreateProject(const QString& personality)
{
    const QString file = NewProjectFileName(personality);
    Calls << QStringLiteral("CreateProject %1").arg(personality);
    if (ProjectKind != 0) Calls << QStringLiteral("ProjectKind %1").arg(ProjectKind);
    // The first listed platform is used, or Win32 when the list is empty.
    const QString platform = PlatformTypes.value(0, QStringLiteral("Win32"));
    IPtr<IOTAProject> project = kx::newProject(file, platform);
    if (auto* p = dynamic_cast<TConfigurableProject*>(project.get())) {
        p->SetPersonality(personality);
        p->SetFrameworkType(FrameworkType);
        if (!PlatformTypes.isEmpty()) p->SetPlatforms(PlatformTypes);
    }
    kx::addOpenDocModule(file);
    kx::openProject(project);
    // Stored before CreateModules runs, so that an override can reach the new project through
    // Project().
    project_ = project;
    CreateModules();
    return project;
}
