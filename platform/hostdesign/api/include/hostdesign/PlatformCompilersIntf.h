// The interfaces of the platforms' compilers.  Header-only; the host's
// compiler objects are in hostdesign/PlatformCompilers.h
// (hostdesignproject).
#pragma once

#include "hostdesign/PlatformIntf.h"

#include <QList>
#include <QString>
#include <memory>

// The host's compiler of one platform and personality.
struct ICompiler : IInterface {
    KX_INTERFACE(ICompiler, IInterface, "{5D0A8E3C-7B21-4F6A-9E44-2C81D5F0B7A3}");
    virtual QString GetLibraryName() = 0;
    virtual QString GetPersonality() = 0;
    virtual QString GetPlatform() = 0;
    virtual bool GetFlag() = 0;
    // The project's platform settings that the next Compile uses.
    virtual void SetPlatformSettings(const QString& platform) = 0;
    // Compiles the project in the compile mode; true on success.
    virtual bool Compile(const IPtr<IInterface>& project, int compileMode) = 0;
};

// The no-compiler-warning argument of Compiler(): 1 asks for no warning.
using TNoCompilerWarning = int;
