// The 64-bit Linux target platform.
#include "linuxtarget/Linux64Platform.h"

#include "hostdesign/PlatformAPI.h"
#include "hostdesign/PlatformCompilersIntf.h"
#include "hostdesign/ProjectModelIntf.h"

namespace Linux64Platform {

namespace {
const QString kLinux64 = QStringLiteral("Linux64");
const QString sLinux64DisplayName = QStringLiteral("Linux 64-bit");
} // namespace

TLinux64Platform::TLinux64Platform() : TBasePlatform(kLinux64, sLinux64DisplayName, QStringLiteral("/"), 2)
{
    SetOSFamily(osfLinux);
}

TLinux64Platform::~TLinux64Platform() = default;

HResult TLinux64Platform::QueryInterface(const TGUID& iid, void** obj)
{
    // Versions 200 and 210 are turned away before the base class is asked, so a Supports probe for
    // either comes back empty. The out pointer is nulled first because a failed query must not
    // leave a stale one behind.
    if (iid == IOTAPlatform200::IID || iid == IOTAPlatform210::IID) {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    return TBasePlatform::QueryInterface(iid, obj);
}

void TLinux64Platform::InitExtensionMaps()
{
    struct Entry {
        const char* type;
        const char* ext;
    };
    // A type is looked up by its name in this table, and an empty extension is a real entry for
    // executables, not a gap.
    for (const Entry& e :
         {Entry{"Application", ""}, Entry{"Console", ""}, Entry{"Package", ".so"}, Entry{"Library", ".so"},
          Entry{"CppConsoleApplication", ""}, Entry{"CppGuiApplication", ""}, Entry{"CppLoomApplication", ""},
          Entry{"CppDynamicLibrary", ".so"}, Entry{"CppPackage", ".so"}, Entry{"CppStaticLibrary", ".a"},
          Entry{"CppManagedConsoleApp", ""}, Entry{"CppManagedDynamicLibrary", ".so"}, Entry{"ClxGuiApplication", ""},
          Entry{"ZuvGuiApplication", ""}})
        AddOutputExtension(QString::fromLatin1(e.type), QString::fromLatin1(e.ext));
    // Slot k - 1 holds the extension of file kind k: kind 5 gives ".kpi" and kind 8 gives ".so".
    // The loop bound below has to stay equal to the array's length.
    const char* kinds[] = {"", ".so", ".so", ".a", ".kpi", ".o", ".ocu", ".so"};
    for (int k = 1; k <= 8; ++k) AddFileExtension(k, QString::fromLatin1(kinds[k - 1]));
}

void TLinux64Platform::InitPrefixMaps()
{
    AddOutputFilePrefix(QStringLiteral("Package"), QStringLiteral("kpl"));
    AddOutputFilePrefix(QStringLiteral("Library"), QStringLiteral("lib"));
    AddOutputFilePrefix(QStringLiteral("CppPackage"), QStringLiteral("kpl"));
    AddOutputFilePrefix(QStringLiteral("CppDynamicLibrary"), QStringLiteral("lib"));
    AddOutputFilePrefix(QStringLiteral("CppStaticLibrary"), QStringLiteral("lib"));
}

bool TLinux64Platform::IsAvailable(const QString& personality)
{
    // The manager is asked on each call, so the answer changes as soon as a compiler is
    // registered.
    return static_cast<bool>(PlatformManager().GetCompiler(kLinux64, personality));
}

bool TLinux64Platform::IsRemoteProfileRequiredToCompile(const QString& personality)
{
    // The default empty personality compares unequal and so needs no profile.
    return personality.compare(sCorvanePersonality, Qt::CaseInsensitive) == 0;
}

namespace {
kx::RegistrationHandle gPlatform; // the platform Initialize added
} // namespace

void Initialize()
{
    // The handle is set only when this call adds the platform. A repeated call finds "Linux64"
    // present and leaves the earlier handle alone.
    if (!PlatformManager().GetPlatform(kLinux64)) gPlatform = kx::addPlatform(IPtr<IOTAPlatform>(new TLinux64Platform));
}

void Finalize() { gPlatform.reset(); }

} // namespace Linux64Platform
