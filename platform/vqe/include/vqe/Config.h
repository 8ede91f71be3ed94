// The engine's configuration: sections of "Name=Value" lines named by a
// backslash path, as the configuration file holds them.
//
// The file is text (UTF-8), one item a line:
//   ; a comment (also a blank line)
//   [DRIVERS\SQLITE\DB OPEN]        a section: SYSTEM\INIT, DRIVERS\<driver>\INIT,
//   DATABASE NAME=                  DRIVERS\<driver>\DB OPEN, DATABASES\<alias>\DB INFO
//   [DATABASES\Demo\DB INFO]        (one line, TYPE=<driver>) or DATABASES\<alias>\DB OPEN
//   TYPE=SQLITE                     (the alias's parameters)
//   [DICTIONARIES\Orders]           a registered data dictionary: DATABASE=<alias>,
//   DATABASE=Demo                   TABLE=<table>, and optionally DESCRIPTION=,
//   TABLE=VQESDD                    LANGUAGE= and DEFAULT=TRUE (one at most)
// Section paths and parameter names compare without regard to case.  A file
// that does not follow this form is refused as a whole, naming the file and
// the line.
#pragma once

#include "vqe/Dictionary.h"
#include "vqe/Export.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct VQE_EXPORT TVqeSection {
    QString Path;      // without the brackets, e.g. "DRIVERS\SQLITE\DB OPEN"
    QStringList Lines; // "Name=Value", in file order
    bool operator==(const TVqeSection&) const = default;
};

class VQE_EXPORT TVqeConfig {
public:
    // Raises EDBEngineError (VqeErr::ConfigFile) naming `fileName` and the line.
    static TVqeConfig Parse(const QByteArray& bytes, const QString& fileName);
    QByteArray Serialize() const;

    const QList<TVqeSection>& Sections() const { return sections_; }
    bool operator==(const TVqeConfig&) const = default;

    // Aliases in file order.
    QStringList AliasNames() const;
    bool HasAlias(const QString& name) const;
    QString AliasDriver(const QString& name) const;
    QStringList AliasParams(const QString& name) const;
    // Adds or replaces; the name, driver and lines are checked first
    // (EDBEngineError VqeErr::InvalidParam).
    void SetAlias(const QString& name, const QString& driver, const QStringList& params);
    void RemoveAlias(const QString& name);

    // Registered data dictionaries in file order; adding replaces one of the
    // same name (checked: EDBEngineError VqeErr::InvalidParam).
    QList<TDrInfo> Dictionaries() const;
    void SetDictionary(const TDrInfo& info);
    void RemoveDictionary(const QString& name);
    // The default dictionary's name, or empty; setting an empty name clears it.
    QString DefaultDictionary() const;
    void SetDefaultDictionary(const QString& name);

    // A section's lines (empty when absent) and setting them (checked).
    QStringList SectionLines(const QString& path) const;
    bool HasSection(const QString& path) const;
    void SetSectionLines(const QString& path, const QStringList& lines);

    // The rules every name and line obey, so that what is stored reads back.
    static bool ValidAliasName(const QString& name);
    static bool ValidLine(const QString& line);

private:
    int indexOf(const QString& path) const;
    QList<TVqeSection> sections_;
};
