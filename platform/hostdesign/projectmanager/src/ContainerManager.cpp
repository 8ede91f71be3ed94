// The container manager's compile and its check whether a project must be
// compiled.
#include "hostdesign/ContainerManager.h"

#include "hostdesign/ProjectDocuments.h"
#include "hostdesign/ProjectModel.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QFileInfo>

// Builds a project on request and judges by file times whether a build is due. Both methods take a
// plain interface and ask it for the project interfaces they need, so an object without them
// yields false. The check sets the built target's time against the project file first, then
// against the module files.
bool TContainerManager::Compile(int CompileMode, const IPtr<IInterface>& Project, const QString& Text)
{
    Q_UNUSED(Text);
    const auto builder = Supports<IOTAProjectBuilder>(Project);
    return builder && builder->BuildProject(CompileMode, true);
}

bool TContainerManager::ShouldCompile(const IPtr<IInterface>& Project)
{
    const auto project = Supports<ICustomProject>(Project);
    if (!project) return false;
    const QString projectFile = project->GetFileName();
    QString target;
    if (const auto options = project->GetOptions()) target = options->GetTargetName();
    const auto group = Supports<ICustomProjectGroupProject>(Project);
    if (target.isEmpty() && group) target = group->GetTargetName();
    // Without a target name there is no program to compare with, so a build is due.
    if (target.isEmpty()) return true;
    const QDir projectDir = QFileInfo(projectFile).absoluteDir();
    const QFileInfo program(projectDir.absoluteFilePath(kx::fromWindowsPath(target)));
    if (!program.isFile()) return true;
    const auto newer = [&](const QString& file) {
        if (file.isEmpty()) return false;
        const QFileInfo info(projectDir.absoluteFilePath(kx::fromWindowsPath(file)));
        // Strictly later: with a target of 10:00:00, a module of 10:00:00 is not newer, one of
        // 10:00:01 is. A missing file never counts.
        return info.isFile() && info.lastModified() > program.lastModified();
    };
    if (newer(projectFile)) return true;
    if (group)
        for (int i = 0; i < group->GetModuleCount(); ++i)
            if (newer(group->GetModuleFileName(i))) return true;
    return false;
}
