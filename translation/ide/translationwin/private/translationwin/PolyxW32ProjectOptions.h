// The options of a Win32 resource-module project: the version texts, the
// signing values, the module's extension (from the target name) and
// locale, their store in the project's "Options" section, and their text
// form, one line of compiler switches; the version information the host's
// version-information page edits; the options object of the project with
// its two dialogs (the project's options with the version-information
// page, and the options of one file).
#pragma once

#include "translationwin/Export.h"

#include "translationstudio/PolyxBaseResDLLProjectOptions.h"

#include "hostdesign/ProjectOptionsDialogs.h"
#include "hostdesign/VersionInfo.h"

#include <QString>

#include <cstdint>
#include <memory>

class TRANSLATIONWIN_EXPORT TPolyxW32Options : public TPolyxBaseResDLLOptions {
public:
    // VerInfOptions is made here and lives as long as the options.
    TPolyxW32Options();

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
    // Edited on the version-information page; not part of the store.
    std::unique_ptr<TVersionInfo> VerInfOptions;

private:
    QString* textField(const QString& Name);
    const QString* textField(const QString& Name) const;
};

// A value of OptionsStringW in double quotes (see there).
TRANSLATIONWIN_EXPORT QString PolyxW32QuoteOption(const QString& Value);

// The option object of one file of a Win32 resource-module project: no
// values of its own.
class TPolyxW32LocalOptions : public TPolyxPropertyObject {
public:
    std::optional<TPropKind> PropKind(const QString&) const override { return std::nullopt; }
    QVariant GetProp(const QString&) const override { return QVariant(); }
    void SetProp(const QString&, const QVariant&) override {}
};

// The class names of the pages the two dialogs show.
inline const QString sW32VersionInfoPage = QStringLiteral("TVersionInfoPage");
inline const QString sW32ResourceOptionPage = QStringLiteral("TPolyxW32ResourceOptionPage");

// The project-options dialog of a Win32 resource-module project.
class TRANSLATIONWIN_EXPORT TPolyxW32OptionsDialog : public TProjectOptionsDialog {
public:
    // The host dialog for AOwner and AProjName, with two new, empty
    // interface lists.
    static TPolyxW32OptionsDialog* CreateMe(TComponent* AOwner, const QString& AProjName);

protected:
    TPolyxW32OptionsDialog(TComponent* AOwner, const QString& AProjName) : TProjectOptionsDialog(AOwner, AProjName) {}
};

// On a far-east system whose dialog font is 9 points, a dialog with the
// English caption "Cancel" gets room for the wider glyphs: 34 pixels wider,
// 28 taller, its three buttons 34 pixels to the right.  True when it did.
TRANSLATIONWIN_EXPORT bool PolyxW32AdjustFarEastDialog(TPolyxW32OptionsDialog& Dialog);

class TRANSLATIONWIN_EXPORT TPolyxW32OptionsInterface : public TPolyxBaseResDLLOptionsInterface,
                                                        public IPolyxOptionsStringW {
public:
    // New options whose target name is the project file's name with ".dll".
    explicit TPolyxW32OptionsInterface(TDocumentProject* AProject);
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }

    // The project-options dialog with the version-information page, loaded
    // from VerInfOptions; on OK the page's values go back into it and the
    // options are modified.  True on OK.  The dialog is freed in every case.
    bool Edit(const QString& PageName) override;
    // The dialog of one file's options (the page the host has under
    // "TPolyxW32ResourceOptionPage", loaded with 100 and stored with 101 on
    // OK); the options are not marked modified.
    void EditLocalOptions_(const QString& FileName) override;
    std::unique_ptr<TPolyxPropertyObject> CreateLocalOption() override;
    QString GetOptionsStringW() override;
    TPolyxW32Options* W32Options() const { return static_cast<TPolyxW32Options*>(FOptions.get()); }
};
