// What the Pascal bindings of the target platforms share: the library
// options page of a platform and the registration of one platform with the
// Pascal personality.  Header-only: each binding package compiles its own
// copy, and no type here crosses a package boundary.
#pragma once

#include "hostdesign/DesignerDevices.h"
#include "hostdesign/EnvOptionsAddIns.h"
#include "hostdesign/PlatformCompilers.h"
#include "hostdesign/ProjectModel.h"

namespace kx::ornith {

// The library page of one platform in the environment options: adds the
// host's library and locale library sheets to the dialog, each once.
class TOrnithLibOptions : public TDidUzaEnvOptions {
public:
    TOrnithLibOptions(TComponent* owner, QString platform) : TDidUzaEnvOptions(owner), platform_(std::move(platform)) {}
    void CustomizeDialog(QStringList& sheets) override
    {
        for (const QString& sheet : {sLibraryOptionsSheetClass, sLocaleLibraryOptionsSheetClass})
            if (!sheets.contains(sheet)) sheets.append(sheet);
    }
    QString PlatformName() override { return platform_; }

private:
    QString platform_;
};

// A compiler adapter of one row: library, platform and flag.
class TOrnithCompilerAdapter : public TCompilerAdapter {
public:
    TOrnithCompilerAdapter(QString library, QString platform, bool flag)
        : library_(std::move(library)), platform_(std::move(platform)), flag_(flag) {}

protected:
    TCompiler* CreateCompiler() override { return new TCompiler(library_, sOrnithPersonality, platform_, flag_); }

private:
    QString library_, platform_;
    bool flag_;
};

// Step 3 of a binding's IDERegister for one platform: page, compiler and
// environment options, only when the host knows the platform.
template <class Page, class Adapter>
void RegisterPlatform(const QString& platform, const QString& pageClass, Page*& instance)
{
    if (!PlatformManager().GetPlatform(platform)) return;
    TEnvironmentOptions::RegisterAddInOptions<Page>(pageClass, &instance);
    PlatformManager().RegisterCompiler(platform, sOrnithPersonality, IPtr<ICompiler>(new Adapter));
    PlatformManager().RegisterEnvOptions(platform, sOrnithPersonality,
                                         [&instance]() -> TDidUzaEnvOptions* { return instance; });
}

inline void UnregisterPage(const QString& pageClass) { TEnvironmentOptions::UnregisterAddInOptions(pageClass); }
inline void UnregisterCompiler(const QString& platform) { PlatformManager().UnregisterCompiler(platform, sOrnithPersonality); }
inline void UnregisterEnvOptions(const QString& platform) { PlatformManager().UnregisterEnvOptions(platform, sOrnithPersonality); }

// The start-up of a binding unit: the conditional define of the
// platform's forms and, once, the host's provisioning sheet.
inline void RegisterDefineAndProvisioningSheet(const QString& define, int osPlatform)
{
    TDesignerDeviceManager::RegisterDeviceAttribute(QStringLiteral("OPDefine"), define, osPlatform);
    if (!FindPropertySheetClass(sProvisioningOptionsSheetClass)) RegisterPropertySheetClass(sProvisioningOptionsSheetClass);
}

} // namespace kx::ornith
