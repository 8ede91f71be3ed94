// The project type common to every resource-module personality: a project
// whose files are kept in its own list and stored as the "FileList" of its
// personality node, with add, remove, rename and open (and the host's add
// and remove commands with their dialogs), the resolution of stored file
// names, the list of files version control checks in, its node in the
// project manager and the creator of new projects.
#pragma once

#include "translationstudio/Export.h"
#include "translationstudio/PolyxBaseResDLLProjectOptions.h"

#include "hostdesign/ProjectCreators.h"
#include "hostdesign/ProjectDocuments.h"
#include "hostdesign/ProjectManagerNodes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The filter of the add-files dialog.
TRANSLATIONSTUDIO_EXPORT extern const QString sResDLLFileFilter;

// How a project opens one of its files: the translation editor view shows
// it.  Set by the unit that owns the view; empty until then.
TRANSLATIONSTUDIO_EXPORT extern std::function<void(const QString& FileName)> PolyxOpenTranslationFile;

// A stored file name resolved against the project file: a drive-letter or
// "\\"-share name stays, a name rooted with one "\" (or "/") is on the
// project's drive (on Linux: at the root), any other name is below the
// project's directory; the result is a full local path without "." and "..".
TRANSLATIONSTUDIO_EXPORT QString PolyxResolveStoredName(const QString& ProjectFileName, const QString& StoredName);

// A file-dialog filter with the description and mask pairs of Additional
// that it does not have yet appended ("|" description "|" mask).
TRANSLATIONSTUDIO_EXPORT QString PolyxMergeFileFilters(const QString& Filter, const QString& Additional);
// The filter index the add-to-project dialog starts with: the one it was
// last confirmed with (1 at first).
TRANSLATIONSTUDIO_EXPORT int PolyxResDLLAddFilterIndex();

// What new projects are called when their creator names no file, and the
// extensions whose files keep a number in use.
inline const QString sResDLLNewProjectPattern = QStringLiteral("Project%d");
inline const QString sResDLLNewProjectExt = QStringLiteral(".kpxproj");
inline const QString sResDLLProjectExts = QStringLiteral(".kpxproj;.oproj;.opr;.opk;.cvproj");

class TPolyxResDLLProjectContainer;

// Besides the document project's interfaces the project answers
// IViewProjectSource (no source to view) and IProjectCheckinFiles.
class TRANSLATIONSTUDIO_EXPORT TPolyxBaseResDLLProject : public TDocumentProject,
                                                         public IViewProjectSource,
                                                         public IProjectCheckinFiles {
public:
    // Opening a project file: the file list is read when the document is
    // loaded (DocumentLoaded).
    TPolyxBaseResDLLProject(const QString& FileName, const QString& Personality);
    // A new project: the creator's source file, or a name the main project
    // group makes ("Project%d.kpxproj" in the start-up directory); no file
    // is read.
    TPolyxBaseResDLLProject(const IPtr<IProjectCreator>& Creator, const QString& Personality);
    ~TPolyxBaseResDLLProject() override;
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return TDocumentProject::_AddRef(); }
    std::int32_t _Release() override { return TDocumentProject::_Release(); }

    // The personality's file entry for a file, appended to the list; the
    // project is marked modified when asked.
    virtual TCustomFileEntry* AddFile(const QString& FileName, const QString& ContainerId, bool MarkModified) = 0;
    virtual void CanAddRemoveModule(bool& CanAdd, bool& CanRemove)
    {
        CanAdd = true;
        CanRemove = true;
    }

    // Reads the options, then the file list; an element that cannot be
    // read is reported in the message view and its entry dropped.
    void LoadFileList();
    // Writes the options and the file list into the personality node.
    void UpdateFileList();
    // UpdateFileList, then the document to the project file; the options
    // and the project are not modified afterwards and the file's time is
    // the project's FileDate.  Raises EProjectDocumentError when the file
    // cannot be written (nothing is cleared then).
    void SaveFile();
    // Each file becomes an entry (marked modified) and, when the project has
    // a project-manager node, an item of it.
    void AddFiles(const QStringList& Files);
    void AddModule(const QString& AFileName, const QString& AModuleName, const QString& Parent);
    // The host's add-to-project command: the open-file dialog; the chosen
    // files are opened and added.  Nothing changes when it is cancelled.
    void AddProjectModule();
    // The host's remove-from-project command: the remove-modules dialog with
    // the active module selected; on OK the selected modules go, last first.
    void RemoveProjectModule();
    // The first entry of that exact name goes (and its item of the
    // project-manager node); the others stay.
    void RemoveModule(const QString& AFileName);
    // The first entry of that exact name is renamed; the list is written
    // and the project marked modified.  Nothing for a name not in the list.
    void RenameModule(const QString& AFileName, const QString& ANewFileName, const QString& ANewModuleName);
    // The first entry of that exact name gets the letter case of the file on
    // disk and is opened in the translation editor view.
    void OpenModule(const QString& FileName, bool Show);
    TCustomFileEntry* FindFileEntry(const QString& FileName) const;
    bool FileInProject(const QString& FileName) const { return FindFileEntry(FileName) != nullptr; }
    bool ContainsFileEntry(const TCustomFileEntry* Entry) const;
    int EntryCount() const { return int(FFileList.size()); }
    TCustomFileEntry* Entry(int Index) const { return FFileList.at(size_t(Index)).get(); }
    // ";"-separated: the project file, its files, the notes files of its
    // forms and resource scripts, and the base project's ".opr" and ".oof".
    QString GetCheckinList() override;
    // No files go with a file of the project.
    QString GetAdditionalCheckinFiles(const QString& FileName) override
    {
        Q_UNUSED(FileName);
        return QString();
    }
    // IViewProjectSource: the project has neither source nor option source.
    bool HasSource() override { return false; }
    bool HasOptionSource() override { return false; }
    void ViewSource() override {}
    void ViewOptionSource() override {}
    // Appends every entry.
    void GetContents(QList<TCustomFileEntry*>& List) const;
    // For every entry a new one, as the container manager makes it for the
    // file, its container id and this project, with the entry's item kind;
    // each new entry's FileName is its text.
    void GetProjectFileEntries(std::vector<std::unique_ptr<TCustomFileEntry>>& Entries);
    // The project lists no source files of its own: Strings is cleared.
    void GetProjectFileList(QStringList& Strings) const { Strings.clear(); }
    QStringList GetProjectFileList() override { return {}; }
    // A new project-manager node for the project, under Model; the project
    // keeps the newest one.
    virtual IPtr<TPolyxResDLLProjectContainer> GetProjectContainer(const IPtr<IModelContainer>& Model);
    TPolyxResDLLProjectContainer* ProjectContainer() const { return FProjectContainer.get(); }
    bool CheckFileDate() const { return false; }
    bool GetIsDefaultProject() const { return false; }
    bool GetRequiresDebuggingHost() const { return true; }
    // The file system the project reports to the host: the local disk's,
    // owned by the project.
    TDefaultFileSystem* GetFileSystem() const { return FFileSystem.get(); }

    // The options object (made by the personality on first use).
    TPolyxBaseResDLLOptionsInterface* OptionsObject();
    IPtr<ICustomProjectOptions> GetOptions() override;
    void DocumentLoaded() override { LoadFileList(); }
    // The project's modules are its entries; its target is the options' one.
    int GetModuleCount() override { return EntryCount(); }
    TOTAModuleInfo GetModuleInfo(int Index) override;
    QString GetModuleFileName(int Index) override { return GetModuleInfo(Index).FileName; }
    using TDocumentProject::GetModuleName;
    QString GetModuleName(int Index) override;
    TCustomFileEntry* GetFileEntry(int Index) override;
    // The project manager's remove command removes nothing here.
    void RemoveItemFromProject(const QString& FileName) override { Q_UNUSED(FileName); }
    QString GetTargetName() override;

protected:
    virtual IPtr<TPolyxBaseResDLLOptionsInterface> CreateOptions() = 0;
    TCustomFileEntry* appendEntry(std::unique_ptr<TCustomFileEntry> Entry, bool MarkModified);

    // Keeps the newest node (and lets the one before forget the project).
    IPtr<TPolyxResDLLProjectContainer> keepContainer(const IPtr<TPolyxResDLLProjectContainer>& Container);

private:
    int indexOf(const QString& FileName) const;
    std::vector<std::unique_ptr<TCustomFileEntry>> FFileList;
    IPtr<TPolyxBaseResDLLOptionsInterface> FOptions;
    IPtr<TPolyxResDLLProjectContainer> FProjectContainer;
    std::unique_ptr<TDefaultFileSystem> FFileSystem = std::make_unique<TDefaultFileSystem>();
};

// The project's node in the project manager: one child node per entry of
// the project, in list order, made on first use.  The node names the project
// weakly: a node that outlives its project has no project.
class TRANSLATIONSTUDIO_EXPORT TPolyxResDLLProjectContainer : public TStdContainer {
public:
    TPolyxResDLLProjectContainer(const IPtr<IModelContainer>& ModelContainer, const QString& ProjectName,
                                 TPolyxBaseResDLLProject* Project);
    QString GetPathName() override { return FProjectName; }
    // A uses entry gets the host's own file node; any other entry the node
    // of its container id's creator (a plain file node without one).
    IPtr<IModelContainer> CreateChildNode(TCustomFileEntry* Entry);
    // The child nodes, built on the first call unless the node is closed;
    // the same list on later calls.
    QList<IPtr<IModelContainer>> GetChildren();
    // 2 (unknown) without a project; else whether there are children.
    int HasChildren();
    // What the project tells its node.
    void AddProjectItem(TCustomFileEntry* Entry);
    void RemoveProjectItem(const QString& FileName);
    void RenameProjectItem(const QString& OldFileName, const QString& NewFileName, const QString& NewModuleName);
    TPolyxBaseResDLLProject* Project() const { return FProject; }
    void DetachProject() { FProject = nullptr; }
    // Set by the host when the node is closed.
    bool Closed = false;

private:
    qsizetype childIndex(const QString& FileName);
    TPolyxBaseResDLLProject* FProject;
    QString FProjectName;
    bool FBuilt = false;
};

// A creator for a given file (personalities use their own creators).
class TRANSLATIONSTUDIO_EXPORT TPolyxBaseResDLLProjectCreator : public TInterfacedObject, public IProjectCreator {
public:
    KX_INTERFACES(IProjectCreator)
    explicit TPolyxBaseResDLLProjectCreator(const QString& AFile) : FFile(AFile) {}
    QString GetSource() override { return FFile; }
    QString GetFrameworkType() override { return QString(); }
    QString PreferredPlatform() override { return QString(); }
    QStringList GetSupportedPlatforms() override { return {}; }
    void SetInitialOptions(const IPtr<IInterface>&) override {}

private:
    QString FFile;
};
