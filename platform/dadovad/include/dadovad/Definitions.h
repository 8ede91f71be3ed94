// DadoVAD connection definitions and the definitions file.
//
// A definition is a name and "Name=Value" parameters; "DriverID" names its
// driver (a base driver id or a derived driver).  The file holds one section
// per persistent definition, in the form of the veVizeriv registry files
// (vevizeriv/Registry.h):
//
//     [Sample SQLite]
//     DriverID=SQLite
//     Database=/home/ann/sample.sqlite
//
// Definitions added with the persistent flag off live in memory only.  The
// file holds passwords: it is written with mode 0600 through a temporary
// file and a rename, and only when something changed since the last load
// or save.
//
// Where it lies: $KPX_DADOVAD_DEFINITIONS, else "definitions.dvdef" in
// $KPX_DADOVAD_DIR, else in $XDG_CONFIG_HOME/Vantrel/DadoVAD
// (~/.config/...).  Derived drivers come from "drivers.dvdef" beside it
// ($KPX_DADOVAD_DRIVERS): one section per driver with its "BaseDriverID"
// and default parameters.
#pragma once

#include "dadovad/Export.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

using TDVParams = QList<QPair<QString, QString>>;

class DADOVAD_EXPORT TDVConnectionDef {
public:
    TDVConnectionDef(QString name, TDVParams params, bool persistent)
        : name_(std::move(name)), params_(std::move(params)), persistent_(persistent)
    {}
    const QString& Name() const { return name_; }
    const TDVParams& Params() const { return params_; }
    QString DriverID() const { return AsString(QStringLiteral("DriverID")); }
    // A parameter's value (name ignoring case); empty when absent.
    QString AsString(const QString& name) const;
    // Sets a parameter (a new one goes last); marks the definitions changed.
    void SetAsString(const QString& name, const QString& value);
    // Replaces every parameter; marks the definitions changed when they differ.
    void SetParams(const TDVParams& params);
    bool Persistent() const { return persistent_; }
    void SetPersistent(bool persistent);
    // "Name=Value" lines, passwords masked (for what a person sees).
    QStringList MaskedLines() const;

private:
    friend class TDVConnectionDefs;
    QString name_;
    TDVParams params_;
    bool persistent_;
    class TDVConnectionDefs* owner_ = nullptr;
};

class DADOVAD_EXPORT TDVConnectionDefs {
public:
    TDVConnectionDefs() = default;
    TDVConnectionDefs(const TDVConnectionDefs&) = delete;
    TDVConnectionDefs& operator=(const TDVConnectionDefs&) = delete;

    int Count() const { return int(defs_.size()); }
    TDVConnectionDef* Items(int index) const { return defs_[size_t(index)].get(); }
    // Name ignoring case; null when absent.
    TDVConnectionDef* FindConnectionDef(const QString& name) const;
    // Raises EDVException when the name is empty or taken.
    TDVConnectionDef* Add(const QString& name, const TDVParams& params, bool persistent);
    bool Remove(const QString& name);
    void Clear();

    bool Modified() const { return modified_; }
    void MarkModified() { modified_ = true; }

    // Reads the definitions from the file's bytes; `fileName` names it in
    // errors.  A damaged file raises EDVException naming the file and the
    // definitions stay as they were.
    void Parse(const QByteArray& bytes, const QString& fileName);
    // The persistent definitions as the file holds them.
    QByteArray Serialize() const;
    // Reads the file; a missing file gives no definitions.
    void Load(const QString& fileName);
    // Writes the persistent definitions when something changed (mode 0600,
    // temporary file and rename); true when it wrote.  Raises EDVException
    // naming the file on failure, leaving the old file.
    bool Save(const QString& fileName);

private:
    std::vector<std::unique_ptr<TDVConnectionDef>> defs_;
    bool modified_ = false;
};

// Whether a parameter holds a password (its name says "password", any case).
DADOVAD_EXPORT bool DVIsPasswordParam(const QString& name);

DADOVAD_EXPORT QString DVDefinitionsFileName();
DADOVAD_EXPORT QString DVDriversFileName();
