// The environment options file: MSBuild properties, most of them under a
// platform condition, that the host's build targets import.
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <Project xmlns="http://schemas.microsoft.com/developer/msbuild/2003">
//     <PropertyGroup Condition="'$(Profile)'=='' And '$(Platform)'=='OSX64'">
//       <Profile>mac</Profile>
//     </PropertyGroup>
//   </Project>
//
// It lies at fnAppDataDir()/EnvOptions.proj.  Writers open it with
// BeginEnvFileSave and close it with EndEnvFileSave (in every case); the
// outermost close writes it, through a temporary file and a rename, when
// something changed.  Packages also register save hooks (RegisterEnvSave)
// that the host runs whenever it saves its environment options
// (SaveEnvironmentOptions).  A file that cannot be parsed is kept as
// "<file>.corrupt-<time>", reported, and a new one is started.
#pragma once

#include "hostcore/Events.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// An MSBuild property file in memory.  Property groups are found by their
// condition text, compared exactly; "" is the group without a condition.
// Elements other than property groups are kept as they are.
class HOSTCORE_EXPORT TEnvOptionsFile {
public:
    TEnvOptionsFile();
    ~TEnvOptionsFile();
    TEnvOptionsFile(const TEnvOptionsFile&) = delete;
    TEnvOptionsFile& operator=(const TEnvOptionsFile&) = delete;

    // A missing file loads as an empty document.  False with the reason for
    // a file that cannot be read or parsed (the document is then empty).
    bool Load(const QString& fileName, QString* error = nullptr);
    bool Parse(const QByteArray& xml, QString* error = nullptr);
    // Through a temporary file and a rename; false with the reason.
    bool Save(const QString& fileName, QString* error = nullptr) const;
    QByteArray ToXml() const;
    void Clear();
    bool Modified() const { return modified_; }

    // Sets the property in the group of that condition (made when missing),
    // replacing the value it has there.
    void SetProperty(const QString& name, const QString& value, const QString& condition = QString());
    QString GetProperty(const QString& name, const QString& condition = QString(), bool* found = nullptr) const;
    bool HasProperty(const QString& name, const QString& condition = QString()) const;
    // Removes every setting of the property, in all groups; groups left
    // empty go too.  Answers how many were removed.
    int RemoveProperty(const QString& name);
    bool RemoveProperty(const QString& name, const QString& condition);
    // Conditions of the property groups in document order.
    QStringList Conditions() const;
    QStringList PropertyNames(const QString& condition = QString()) const;

protected:
    struct Impl;
    std::unique_ptr<Impl> d;
    bool modified_ = false;
};

// The open environment options file.  Besides the calls of its base it
// keeps an open property group: WriteProperty writes into it.
class HOSTCORE_EXPORT TEnvFileWriter : public TEnvOptionsFile {
public:
    void OpenPropertyGroup(const QString& condition);
    void ClosePropertyGroup();
    QString CurrentCondition() const { return group_; }
    void WriteProperty(const QString& name, const QString& value) { SetProperty(name, value, group_); }

private:
    QString group_;
};

HOSTCORE_EXPORT QString EnvOptionsFileName();
// Opens the file (nesting allowed); the same writer until the outermost end.
HOSTCORE_EXPORT TEnvFileWriter& BeginEnvFileSave();
// The outermost call writes the file when it changed; raises Exception when
// it cannot be written.
HOSTCORE_EXPORT void EndEnvFileSave();

// What a save hook gets.
class HOSTCORE_EXPORT TInitializeEnvFileSave {
public:
    explicit TInitializeEnvFileSave(TEnvFileWriter& writer) : writer_(writer) {}
    void SetCurrentPropertyGroup(const QString& condition) { writer_.OpenPropertyGroup(condition); }
    // Sets `property` in the current group to the host setting
    // `section`/`ident` (AppIniFile), or to `defaultValue` when the
    // setting does not exist.
    void UpdateEnvFile(const QString& section, const QString& ident, const QString& property,
                       const QString& defaultValue);
    TEnvFileWriter& Writer() { return writer_; }

private:
    TEnvFileWriter& writer_;
};

using TEnvSaveProc = std::function<void(TInitializeEnvFileSave&)>;
// Answers a cookie for UnregisterEnvSave.
HOSTCORE_EXPORT int RegisterEnvSave(TEnvSaveProc proc);
HOSTCORE_EXPORT void UnregisterEnvSave(int cookie);
// Runs every save hook (in the order registered, each in a group-free
// state; a hook that raises is reported and the others still run) and
// writes the file.
HOSTCORE_EXPORT void SaveEnvironmentOptions();

// One property of the file as it is on disk.
HOSTCORE_EXPORT QString ReadEnvOption(const QString& name, const QString& condition = QString(), bool* found = nullptr);
