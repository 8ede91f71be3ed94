// The localization model of one IDE project: its target languages, and for
// each language one list per registered file type of the files its
// resource module holds.  The lists come from the marker comments that the
// resource-module generator writes into the library source of each
// language ("{Polyx} {type} {file}" in Pascal, "/*Polyx*/ /*type*/ /*file*/"
// in C++).  Building the model also corrects a project's root directory
// when its resource-module projects are not found under it.
#pragma once

#include "translationstudio/Export.h"

#include "translationkernel/PolyxOTA.h"

#include "rtl/Interfaces.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One marker of a library source: the file type's name and the file's name
// relative to the source, as written.
struct TPolyxLibraryEntry {
    QString TypeName;
    QString FileName;
};

// Every marker of a library source's text, in order.  Pascal markers with
// brace comments (a comment beginning with "$", a compiler directive,
// before the type name is passed over), otherwise C++ block comments.  A
// marker whose comments are cut off ends the list; any text gives a list.
TRANSLATIONSTUDIO_EXPORT QList<TPolyxLibraryEntry> PolyxReadLibraryEntries(const QByteArray& Text, bool Pascal);

// The resource-module project file of a language under a root directory
// (empty, or with a trailing delimiter): root + L + "/" + module + "_" + L +
// ".kpxproj", L being the last component of the language's path.
TRANSLATIONSTUDIO_EXPORT QString PolyxXlatProjName(const QString& Root, const QString& LangPath,
                                                   const QString& ModuleName);

// The library source a resource-module project names as its main source
// (relative to the project's directory); the project file itself when it
// names none (an older project whose main file is the library source).
TRANSLATIONSTUDIO_EXPORT QString PolyxLibrarySourceOf(const QString& XlatProjName);

class TRANSLATIONSTUDIO_EXPORT TFileTypeContainer {
public:
    // Reads the files of that type from the project's library source.
    TFileTypeContainer(const IPtr<IPolyxFileType>& AFileType, const QString& AProjName);
    int GetCount() const { return int(FFileList.size()); }
    // Empty outside the range.
    QString GetFile(int Index) const;
    // The file type while it is registered, else null.  The entry does not
    // hold it: a translator package that unloads takes its file type away
    // while containers may still live (the update command keeps one until
    // the package's end), and nothing may be released into unloaded code.
    IPtr<IPolyxFileType> FileType() const;
    // Whether this is the entry of that file type (the pointer alone is
    // compared; a gone file type is never touched).
    bool IsOf(const IPolyxFileType* AFileType) const { return FFileType == AFileType; }
    QString ProjName() const { return FProjName; }

private:
    QStringList FFileList;
    IPolyxFileType* FFileType = nullptr;
    QString FProjName;
};

class TRANSLATIONSTUDIO_EXPORT TLangContainer {
public:
    // One file-type entry per registered file type, in registry order.
    TLangContainer(const QString& ALangName, const QString& AXlatProjName);
    int FileTypeCount() const { return int(FFileTypeList.size()); }
    // Null outside the range.
    TFileTypeContainer* GetFileType(int Index) const;
    // The entry of that file type; -1 when none.
    int IndexOf(const IPtr<IPolyxFileType>& FileType) const;
    QString LangName() const { return FLangName; }
    QString XlatProjName() const { return FXlatProjName; }

private:
    std::vector<std::unique_ptr<TFileTypeContainer>> FFileTypeList;
    QString FLangName;
    QString FXlatProjName;
};

class TRANSLATIONSTUDIO_EXPORT TProjContainer {
public:
    // Builds the model of the project (its options in PolyxOptionsList);
    // asks for the root directory at most once when the resource-module
    // projects are not found.
    explicit TProjContainer(const QString& AProjName);
    TProjContainer(const TProjContainer&) = delete;
    TProjContainer& operator=(const TProjContainer&) = delete;
    int GetCount() const { return int(FLangList.size()); }
    int LangCount() const { return GetCount(); }
    // Null outside the range.
    TLangContainer* GetLang(int Index) const;
    // The first language of that name, ignoring case; -1 when none.
    int IndexOf(const QString& LangName) const;
    QString ProjName() const { return FProjName; }

private:
    std::vector<std::unique_ptr<TLangContainer>> FLangList;
    QString FProjName;
};

// Whether the IDE's active project is a resource-module project.
TRANSLATIONSTUDIO_EXPORT bool ActiveProjectIsResourceDLL();
