// Environment-options data modules of the platforms' library pages: the
// add-in base (IDERegistry.h's TAddInOptions) with the further virtual
// slots that platform pages use, and the class names of the host's sheets.
#pragma once

#include "hostdesign/IDERegistry.h"

#include <QString>
#include <QStringList>

// Class names of the host's sheets.
inline const QString sLibraryOptionsSheetClass = QStringLiteral("TLibraryOptions");
inline const QString sLocaleLibraryOptionsSheetClass = QStringLiteral("TLocaleLIbraryOptions");
inline const QString sProvisioningOptionsSheetClass = QStringLiteral("TProvisioningOptionsPage");

// An options data module of the environment options.  Virtual slots after
// the add-in's, in this order.  CustomizeDialog gets the sheet list of the
// environment options dialog.
//
// The module holds the edit texts of the library page's option fields
// (kOptionFieldCount of them, by index).  SaveOptions keeps them in the
// host's settings under "Library\<PlatformName()>" (idents "Field0" ...);
// LoadOptions reads them back (a field never saved reads empty).
class HOSTDESIGN_EXPORT TDidUzaEnvOptions : public TAddInOptions {
public:
    static constexpr int kOptionFieldCount = 11;

    explicit TDidUzaEnvOptions(TComponent* owner = nullptr);
    ~TDidUzaEnvOptions() override;
    virtual void LoadOptions();
    virtual void SaveOptions();
    virtual void SendModified() {}
    // The platform id the page is for.
    virtual QString PlatformName() { return {}; }

    // The edit text of a field; empty for an index out of range.
    QString FieldText(int index) const;
    // Sets a field's edit text; an index out of range changes nothing.
    void SetFieldText(int index, const QString& text);

private:
    QString settingsSection();
    QStringList fields_ = QStringList(kOptionFieldCount);
};

// The add-in base of option sets kept in property sets: a field's change
// notification (OptionChanged) marks the set modified; LoadOptions and
// SaveOptions are the set's to fill.  CustomizeDialog adds its sheets.
class HOSTDESIGN_EXPORT TAddInOptionsEx : public TAddInOptions {
public:
    using TAddInOptions::TAddInOptions;
    virtual void LoadOptions() {}
    // Clears the modified mark.
    virtual void SaveOptions() { modified_ = false; }
    void OptionChanged() { modified_ = true; }
    bool GetIsModified() override { return modified_; }

private:
    bool modified_ = false;
};

// Whether the host's property-sheet registry holds the class.
HOSTDESIGN_EXPORT bool FindPropertySheetClass(const QString& className);
