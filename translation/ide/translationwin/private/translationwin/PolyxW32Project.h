// What the localized-project wizard asks of Win32 through its registry: a
// project handler for Pascal and one for C++ projects (where the compiler
// writes the ORC file, switching that output on around compiles, making
// sure the file exists before the updaters run) and the creator of a
// language's Win32 resource-module project.
#pragma once

#include "translationwin/Export.h"

#include "translationstudio/PolyxResDLLRegistry.h"

#include <QString>
#include <QStringList>

class TPolyxW32Project;

// The project file of a language's resource module: the language's
// directory, the source project's module name, "_", the directory's name
// and ".kpxproj".
TRANSLATIONWIN_EXPORT QString PolyxW32ResDLLProjectFileName(const QString& SourceProjectFileName,
                                                            const QString& LangPath);

class TRANSLATIONWIN_EXPORT TPolyxWin32ResDLLProjectHandler : public TInterfacedObject,
                                                              public IPolyxResDLLProjectHandler {
public:
    KX_INTERFACES(IPolyxResDLLProjectHandler)
    // The options' modified mark back as BeginORCCompile found it.
    void EndORCCompile(const IPtr<IOTAProject>& Project) override;
    // Remembers the options' modified mark and switches the ORC output on.
    void BeginORCCompile(const IPtr<IOTAProject>& Project) override;
    // Makes sure the ORC file exists, asking (unless the option to compile
    // automatically is on) and compiling when needed; false skips the
    // project.  Cancel to the question skips the ORC file instead.
    bool PrepareORC(const IPtr<IOTAProject>& Project, const TPolyxIntegerList& LCIDs) override;
    // Both empty when the ORC file is skipped or the project has no
    // options; else the ORC file beside the compiled program.
    void GetORCFileNames(const IPtr<IOTAProject>& Project, QString& ORCFile, QString& ORCName) override;
    QString GetResDLLPersonality(const IPtr<IOTAProject>& Project) override;
    // Adds nothing.
    void GetExtraFiles(const IPtr<IOTAProject>& Project, QStringList& Files) override;

    bool FModifiedSave = false;
    bool FSkipORC = false;

protected:
    virtual bool IsPascal() const = 0;
    // "GenORC" or "LNKQ_GenerateORC".
    virtual QString ORCOption() const = 0;
};

class TRANSLATIONWIN_EXPORT TPolyxOrnithResDLLProjectHandler : public TPolyxWin32ResDLLProjectHandler {
public:
    // Projects of the Pascal personality (without regard to case).
    bool CanHandleProject(const IPtr<IOTAProject>& Project) override;

protected:
    bool IsPascal() const override { return true; }
    QString ORCOption() const override;
};

class TRANSLATIONWIN_EXPORT TPolyxQRVResDLLProjectHandler : public TPolyxWin32ResDLLProjectHandler {
public:
    // Projects of the C++ personality (without regard to case).
    bool CanHandleProject(const IPtr<IOTAProject>& Project) override;

protected:
    bool IsPascal() const override { return false; }
    QString ORCOption() const override;
};

class TRANSLATIONWIN_EXPORT TPolyxResourceDLLProjectCreator : public TInterfacedObject,
                                                              public IPolyxResDLLProjectCreator {
public:
    KX_INTERFACES(IPolyxResDLLProjectCreator)
    bool CanEditExtension() override { return false; }
    // Every locale of the class library's list: "<abbreviation>" char 4
    // "<name>", with its LCID.
    void GetLanguages(QList<TResDLLLanguage>& List) override;
    // Writes the language's library source, then opens or creates its
    // resource-module project: a new one gets its settings (and the source
    // project's version information), an open one its target again; the
    // files it does not hold yet are added, and it is saved.  Null when the
    // project cannot be made or loaded (reported).
    IPtr<IOTAProject> CreateResDLLProject(const IPtr<IOTAProject>& SourceProject, TProj* Proj, const QStringList& Files,
                                          TLang* Lang) override;
    QString GetPersonality() override;
};

// What CreateResDLLProject does with a new project's version information:
// with it switched on in the source project, the numbers and the build
// increment (and, when the new project had it off, the version strings)
// and the language's locale, and the version resource is written into the
// module's resource file (a new one when it holds none); with it off there
// while the new project had it on, it is switched off and the version
// resource is removed from the module's resource file, which is saved and
// let go.
TRANSLATIONWIN_EXPORT void PolyxW32CopyVersionInfo(const IPtr<IOTAProject>& SourceProject, TPolyxW32Project* Project,
                                                   const TLang& Lang);

namespace PolyxW32Project {
// Registers the Pascal handler, the C++ handler and the creator, in this
// order, with the registry (nothing when they are registered already); the
// end takes them away in reverse order.
TRANSLATIONWIN_EXPORT void initialization();
TRANSLATIONWIN_EXPORT void finalization();
} // namespace PolyxW32Project
