// The translation options of each localized IDE project: its target
// languages (each with its resource-module project), misc files, the
// source files of its resource-module projects, its base language, the
// root directory of the language directories and the language active when
// the application runs from the IDE.  TPolyxOptionsList holds the options
// of every project the IDE knows and reads and writes them with the host's
// project options (sections of the project's personality node).
//
// Stored entries: a language is "name*LCID*extension*path" (older entries
// use "|"), a misc file "name*kind".  The root directory is stored as the
// path from the project's directory to the root ("..\loc"), and read back
// against the project's directory.
#pragma once

#include "translationstudio/Export.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxTypes.h"

#include "rtl/CustomIniFile.h"
#include "rtl/Exceptions.h"
#include "rtl/Interfaces.h"
#include "rtl/StringList.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The separator between a misc file's name and its kind ("*").
TRANSLATIONSTUDIO_EXPORT extern QString AFileListSep;

// A stored entry that cannot be read (a field missing).
class TRANSLATIONSTUDIO_EXPORT EPolyxOptionsError : public Exception {
public:
    explicit EPolyxOptionsError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EPolyxOptionsError"); }
};

// The class library's hash of a block of bytes (Bob Jenkins' lookup3).
TRANSLATIONSTUDIO_EXPORT std::int32_t BobJenkinsHash(const void* Data, int Len, std::int32_t InitData);
// The hash under which a project's options are found: the name without its
// extension, lower-cased, as UTF-16 bytes.
TRANSLATIONSTUDIO_EXPORT std::int32_t PolyxProjNameHash(const QString& FileName);
// A stored language entry as a record; raises EPolyxOptionsError when a
// field is missing, and the LCID conversion's error for a bad LCID.
TRANSLATIONSTUDIO_EXPORT TPolyxLangRec PolyxParseLangEntry(const QString& Entry);

class TRANSLATIONSTUDIO_EXPORT TPolyxOptions {
public:
    explicit TPolyxOptions(const QString& FileName);
    TPolyxOptions(const TPolyxOptions&) = delete;
    TPolyxOptions& operator=(const TPolyxOptions&) = delete;

    int AddLang(const TLang& ALang);
    bool DeleteLang(const TLang& ALang);
    int IndexOfLang(const TLang& ALang) const;
    // An index outside the list gives an empty record / is ignored.
    TPolyxLangRec GetLang(int Index) const;
    void SetLang(int Index, const TPolyxLangRec& Value);
    void DeleteAllLangs(bool ClearActiveLang);
    int LangCount() const { return FLangList.Count(); }

    int AddMiscFile(const TMiscFile& MF);
    bool DeleteMiscFile(const TMiscFile& MF);
    int IndexOfMiscFile(const TMiscFile& MF) const;
    TMiscFileRec GetMiscFile(int Index) const;
    void SetMiscFile(int Index, const TMiscFileRec& Value);
    void DeleteAllMiscFiles();
    int MiscFileCount() const { return FMiscFileList.Count(); }

    int AddSourceFile(const QString& AFileName);
    bool DeleteSourceFile(const QString& AFileName);
    void DeleteAllSourceFiles();
    int SourceFileCount() const { return FSourceFileList.Count(); }
    QString SourceFile(int Index) const { return FSourceFileList[Index]; }

    // A null store does nothing.  Loading checks every language entry
    // first: one that cannot be read raises and changes nothing.
    void LoadFromIni(TCustomIniFile* IniFile);
    void SaveToIni(TCustomIniFile* IniFile);
    // Copies active language, base language and the three lists.
    void Assign(const TPolyxOptions& Source);
    // Marks the open project modified (nothing when it is not open).
    void MakeDirty();

    QString ActiveLang() const { return FActiveLang; }
    void SetActiveLang(const QString& Value);
    QString GetActiveLangName() const;
    QString GetExeName() const;
    // Whether the open project has changes not yet built: its modified flag.
    bool GetNeedsToCompile() const;
    QString GetBaseDir();
    void SetBaseDir(const QString& Value);
    QString ProjName() const { return FProjName; }
    void SetProjName(const QString& Value);
    std::int32_t ProjNameHash() const { return FProjNameHash; }
    std::uint32_t ProjLang() const { return FProjLang; }
    void SetProjLang(std::uint32_t Value) { FProjLang = Value; }
    // The raw lines (for tests and the wizard).
    const TStringList& LangLines() const { return FLangList; }

private:
    QString FActiveLang;
    std::uint32_t FProjLang = 0;
    QString FBaseDir;
    bool FFromAddLang = false;
    TStringList FLangList;
    TStringList FMiscFileList;
    TStringList FSourceFileList;
    QString FProjName;
    std::int32_t FProjNameHash = 0;
};

class TRANSLATIONSTUDIO_EXPORT TPolyxOptionsList {
public:
    // Hooks the host's project-options load and save events.
    TPolyxOptionsList();
    // Unhooks them and frees every entry.
    ~TPolyxOptionsList();
    TPolyxOptionsList(const TPolyxOptionsList&) = delete;
    TPolyxOptionsList& operator=(const TPolyxOptionsList&) = delete;

    // Takes Value when no entry of its project exists (true, its index);
    // otherwise false with the existing entry's index, and the caller keeps
    // Value.
    bool Add(std::unique_ptr<TPolyxOptions>& Value, int& Index);
    void Delete(TPolyxOptions* Value);
    // Only when the stored name equals AProjName as a file name, extension included.
    void Delete(const QString& AProjName);
    int IndexOf(const TPolyxOptions* Value) const;
    // By hash, then by name without extension; -1 when absent.
    int IndexOf(const QString& AProjName) const;
    TPolyxOptions* GetPolyxOptions(const QString& FileName) const;
    // Replaces the entry of a project that has one; raises EListError otherwise.
    void SetPolyxOptions(const QString& FileName, std::unique_ptr<TPolyxOptions> Value);
    TPolyxOptions* PolyxOptionsFromIndex(int Index) const { return items_.at(size_t(Index)).get(); }
    int Count() const { return int(items_.size()); }
    void ModuleRenamed(const QString& OldName, const QString& NewName);

    void OnProjectOptionLoad(TCustomIniFile& IniFile, const IPtr<IInterface>& Project);
    void OnProjectOptionSave(TCustomIniFile& IniFile, const IPtr<IInterface>& Project);

private:
    std::vector<std::unique_ptr<TPolyxOptions>> items_;
    int loadCookie_ = 0, saveCookie_ = 0;
};

// The one list of the running IDE (made once the main form exists).
TRANSLATIONSTUDIO_EXPORT extern TPolyxOptionsList* PolyxOptionsList;

namespace PolyxOpts {
void initialization();
void finalization();
} // namespace PolyxOpts
