// The options of a Win32 resource-module project: the version texts, the
// signing values, the module's extension (from the target name) and
// locale, their store in the project's "Options" section, and their text
// form, one line of compiler switches.
#pragma once

#include "translationwin/Export.h"

#include "translationstudio/PolyxBaseResDLLProjectOptions.h"

#include <QString>

#include <cstdint>

class TRANSLATIONWIN_EXPORT TPolyxW32Options : public TPolyxBaseResDLLOptions {
public:
    TPolyxW32Options() = default;

    // The same text as OptionsStringW.
    QString GetOptionsString() override;
    // The base's keys, then the twelve texts below in table order; a
    // missing key empties its field.  Then not modified.
    void ReadOptions(TCustomIniFile& IniFile) override;
    void WriteOptions(TCustomIniFile& IniFile) override;

    // "/target:lib", then " /key:"value"" for each non-empty value (out,
    // company, ..., keyname).  A value is quoted the standard way: each
    // double quote gets a backslash, and the backslashes right before a
    // double quote or before the closing quote are doubled; other
    // backslashes stay single.  FileVersion adds nothing.
    QString GetOptionsStringW() const;
    QString OptionsStringW() const { return GetOptionsStringW(); }

    // The extension of the target name with its dot ("" when none); setting
    // it changes the target name's extension.
    QString GetExt() const;
    void SetExt(const QString& Value);

    // Property access by name (the base's names, the twelve texts, "Ext"
    // and "LocaleID").
    std::optional<TPropKind> PropKind(const QString& Name) const override;
    QVariant GetProp(const QString& Name) const override;
    void SetProp(const QString& Name, const QVariant& Value) override;

    QString Company;
    QString Configuration;
    QString Copyright;
    QString Description;
    QString Trademark;
    QString Product;
    QString ProductVersion;
    QString Title;
    QString FileVersion;
    QString Evidence;
    QString KeyFile;
    QString KeyName;
    std::uint32_t LocaleID = 0;

private:
    QString* textField(const QString& Name);
    const QString* textField(const QString& Name) const;
};

// A value of OptionsStringW in double quotes (see there).
TRANSLATIONWIN_EXPORT QString PolyxW32QuoteOption(const QString& Value);
