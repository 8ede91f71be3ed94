// The host's managed projects (see DotNetProject.h).
#include "hostdesign/DotNetProject.h"

#include <QDir>
#include <QFileInfo>

// Implements managed projects: their option switches, the lists of files to check in with a
// project, and the TDotNetClueqProject a TDotNetProject makes on demand. Free functions build the
// check-in lists by looking in the folder of the given file, and the clueq project passes them
// file names. It reaches its project through a plain pointer and answers with empty values when
// that is null.
TDotNetOptions::~TDotNetOptions() = default;

QString TDotNetOptions::GetOptionString() const { return Switches.join(QLatin1Char(' ')); }

QStringList CreateCheckinList(const QString& ProjectFile, const QStringList& Files, const QString& Extensions)
{
    QStringList list{ProjectFile};
    // Names are compared as exact text, so two spellings of one path both stay.
    for (const QString& f : Files)
        if (!list.contains(f)) list << f;
    const QFileInfo project(ProjectFile);
    const QDir folder(project.path());
    for (const QString& ext : Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // For /p/App.kpxproj and the extensions "res; ico" this tries /p/App.res and /p/App.ico,
        // and lists those that exist.
        const QString file = folder.filePath(project.completeBaseName() + QLatin1Char('.') + ext.trimmed());
        if (QFileInfo::exists(file) && !list.contains(file)) list << file;
    }
    return list;
}

QStringList GetAdditionalCheckinFilesForFile(const QString& FileName)
{
    const QFileInfo file(FileName);
    QStringList list;
    const QDir folder(file.path());
    // The pattern App.* also matches App.Designer.cs, whose complete base name is App.Designer.
    // The second comparison drops it, leaving files that differ in the last extension only.
    for (const QFileInfo& other :
         folder.entryInfoList({file.completeBaseName() + QStringLiteral(".*")}, QDir::Files, QDir::Name))
        if (other.fileName() != file.fileName() && other.completeBaseName() == file.completeBaseName())
            list << other.filePath();
    return list;
}

TDotNetClueqProject::TDotNetClueqProject(TDotNetProject* Project) : FProject(Project) {}

TDotNetClueqProject::~TDotNetClueqProject() = default;

QStringList TDotNetClueqProject::GetCheckinList()
{
    return FProject ? CreateCheckinList(FProject->GetFileName(), {}, QString()) : QStringList();
}

QStringList TDotNetClueqProject::GetAdditionalCheckinFiles(const QString& FileName)
{
    return GetAdditionalCheckinFilesForFile(FileName);
}

QString TDotNetClueqProject::GetCurrentPlatform() { return FProject ? FProject->GetCurrentPlatform() : QString(); }

bool TDotNetClueqProject::CompileProject()
{
    FBuildSucceeded = false;
    return false;
}

TDotNetProject::TDotNetProject(QString FileName, QString Personality, TProjectDocument Document)
    : FFileName(std::move(FileName)), FPersonality(std::move(Personality)), FDocument(std::move(Document))
{}

TDotNetProject::~TDotNetProject() = default;

QString TDotNetProject::GetProjectName() { return QFileInfo(FFileName).completeBaseName(); }

QString TDotNetProject::DefaultExtension() const { return QStringLiteral(".kpxproj"); }

void TDotNetProject::Save()
{
    FDocument.Save(FFileName);
    // Cleared after the write, so an exception from Save leaves the project marked as modified.
    FModified = false;
}

TDotNetClueqProject* TDotNetProject::ClueqProject()
{
    // Made on the first call and kept by the project; the caller gets a plain pointer without a
    // reference.
    if (!FClueq) FClueq = CreateClueqProject();
    return FClueq.get();
}

IPtr<TDotNetClueqProject> TDotNetProject::CreateClueqProject()
{
    return IPtr<TDotNetClueqProject>(new TDotNetClueqProject(this));
}
