// The translation tools' own personality, "QDK.Personality": a
// resource-module project whose files (translated forms and other files)
// each remember their file type, without options of its own.  Documents of
// this personality open as TPolyxQDKProject.
#pragma once

#include "translationstudio/Export.h"
#include "translationstudio/PolyxBaseResDLLProject.h"

inline const QString sQDKPersonality = QStringLiteral("QDK.Personality");

class TRANSLATIONSTUDIO_EXPORT TPolyxQDKOptions : public TPolyxBaseResDLLOptions {
public:
    QString GetOptionsString() override { return QString(); }
};

class TRANSLATIONSTUDIO_EXPORT TPolyxQDKOptionsInterface : public TPolyxBaseResDLLOptionsInterface {
public:
    // The target is the project file until set otherwise.
    explicit TPolyxQDKOptionsInterface(TDocumentProject* Project);
    bool Edit(const QString&) override { return false; }
    void EditLocalOptions_(const QString&) override {}
    std::unique_ptr<TPolyxPropertyObject> CreateLocalOption() override { return nullptr; }
};

// A plain file and a form file of the personality: the host's entries with
// the attribute "FileType".
class TRANSLATIONSTUDIO_EXPORT TPolyxQDKFileEntry : public TCustomFileEntry {
public:
    TPolyxQDKFileEntry(const QString& FileName, const QString& ContainerId)
        : TCustomFileEntry(FileName, ContainerId, QString())
    {}
    void Read(const QDomElement& Node) override;
    void Write(QDomElement& Node) override;
    QString FFileType;
};

class TRANSLATIONSTUDIO_EXPORT TPolyxQDKUsesEntry : public TProjectUsesEntry {
public:
    explicit TPolyxQDKUsesEntry(const QString& FileName) : TProjectUsesEntry(FileName, FileName, cUsesFormKindForm) {}
    void Read(const QDomElement& Node) override;
    void Write(QDomElement& Node) override;
    QString FFileType;
};

class TRANSLATIONSTUDIO_EXPORT TPolyxQDKProjectContainer : public TPolyxResDLLProjectContainer {
public:
    using TPolyxResDLLProjectContainer::TPolyxResDLLProjectContainer;
};

class TRANSLATIONSTUDIO_EXPORT TPolyxQDKProject : public TPolyxBaseResDLLProject {
public:
    explicit TPolyxQDKProject(const QString& FileName) : TPolyxBaseResDLLProject(FileName, sQDKPersonality) {}
    explicit TPolyxQDKProject(const IPtr<IProjectCreator>& Creator) : TPolyxBaseResDLLProject(Creator, sQDKPersonality)
    {}
    QString GetDefaultProjectPersonality() const { return sQDKPersonality; }
    // ".ofm" and ".zuv" files become uses entries, others plain entries.
    TCustomFileEntry* AddFile(const QString& FileName, const QString& ContainerId, bool MarkModified) override;
    // The host's add and remove commands are not offered.
    void CanAddRemoveModule(bool& CanAdd, bool& CanRemove) override
    {
        CanAdd = false;
        CanRemove = false;
    }
    IPtr<TPolyxResDLLProjectContainer> GetProjectContainer(const IPtr<IModelContainer>& Model) override;

protected:
    IPtr<TPolyxBaseResDLLOptionsInterface> CreateOptions() override;
};

namespace PolyxQDKProject {
void initialization();
void finalization();
} // namespace PolyxQDKProject
