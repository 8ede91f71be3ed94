// A project's unit-test settings as the host's tools see them: the four
// texts kept in the project file's storage node "UnitTesting", and the
// per-project handler that offers them.
#pragma once

#include "rtl/Interfaces.h"

#include <QString>

struct IOTAUnitTestProjectSettings : IInterface {
    KX_INTERFACE(IOTAUnitTestProjectSettings, IInterface, "{DC5550C1-5484-11DF-87E6-00E04D8CEF2B}");
    virtual QString GetSourceProjectName() = 0;
    virtual QString GetTestFramework() = 0;
    virtual QString GetTestProjectName() = 0;
    virtual QString GetTestRunner() = 0;
    // Each setter stores the value and writes it to the project at once.
    virtual void SetSourceProjectName(const QString& Value) = 0;
    virtual void SetTestFramework(const QString& Value) = 0;
    virtual void SetTestProjectName(const QString& Value) = 0;
    virtual void SetTestRunner(const QString& Value) = 0;
};

struct IOTAUnitTestProjectModule : IInterface {
    KX_INTERFACE(IOTAUnitTestProjectModule, IInterface, "{DC5550C2-5484-11DF-87E6-00E04D8CEF2B}");
    virtual IPtr<IOTAUnitTestProjectSettings> GetProjectSettings() = 0;
    // Whether the loaded test framework is not empty.
    virtual bool GetIsUnitTestProject() = 0;
};

// Declared for the host's tools; nothing offers it.
struct IOTAUnitTestServices : IInterface {
    KX_INTERFACE(IOTAUnitTestServices, IInterface, "{DC5550C0-5484-11DF-87E6-00E04D8CEF2B}");
};
