// The 64-bit Linux target: the platform object and the unit's Initialize.
#pragma once

#include "hostdesign/PlatformAPI.h"
#include "linuxtarget/Export.h"

namespace Linux64Platform {

// Answers the platform interface's versions 160 to 190 and the current one.
class LINUXTARGET_EXPORT TLinux64Platform : public TBasePlatform {
public:
    TLinux64Platform();
    ~TLinux64Platform() override;
    HResult QueryInterface(const TGUID& iid, void** obj) override;

    int GetId() override { return 128; }
    // True when a compiler for "Linux64" and the personality is registered.
    bool IsAvailable(const QString& personality) override;
    bool IsRemoteProfileRequiredToCompile(const QString& personality = QString()) override;
    bool IsRemoteProfileRequiredToRun() override { return true; }
    bool IsSDKRequiredToCompile(const QString& = QString()) override { return true; }
    bool IsSDKRequiredToRun(const QString& = QString()) override { return true; }
    bool PlatformSupports(int operation) override { return operation == 0 || operation == 8 || operation == 10; }

protected:
    void InitExtensionMaps() override;
    void InitPrefixMaps() override;
};

// Adds the platform when the manager holds no "Linux64"; otherwise nothing.
LINUXTARGET_EXPORT void Initialize();
// Takes the platform away when Initialize added it, for the package that
// called it when it goes: the target's code must not be asked after an
// unload.
LINUXTARGET_EXPORT void Finalize();

} // namespace Linux64Platform
