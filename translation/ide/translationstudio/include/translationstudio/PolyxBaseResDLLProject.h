// The project type common to every resource-module personality: a project
// whose files are kept in its own list and stored as the "FileList" of its
// personality node, with add, remove, rename and open, the resolution of
// stored file names and the list of files version control checks in.
#pragma once

#include "translationstudio/Export.h"
#include "translationstudio/PolyxBaseResDLLProjectOptions.h"

#include "hostdesign/ProjectDocuments.h"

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

class TRANSLATIONSTUDIO_EXPORT TPolyxBaseResDLLProject : public TDocumentProject {
public:
    TPolyxBaseResDLLProject(const QString& FileName, const QString& Personality);
    ~TPolyxBaseResDLLProject() override;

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
    // and the project are not modified afterwards.  Raises
    // EProjectDocumentError when the file cannot be written.
    void SaveFile();
    void AddFiles(const QStringList& Files);
    void AddModule(const QString& AFileName, const QString& AModuleName, const QString& Parent);
    // The first entry of that exact name goes; the others stay.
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
    QString GetCheckinList() const;
    bool CheckFileDate() const { return false; }
    bool GetIsDefaultProject() const { return false; }
    bool GetRequiresDebuggingHost() const { return true; }

    // The options object (made by the personality on first use).
    TPolyxBaseResDLLOptionsInterface* OptionsObject();
    IPtr<ICustomProjectOptions> GetOptions() override;
    void DocumentLoaded() override { LoadFileList(); }

protected:
    virtual IPtr<TPolyxBaseResDLLOptionsInterface> CreateOptions() = 0;
    TCustomFileEntry* appendEntry(std::unique_ptr<TCustomFileEntry> Entry, bool MarkModified);

private:
    int indexOf(const QString& FileName) const;
    std::vector<std::unique_ptr<TCustomFileEntry>> FFileList;
    IPtr<TPolyxBaseResDLLOptionsInterface> FOptions;
};
