// The Object Inspector's selection and wrapper objects.
#include "hostdesign/ContainerSelection.h"

#include "hostdesign/ProjectModel.h"

// Lets the file name behind an object be read and written as a published property. GetPublished
// and SetPublished check the name against PublishedNames, ignoring case, then go through
// GetFileName and SetFileName, which lead to a file entry or a project.
TPublishedObject::~TPublishedObject() = default;

QString TPublishedObject::GetPublished(const QString& Name) const
{
    if (!PublishedNames().contains(Name, Qt::CaseInsensitive)) return {};
    return GetFileName();
}

bool TPublishedObject::SetPublished(const QString& Name, const QString& Value)
{
    if (!PublishedNames().contains(Name, Qt::CaseInsensitive)) return false;
    SetFileName(Value);
    // True tells that the name is published; a wrapper without an entry still drops the value.
    return true;
}

void TCustomFileEntryWrapper::SetFileName(const QString& Value)
{
    if (FEntry) FEntry->FileName = Value;
}

TFileEntryWrapperSource::~TFileEntryWrapperSource() = default;

QString TProjectContainerSelection::GetFileName() const
{
    const auto project = Supports<ICustomProject>(FProject);
    return project ? project->GetFileName() : QString();
}

void TProjectContainerSelection::SetFileName(const QString& Value)
{
    // Reading needs just the interface, writing the concrete class: another kind of project keeps
    // its name.
    if (auto* project = dynamic_cast<TConfigurableProject*>(FProject.get())) project->SetFileName(Value);
}

namespace kx {

std::unique_ptr<TCustomFileEntryWrapper> fileEntryWrapper(TCustomFileEntry* Entry)
{
    if (!Entry) return nullptr;
    // An entry that makes its own wrapper takes precedence over the plain one.
    if (auto* source = dynamic_cast<TFileEntryWrapperSource*>(Entry)) return source->CreateWrapper();
    return std::make_unique<TCustomFileEntryWrapper>(Entry);
}

} // namespace kx
