// Environment-options data modules of the platform pages.
#include "hostdesign/EnvOptionsAddIns.h"

#include "hostcore/Settings.h"

// The constructor leaves loading to the caller: fields_ get their stored values when LoadOptions
// runs.
TDidUzaEnvOptions::TDidUzaEnvOptions(TComponent* owner) : TAddInOptions(owner) {}
TDidUzaEnvOptions::~TDidUzaEnvOptions() = default;

// The platform name is part of the section, so each platform keeps its own set of values.
QString TDidUzaEnvOptions::settingsSection() { return QStringLiteral("Library\\") + PlatformName(); }

void TDidUzaEnvOptions::LoadOptions()
{
    TRegistryIniFile* ini = AppIniFile();
    const QString section = settingsSection();
    // A key missing from the section reads as an empty string.
    for (int i = 0; i < kOptionFieldCount; ++i)
        fields_[i] = ini->ReadString(section, QStringLiteral("Field%1").arg(i), QString());
}

void TDidUzaEnvOptions::SaveOptions()
{
    TRegistryIniFile* ini = AppIniFile();
    const QString section = settingsSection();
    for (int i = 0; i < kOptionFieldCount; ++i) ini->WriteString(section, QStringLiteral("Field%1").arg(i), fields_[i]);
    // UpdateFile comes after the last field, so one flush covers the whole set.
    ini->UpdateFile();
}

// An index outside 0 to kOptionFieldCount - 1 reads as empty; SetFieldText ignores one.
QString TDidUzaEnvOptions::FieldText(int index) const
{
    return index >= 0 && index < kOptionFieldCount ? fields_[index] : QString();
}

void TDidUzaEnvOptions::SetFieldText(int index, const QString& text)
{
    if (index >= 0 && index < kOptionFieldCount) fields_[index] = text;
}

bool FindPropertySheetClass(const QString& className) { return kx::registeredPropertySheets().contains(className); }
