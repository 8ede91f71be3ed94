// The host's compilers as the platform manager keeps them: a compiler
// adapter registered per platform and personality builds the host's
// compiler object (library, personality, platform, flag) when first used.
//
// The host's compiler here is a stand-in: it runs nothing and records each
// request (kx::compilerRequests), so that callers can be checked.
#pragma once

#include "hostdesign/PlatformAPI.h"
#include "hostdesign/PlatformCompilersIntf.h"

#include <QList>
#include <QString>

#include <memory>

// The host's compiler object.
class HOSTDESIGN_EXPORT TCompiler {
public:
    TCompiler(const QString& library, const QString& personality, const QString& platform, bool flag);
    virtual ~TCompiler();

    QString Library() const { return library_; }
    QString Personality() const { return personality_; }
    QString Platform() const { return platform_; }
    bool Flag() const { return flag_; }

    void SetPlatformSettings(const QString& platform) { settingsPlatform_ = platform; }
    virtual bool Compile(const IPtr<IInterface>& project, int compileMode);

private:
    QString library_, personality_, platform_, settingsPlatform_;
    bool flag_ = false;
};

// What a package registers: builds its compiler in CreateCompiler (its one
// virtual operation), on first use.
class HOSTDESIGN_EXPORT TCompilerAdapter : public TInterfacedObject, public ICompiler {
public:
    TCompilerAdapter();
    ~TCompilerAdapter() override;
    KX_INTERFACES(ICompiler)

    QString GetLibraryName() override { return Compiler().Library(); }
    QString GetPersonality() override { return Compiler().Personality(); }
    QString GetPlatform() override { return Compiler().Platform(); }
    bool GetFlag() override { return Compiler().Flag(); }
    void SetPlatformSettings(const QString& platform) override { Compiler().SetPlatformSettings(platform); }
    bool Compile(const IPtr<IInterface>& project, int compileMode) override
    {
        return Compiler().Compile(project, compileMode);
    }

    TCompiler& Compiler();

protected:
    virtual TCompiler* CreateCompiler() = 0;

private:
    std::unique_ptr<TCompiler> compiler_;
};

// The registered compiler of the personality and platform; null when none
// (with a warning in the message view unless `noWarning` is 1).
HOSTDESIGN_EXPORT IPtr<ICompiler> Compiler(const QString& personality, const QString& platform,
                                           TNoCompilerWarning noWarning = 0);

namespace kx {
struct CompileRequest {
    QString library, personality, platform;
    bool flag = false;
    QString settingsPlatform; // the platform settings given before the run
    QString project;          // the project's name
    int compileMode = 0;
};
// The compile requests since the last clear, oldest first.
HOSTDESIGN_EXPORT QList<CompileRequest> compilerRequests();
HOSTDESIGN_EXPORT void clearCompilerRequests();
} // namespace kx
