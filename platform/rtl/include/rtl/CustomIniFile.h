// TCustomIniFile: the class library's abstract ini-style store.  Hosts hand
// one to packages where the values live elsewhere (a project document's
// element, the settings store); the package reads and writes sections and
// keys without knowing where they are kept.
#pragma once

#include "rtl/Export.h"
#include "rtl/StringList.h"

#include <QString>

class RTL_EXPORT TCustomIniFile {
public:
    explicit TCustomIniFile(QString fileName) : fileName_(std::move(fileName)) {}
    virtual ~TCustomIniFile() = default;
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    // The file the store belongs to (for a project's store: the project file).
    QString FileName() const { return fileName_; }

    virtual QString ReadString(const QString& Section, const QString& Ident, const QString& Default) = 0;
    virtual void WriteString(const QString& Section, const QString& Ident, const QString& Value) = 0;
    // "key=value" lines of the section, in order (cleared first).
    virtual void ReadSectionValues(const QString& Section, TStringList& Strings) = 0;
    virtual bool SectionExists(const QString& Section) = 0;
    virtual bool ValueExists(const QString& Section, const QString& Ident) = 0;
    virtual void EraseSection(const QString& Section) = 0;
    virtual void DeleteKey(const QString& Section, const QString& Ident) = 0;
    // Writes pending changes; a store kept inside another document does nothing.
    virtual void UpdateFile() {}

private:
    QString fileName_;
};
