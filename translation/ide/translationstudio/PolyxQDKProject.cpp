// The "QDK.Personality" project type and its registration with the host's
// project documents.
#include "translationstudio/PolyxQDKProject.h"

#include "rtl/Paths.h"

// Supplies the QDK flavour of a resource-module project: its options, its file and uses entries,
// its container and the factory the host opens such documents with. Initialization registers that
// factory under sQDKPersonality, and finalization clears it by registering nullptr under the same
// key. AddFile picks the entry class by extension, and both entry classes extend the base XML
// reading and writing by one FileType attribute.
TPolyxQDKOptionsInterface::TPolyxQDKOptionsInterface(TDocumentProject* Project)
    : TPolyxBaseResDLLOptionsInterface(std::make_unique<TPolyxQDKOptions>(), Project)
{
    if (Project) FOptions->TargetName = Project->GetFileName();
}

void TPolyxQDKFileEntry::Read(const QDomElement& Node)
{
    TCustomFileEntry::Read(Node);
    // A node without the attribute gives an empty string, so such a project still loads.
    FFileType = Node.attribute(QStringLiteral("FileType"));
}

void TPolyxQDKFileEntry::Write(QDomElement& Node)
{
    TCustomFileEntry::Write(Node);
    Node.setAttribute(QStringLiteral("FileType"), FFileType);
}

void TPolyxQDKUsesEntry::Read(const QDomElement& Node)
{
    TProjectUsesEntry::Read(Node);
    FFileType = Node.attribute(QStringLiteral("FileType"));
}

void TPolyxQDKUsesEntry::Write(QDomElement& Node)
{
    TProjectUsesEntry::Write(Node);
    Node.setAttribute(QStringLiteral("FileType"), FFileType);
}

TCustomFileEntry* TPolyxQDKProject::AddFile(const QString& FileName, const QString& ContainerId, bool MarkModified)
{
    const QString ext = ExtractFileExt(FileName);
    // Case is ignored: Main.OFM becomes a uses entry, main.cpp a file entry. A uses entry takes no
    // container, so ContainerId is dropped on this branch.
    if (ext.compare(QLatin1String(".ofm"), Qt::CaseInsensitive) == 0
        || ext.compare(QLatin1String(".zuv"), Qt::CaseInsensitive) == 0)
        return appendEntry(std::make_unique<TPolyxQDKUsesEntry>(FileName), MarkModified);
    return appendEntry(std::make_unique<TPolyxQDKFileEntry>(FileName, ContainerId), MarkModified);
}

IPtr<TPolyxResDLLProjectContainer> TPolyxQDKProject::GetProjectContainer(const IPtr<IModelContainer>& Model)
{
    return keepContainer(IPtr<TPolyxResDLLProjectContainer>(new TPolyxQDKProjectContainer(Model, GetFileName(), this)));
}

IPtr<TPolyxBaseResDLLOptionsInterface> TPolyxQDKProject::CreateOptions()
{
    return IPtr<TPolyxBaseResDLLOptionsInterface>(new TPolyxQDKOptionsInterface(this));
}

void PolyxQDKProject::initialization()
{
    kx::setProjectDocumentFactory(sQDKPersonality, [](const QString& FileName) {
        return IPtr<TDocumentProject>(new TPolyxQDKProject(FileName));
    });
}

void PolyxQDKProject::finalization() { kx::setProjectDocumentFactory(sQDKPersonality, nullptr); }
