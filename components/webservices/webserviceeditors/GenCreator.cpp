// The module creator base (GenCreator.h).
#include "webserviceeditors/GenCreator.h"

#include "webserviceeditors/GenWizard.h"

#include "hostdesign/Gallery.h"
#include "hostdesign/ModuleCreation.h"
#include "rtl/Paths.h"

#include <QDir>

// Answers the host when it creates a module: who owns it, where its file goes and which text it
// starts with. The project's file name is taken once, on construction, and later steers the
// placing of names, while the owner is looked up on each call.
TGenCreator::TGenCreator()
{
    if (const IPtr<IOTAProject> project = ActiveProject()) FilePath = project->GetFileName();
}

IPtr<IInterface> TGenCreator::GetOwner() { return IPtr<IInterface>(ActiveProject().get()); }

QString TGenCreator::placed(const QString& name) const
{
    if (name.isEmpty()) return {};
    // Without a project a new unit goes where the host puts every new file.
    if (FilePath.isEmpty()) return QDir(StartupDirectory()).absoluteFilePath(kx::normalizeSeparators(name));
    // Only the file name is kept and any folder in it is dropped: with the project /p/app.prj,
    // x/Unit1.pas becomes /p/Unit1.pas.
    return TPath::Combine(ExtractFilePath(kx::normalizeSeparators(FilePath)), ExtractFileName(name));
}

IPtr<IOTAFile> TGenCreator::NewFormFile(const QString&, const QString&)
{
    return FormFile.isEmpty() ? IPtr<IOTAFile>() : StringToIOTAFile(FormFile);
}

IPtr<IOTAFile> TGenCreator::NewImplFile(const QString&, const QString&, const QString&)
{
    // Hands over a file even for empty text, unlike the form and interface sources, which give
    // null.
    return StringToIOTAFile(ImplSource);
}

IPtr<IOTAFile> TGenCreator::NewIntfSource(const QString&, const QString&, const QString&)
{
    return IntfSource.isEmpty() ? IPtr<IOTAFile>() : StringToIOTAFile(IntfSource);
}

// Whatever differs from this one string counts as Pascal, an empty personality included.
bool IsPascal(const QString& personality) { return personality != QLatin1String("Corvane.Personality"); }
