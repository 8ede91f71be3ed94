// TMemIniFile: an ini file held in memory.
//
// Sections and keys keep their order; names compare case-insensitively
// (unless CaseSensitive).  Loading trims lines and the blanks around "=",
// drops empty lines, comment lines (";") and lines before the first
// section.  UpdateFile writes every section as "[name]", its lines and an
// empty line, through a temporary file and a rename.
#pragma once

#include "rtl/Exceptions.h"
#include "rtl/Export.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"

#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class RTL_EXPORT TMemIniFile {
public:
    // Without a file name: empty, UpdateFile does nothing.
    TMemIniFile() = default;
    // Loads the file when it exists (a missing file gives an empty ini);
    // raises EFOpenError when it exists but cannot be read.
    explicit TMemIniFile(const QString& fileName);
    virtual ~TMemIniFile();

    const QString& FileName() const { return fileName_; }
    // Uses another file from now on; with reload the contents are read from it.
    void Rename(const QString& fileName, bool reload);
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value);
    // Mode of the written file (for example mode 0600 for files with secrets).
    void SetFilePermissions(std::optional<QFileDevice::Permissions> permissions) { permissions_ = permissions; }

    void Clear();
    // Replaces the contents with those of ini lines / text.
    void SetStrings(const QStringList& lines);
    void SetStrings(const TStringList& lines) { SetStrings(lines.toQStringList()); }
    void SetText(const QString& text);
    // The ini lines / text as UpdateFile writes them.
    QStringList GetStrings() const;
    void GetStrings(TStringList& lines) const;
    QString Text() const;
    // Writes the file; raises EFCreateError (the old file is then kept).
    void UpdateFile() const;

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const;
    // Replaces the key's line in place (the key then has the spelling given)
    // or adds it at the end of the section, which is added when missing.
    void WriteString(const QString& section, const QString& ident, const QString& value);
    // Decimal, or hexadecimal with "$" or "0x"; otherwise the default.
    int ReadInteger(const QString& section, const QString& ident, int defaultValue) const;
    void WriteInteger(const QString& section, const QString& ident, int value);
    qint64 ReadInt64(const QString& section, const QString& ident, qint64 defaultValue) const;
    void WriteInt64(const QString& section, const QString& ident, qint64 value);
    // An integer: 0 is false, any other is true; written as "1" / "0".
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const;
    void WriteBool(const QString& section, const QString& ident, bool value);
    double ReadFloat(const QString& section, const QString& ident, double defaultValue) const;
    void WriteFloat(const QString& section, const QString& ident, double value);
    // Written as "yyyy-MM-dd hh:mm:ss.zzz" (local time); a value in that
    // form (with or without the time or milliseconds, "T" also accepted as
    // separator) or a plain number is read.
    TDateTime ReadDateTime(const QString& section, const QString& ident, TDateTime defaultValue) const;
    void WriteDateTime(const QString& section, const QString& ident, TDateTime value);

    // The keys of a section (cleared first).
    void ReadSection(const QString& section, TStringList& keys) const;
    QStringList ReadSection(const QString& section) const;
    // The section names (cleared first).
    void ReadSections(TStringList& sections) const;
    QStringList ReadSections() const;
    // The "key=value" lines of a section (cleared first).
    void ReadSectionValues(const QString& section, TStringList& values) const;
    QStringList ReadSectionValues(const QString& section) const;

    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& ident);
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;

private:
    struct Section {
        QString name;
        TStringList lines;
    };
    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    Section& addSection(const QString& name);
    void load();

    QString fileName_;
    bool caseSensitive_ = false;
    std::optional<QFileDevice::Permissions> permissions_;
    std::vector<Section> sections_;
};
