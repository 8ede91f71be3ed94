// The compiler options of a project: named values with a modified mark, as
// the host's compiler reads them ("GenORC" for Pascal projects,
// "LNKQ_GenerateORC" for C++ projects switch the output of the compiled
// resource strings, the ".orc" file, on).
//
//     if (auto o = kx::compilerOptions(project)) o->SetOptionValue("GenORC", true);
//
// The recording compiler (TDocumentProject::BuildProject) writes the ".orc"
// of a project with the ORC output on from the fixture a test gave
// (kx::setORCFixture); the file goes beside the project's target, named
// after the project file.  The interface id is of our own choosing.
#pragma once

#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QString>
#include <QVariant>

struct IOTACompilerOptions : IInterface {
    KX_INTERFACE(IOTACompilerOptions, IInterface, "{2B6E91C4-5D07-4A3F-8E62-C1F04B7D9A35}");
    // An invalid QVariant for an option never set.
    virtual QVariant GetOptionValue(const QString& Name) = 0;
    // Marks the options modified when the value changes.
    virtual void SetOptionValue(const QString& Name, const QVariant& Value) = 0;
    virtual bool GetModified() = 0;
    virtual void SetModified(bool Value) = 0;
};

// The compiler options of the host's default project of a personality,
// the settings new projects start with and the ones a library compiled
// without a project of its own uses: output folder, unit folders
// (";"-separated), the object-output setting and the library path.
struct TBaseCompilerOptions {
    QString OutputDir;
    QString UnitDirectories;
    QString ObjectOutput;
    QString LibraryPath;
};

inline const QString sGenORCOption = QStringLiteral("GenORC");
inline const QString sGenerateORCOption = QStringLiteral("LNKQ_GenerateORC");

namespace kx {
// The compiler options of a project (made on first use and kept with the
// project's module); null for null or for an object that is no project.
HOSTDESIGN_EXPORT IPtr<IOTACompilerOptions> compilerOptions(const IPtr<IInterface>& Project);
// Whether one of the ORC switches of the project's options is on.
HOSTDESIGN_EXPORT bool orcOutputOn(const IPtr<IInterface>& Project);
// Where the compiler writes the project's ".orc": the folder of its target
// (the project's folder when it has none) and the project file's base name.
HOSTDESIGN_EXPORT QString orcFileName(const IPtr<IInterface>& Project);
// The file whose bytes the recording compiler writes as the ".orc" of the
// project of that file name; an empty fixture removes the entry.
HOSTDESIGN_EXPORT void setORCFixture(const QString& ProjectFileName, const QString& FixtureFileName);
HOSTDESIGN_EXPORT void clearORCFixtures();
// The compiler options of the host's default project of the personality;
// null when the host has no default project of it.  The host has one for
// the Pascal and one for the C++ personality, with empty values, unless a
// test said otherwise.
HOSTDESIGN_EXPORT TBaseCompilerOptions* defaultProjectCompilerOptions(const QString& Personality);
// Tests: whether the host has a default project of that personality.
HOSTDESIGN_EXPORT void setDefaultProjectAvailable(const QString& Personality, bool Available);
// Both default projects back, with empty values.
HOSTDESIGN_EXPORT void resetDefaultProjects();
namespace detail {
HOSTDESIGN_EXPORT bool writeORCOutput(const IPtr<IInterface>& Project);
} // namespace detail
} // namespace kx
