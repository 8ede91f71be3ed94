// What the Pascal bindings of the target platforms share: the library
// options page of a platform and the registration of one platform with the
// Pascal personality.  Header-only: each binding package compiles its own
// copy, and no type here crosses a package boundary.
#pragma once

#include "hostdesign/DesignerDevices.h"
#include "hostdesign/EnvOptionsAddIns.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/PlatformCompilers.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/RegistrationHandles.h"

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
        : library_(std::move(library)), platform_(std::move(platform)), flag_(flag)
    {}

protected:
    TCompiler* CreateCompiler() override { return new TCompiler(library_, sOrnithPersonality, platform_, flag_); }

private:
    QString library_, platform_;
    bool flag_;
};

// Step 3 of a binding's IDERegister for one platform: page, compiler and
// environment options, only when the host knows the platform; their
// handles go into the unit's list.
template <class Page, class Adapter>
void RegisterPlatform(kx::RegistrationList& into, const QString& platform, const QString& pageClass, Page*& instance)
{
    if (!PlatformManager().GetPlatform(platform)) return;
    into << kx::addAddInOptions<Page>(pageClass, &instance)
         << kx::addCompiler(platform, sOrnithPersonality, IPtr<ICompiler>(new Adapter))
         << kx::addEnvOptions(platform, sOrnithPersonality, [&instance]() -> TDidUzaEnvOptions* { return instance; });
}

// A platform the target package did not add already: the binding adds its
// own object and takes it away again.
template <class Platform>
void AddPlatformWhenMissing(kx::RegistrationList& into, const QString& name)
{
    if (!PlatformManager().PlatformExists(name)) into << kx::addPlatform(IPtr<IOTAPlatform>(new Platform));
}

// The start-up of a binding unit: the conditional define of the
// platform's forms and, unless another binding did so, the host's
// provisioning sheet.
inline void RegisterDefineAndProvisioningSheet(kx::RegistrationList& into, const QString& define, int osPlatform)
{
    into << kx::addDeviceAttribute(QStringLiteral("OPDefine"), define, osPlatform)
         << kx::addPropertySheetClass(sProvisioningOptionsSheetClass);
}

} // namespace kx::ornith
