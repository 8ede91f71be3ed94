// Translation projects of the stand-alone workspace: the list of resource-
// module projects read from the old ".qdk" ini form, from the workspace's
// own XML translation projects, from the IDE's project files (MSBuild and
// the older XML form) and from project groups of both kinds; written only
// as XML translation projects.  TXmlIniFile is the ini-file view over XML
// elements in which the IDE's project files keep their option sections.
//
// Paths inside the files keep the Windows form the files give them;
// relative paths this unit writes use "\".  `Path` and the files written
// are local paths.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxUtils.h"

#include "rtl/StringList.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// The namespace of the IDE's XML project files.
TRANSLATIONKERNEL_EXPORT extern const QString PolyxProjectNamespace;

// The personalities by code: 0 "", 1 "Default.Personality", 2
// "Ornith.Personality", 3 "OrnithDotNet.Personality", 4
// "Corvane.Personality", 5 "W32ResourceDLL.Personality", 6
// "DotNetResourceDLL.Personality", 7 "QDK.Personality".
TRANSLATIONKERNEL_EXPORT extern const QStringList PolyxPersonalities;
// The code of a name, ignoring letter case; 0 for an unknown name.
TRANSLATIONKERNEL_EXPORT int PolyxPersonalityCode(const QString& name);

// An ini file over the children of an element: a section is a child
// element named after it, a key a child of that with the attribute "Name";
// blanks and backslashes of both names become "_".
class TRANSLATIONKERNEL_EXPORT TXmlIniFile {
public:
    explicit TXmlIniFile(const QDomElement& node) : FNode(node) {}
    virtual ~TXmlIniFile() = default;

    static QString Normalize(const QString& name);

    virtual QString ReadString(const QString& section, const QString& ident, const QString& defaultValue);
    virtual void WriteString(const QString& section, const QString& ident, const QString& value);
    // A missing key reads as 0; a text that is no number gives Default.
    virtual int ReadInteger(const QString& section, const QString& ident, int defaultValue);
    virtual void WriteInteger(const QString& section, const QString& ident, int value);
    // Default for a missing or empty key; otherwise true exactly for "True".
    virtual bool ReadBool(const QString& section, const QString& ident, bool defaultValue);
    virtual void WriteBool(const QString& section, const QString& ident, bool value);
    // The names of the section's keys that hold only text (cleared first).
    virtual void ReadSection(const QString& section, TStringList& strings);
    // The names of the children of the element that hold only text (not
    // cleared first).
    virtual void ReadSections(TStringList& strings);
    // "Name=text" of the section's keys (cleared first).
    virtual void ReadSectionValues(const QString& section, TStringList& strings);
    virtual void EraseSection(const QString& section);
    virtual void DeleteKey(const QString& section, const QString& ident);
    // The caller saves the document: nothing to do.
    virtual void UpdateFile() {}
    // True when the section holds a key.
    bool SectionExists(const QString& section);

    QDomElement Node() const { return FNode; }

private:
    QDomElement section(const QString& name) const;
    QDomElement key(const QDomElement& section, const QString& name) const;
    QDomElement FNode;
};

class TRANSLATIONKERNEL_EXPORT TPolyxLang {
public:
    explicit TPolyxLang(std::uint32_t localeID) : FLocaleID(localeID) {}
    std::uint32_t LocaleID() const { return FLocaleID; }
    QString XlatPath() const { return FXlatPath; }
    void SetXlatPath(const QString& value) { FXlatPath = value; }
    QString Ext() const { return FExt; }
    void SetExt(const QString& value) { FExt = value; }
    QString Path() const { return FPath; }
    void SetPath(const QString& value) { FPath = value; }

private:
    std::uint32_t FLocaleID;
    QString FXlatPath;
    QString FExt;
    QString FPath;
};

class TRANSLATIONKERNEL_EXPORT TPolyxBaseProjectFile {
public:
    explicit TPolyxBaseProjectFile(const QString& fileName);
    virtual ~TPolyxBaseProjectFile() = default;
    TPolyxLang* AddLang(std::uint32_t lcid);
    void ClearLang() { FLangs.clear(); }
    int IndexOfLang(std::uint32_t lcid) const;
    TPolyxLang* GetLang(int index) const;
    int LangCount() const { return static_cast<int>(FLangs.size()); }
    // Writes nothing.
    virtual void Save() {}

    QString FileName() const { return FFileName; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    std::uint32_t BaseLang() const { return FBaseLang; }
    void SetBaseLang(std::uint32_t value) { FBaseLang = value; }
    // Identifier and resource name: the file name; second string: its kind.
    TPolyxStringPairList& SourceFiles() { return FSourceFiles; }

private:
    QString FFileName;
    bool FReadOnly = false;
    std::uint32_t FBaseLang;
    std::vector<std::unique_ptr<TPolyxLang>> FLangs;
    TPolyxStringPairList FSourceFiles;
};

class TRANSLATIONKERNEL_EXPORT TPolyxBaseProjectFileList {
public:
    TPolyxBaseProjectFileList() = default;
    TPolyxBaseProjectFileList(const TPolyxBaseProjectFileList&) = delete;
    TPolyxBaseProjectFileList& operator=(const TPolyxBaseProjectFileList&) = delete;

    TPolyxBaseProjectFile* Add(const QString& fileName);
    void Clear() { FProjectFiles.clear(); }
    int GetCount() const { return static_cast<int>(FProjectFiles.size()); }
    TPolyxBaseProjectFile* GetProject(int index) const;
    // Replaces (and frees) the project at the index.
    void SetProject(int index, TPolyxBaseProjectFile* project);
    int IndexOf(const TPolyxBaseProjectFile* project) const;

    void LoadFromQDKFile(const QString& fileName);
    void LoadFromProjectFile(const QString& fileName);
    void LoadFromMSBuildProjectFile(const QString& fileName);
    void LoadFromProjectGroup(const QString& fileName);
    void LoadFromMSBProjectGroup(const QString& fileName);
    void Save();
    void SaveAs(const QString& fileName);

    // The personality element of an older XML project document, or null.
    static QDomElement GetPersonalityNode(const QDomDocument& doc);

private:
    void readPersonality(const QString& fileName, const QDomDocument& doc, const QDomElement& personality,
                         bool inGroup);
    void readProjectFile(const QString& fileName, bool inGroup);
    void readMSBuildFile(const QString& fileName, bool inGroup);
    std::vector<std::unique_ptr<TPolyxBaseProjectFile>> FProjectFiles;
};
