// A project module's compiled resource file (the project's ".res" beside
// its project file) and the host's holder of it.
//
// The file is a Win32 resource file: an empty first entry, then one entry
// per resource, each a header (data size, header size, type, name, data
// version, memory flags, language, version, characteristics) and its data,
// both padded to four bytes.  Types and names are numbers (0xFFFF and the
// number) or zero-terminated UTF-16 texts.
//
// The version resource (type 16, name 1) is written from the project's
// TVersionInfo as a VS_VERSIONINFO block with one string table for the
// locale and the Windows-1252 code page, and the translation of both.
//
//     TResourceFile* res = kx::moduleResourceFile(project);
//     if (!res) res = kx::newModuleResourceFile(project);
//     res->SetVersionInfo(info, TResourceFile::VFT_DLL);
#pragma once

#include "hostdesign/VersionInfo.h"
#include "rtl/Exceptions.h"
#include "rtl/Interfaces.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// A resource file that cannot be read or written: the message names the
// file (or "resource data") and the cause.
class HOSTDESIGN_EXPORT EResourceFileError : public Exception {
public:
    explicit EResourceFileError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EResourceFileError"); }
};

// A type or name of a resource: a number, or a text when Text is not empty.
struct HOSTDESIGN_EXPORT TResourceId {
    std::uint16_t Number = 0;
    QString Text;
    static TResourceId Of(std::uint16_t N) { return {N, QString()}; }
    bool IsNumber() const { return Text.isEmpty(); }
    // Numbers compare as numbers, texts without regard to case.
    bool operator==(const TResourceId& Other) const;
};

struct HOSTDESIGN_EXPORT TResourceEntry {
    TResourceId Type;
    TResourceId Name;
    std::uint16_t Language = 0;
    std::uint16_t MemoryFlags = 0x0030; // moveable, pure
    std::uint32_t DataVersion = 0;
    std::uint32_t Version = 0;
    std::uint32_t Characteristics = 0;
    QByteArray Data;
};

class HOSTDESIGN_EXPORT TResourceFile {
public:
    static constexpr std::uint16_t RT_VERSION = 16;
    static constexpr std::uint32_t VFT_APP = 1;
    static constexpr std::uint32_t VFT_DLL = 2;

    explicit TResourceFile(const QString& FileName = QString()) : FFileName(FileName) {}

    QString FileName() const { return FFileName; }
    void SetFileName(const QString& Name) { FFileName = Name; }
    // Changed since it was read, made or saved.
    bool Modified() const { return FModified; }

    // The resources in the file's order (the empty first entry is not one).
    const QList<TResourceEntry>& Entries() const { return FEntries; }
    // The first entry of that type and name; null when there is none.
    const TResourceEntry* Find(const TResourceId& Type, const TResourceId& Name) const;
    // Replaces the entry of the same type, name and language, or appends it.
    void Put(const TResourceEntry& Entry);
    // Removes every entry of that type and name; true when there was one.
    bool Remove(const TResourceId& Type, const TResourceId& Name);

    // The version resource of the version information (its locale is the
    // resource's language), in place of any earlier one.
    void SetVersionInfo(const TVersionInfo& Info, std::uint32_t FileType = VFT_APP);
    // Removes the version resource; true when there was one.
    bool RemoveVersionInfo();

    // Reads the file's resources (raises EResourceFileError naming the file
    // and the cause when it cannot be read or is no resource file; nothing
    // changes then).
    void Load();
    // Writes the resources to the file (temporary file and rename; the old
    // file stays when that fails, with EResourceFileError).
    void Save();

    // The resources of resource-file bytes; raises EResourceFileError.
    static QList<TResourceEntry> Parse(const QByteArray& Data);
    static QByteArray Serialize(const QList<TResourceEntry>& Entries);

private:
    QString FFileName;
    QList<TResourceEntry> FEntries;
    bool FModified = false;
};

namespace kx {

// The VS_VERSIONINFO block of the version information.
HOSTDESIGN_EXPORT QByteArray versionResourceData(const TVersionInfo& Info, std::uint32_t FileType);

// The project's ".res": its project file with the extension ".res".
HOSTDESIGN_EXPORT QString moduleResourceFileName(const QString& ProjectFileName);

// The resource file the project's module holds; null when it holds none.
// A module that has not been asked before takes the ".res" beside its
// project file when there is one (raising EResourceFileError when it
// cannot be read).  Null for null or for an object that is no project.
HOSTDESIGN_EXPORT TResourceFile* moduleResourceFile(const IPtr<IInterface>& Project);
// A new empty resource file for the project's ".res", held by the module in
// place of any earlier one (not written yet).
HOSTDESIGN_EXPORT TResourceFile* newModuleResourceFile(const IPtr<IInterface>& Project);
// The module lets go of its resource file (the file stays on disk).
HOSTDESIGN_EXPORT void releaseModuleResourceFile(const IPtr<IInterface>& Project);
// Writes the module's resource file when it holds one that was changed
// (saving a project does so).
HOSTDESIGN_EXPORT void saveModuleResourceFile(const IPtr<IInterface>& Project);

} // namespace kx
