// The veVizeriv registry files: the connections file (one section per
// connection, its "DriverName" and parameters) and the drivers file (the
// section "Installed Drivers" listing driver names, and one section per
// driver with its "DisplayName" and default parameters).
//
// Both are text files in UTF-8 of the form
//
//     ; comment
//     [Section]
//     Name=Value
//
// Names and values are trimmed; a later entry of the same name replaces the
// value of the first, which keeps its place.  A line that is none of these
// (text before the first section, a line without "=", an empty name) makes
// the file damaged: loading raises TVEVizerivError with a message naming the
// file and the line.  Files hold passwords: they are written with mode 0600
// through a temporary file and a rename.
//
// Where they lie: $KPX_VEVIZERIV_CONNECTIONS and $KPX_VEVIZERIV_DRIVERS
// name each file; otherwise both lie in $KPX_VEVIZERIV_DIR, else in
// $XDG_CONFIG_HOME/Vantrel/veVizeriv (~/.config/...), as "connections.vvreg"
// and "drivers.vvreg".
#pragma once

#include "vevizeriv/Export.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct VEVIZERIV_EXPORT TRegistrySection {
    QString Name;
    QList<QPair<QString, QString>> Values;

    int IndexOf(const QString& name) const; // exact case; -1 when absent
    QString Value(const QString& name) const;
    void SetValue(const QString& name, const QString& value);
    // "Name=Value" lines in order.
    QStringList Lines() const;
};

class VEVIZERIV_EXPORT TRegistryFile {
public:
    TRegistryFile() = default;
    explicit TRegistryFile(QString fileName) : fileName_(std::move(fileName)) {}

    const QString& FileName() const { return fileName_; }

    // Reads the file.  Raises TVEVizerivError naming the file when it is
    // missing, unreadable or damaged; the entries are unchanged then.
    void Load();
    // Parses bytes as the file's contents (`fileName_` names it in errors).
    void Parse(const QByteArray& bytes);
    QByteArray Serialize() const;
    // Writes the file (mode 0600, temporary file and rename).  Raises
    // TVEVizerivError naming the file on failure, and for a name or value
    // that cannot be written (a line break, a name with "=", a section name
    // with "]").
    void Save() const;

    QList<TRegistrySection>& Sections() { return sections_; }
    const QList<TRegistrySection>& Sections() const { return sections_; }
    // Exact case.
    int IndexOf(const QString& section) const;
    TRegistrySection* Find(const QString& section);
    const TRegistrySection* Find(const QString& section) const;
    TRegistrySection& Ensure(const QString& section);
    bool Remove(const QString& section);

private:
    QString fileName_;
    QList<TRegistrySection> sections_;
};

// The section of the drivers file that lists the installed drivers.
VEVIZERIV_EXPORT extern const QString sInstalledDriversSection;

// The connections registry file (design mode and run time read the same).
VEVIZERIV_EXPORT QString GetConnectionRegistryFile(bool designMode = false);
VEVIZERIV_EXPORT QString GetDriverRegistryFile(bool designMode = false);
