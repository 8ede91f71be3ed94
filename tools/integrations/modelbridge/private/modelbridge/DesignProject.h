// Design projects: MSBuild project files ".tslproj" of the personality
// "Design.Personality" that hold diagrams and model settings, never code.
// Their options live in the project's XML under the personality's node:
//
//   <Design.Personality>
//     <Options>
//       <OptionsSet Name="">
//         <Tessaly>
//           <Tessaly Name="UMLVersion">2.0</Tessaly>
//
// ("Options" and the first "OptionsSet" are made when missing).  A design
// project of the old kind (an XML document <DesignProject UMLVersion="1.5">)
// is upgraded when opened: it becomes "<name>.tslproj", an MSBuild project
// with the same UML version and "ModelSupport" set to "True", and the
// message view says "Upgrading project <old> to <new>.".
#pragma once

#include "modelbridge/Export.h"

#include "hostdesign/DotNetProject.h"
#include "hostdesign/FileOpenHandlers.h"
#include "hostdesign/GalleryIntf.h"
#include "hostdesign/MSBuild.h"
#include "hostdesign/ProjectIntf.h"

#include <QString>
#include <QVariant>

inline const QString sDesignPersonality = QStringLiteral("Design.Personality");
inline const QString sDesignProjectExtension = QStringLiteral(".tslproj");
inline const QString sDesignProjectFilter = QStringLiteral("Design projects (*.tslproj)|*.tslproj");

// The options of a design project over its XML document (section "Tessaly").
class MODELBRIDGE_EXPORT TDesignOptions {
public:
    TDesignOptions(const TProjectDocument& Document, QString Personality = sDesignPersonality);
    // The string stored for the name (empty when absent).
    QVariant GetOption(const QString& Name) const;
    void SetOption(const QString& Name, const QVariant& Value);
    // The element the options are written in (made when missing).
    QDomElement OptionsSetElement() const;

private:
    TProjectDocument FDocument;
    QString FPersonality;
};

// Compiler options whose option string is empty: a design project
// compiles nothing.
class MODELBRIDGE_EXPORT TFakeDotNetOptions : public TDotNetOptions {
public:
    QString GetOptionString() const override { return QString(); }
};

class TDesignProject;

// The code-browsing project of a design project: its check-in list takes
// the project's outputs of the kinds "dll", "ocp" and "ocpil" that exist,
// it browses for "Win32", and its build succeeds at once, building nothing.
class MODELBRIDGE_EXPORT TDesignClueqProject : public TDotNetClueqProject {
public:
    using TDotNetClueqProject::TDotNetClueqProject;
    QStringList GetCheckinList() override;
    QString GetCurrentPlatform() override { return QStringLiteral("Win32"); }
    bool CompileProject() override;
};

// A design project: the host's managed project of "Design.Personality".
class MODELBRIDGE_EXPORT TDesignProject : public TDotNetProject {
public:
    // A new project for the file with the UML version ("1.5", "2.0"):
    // "UMLVersion" and "ModelSupport" ("Required") written, saved.
    static IPtr<TDesignProject> Create(const QString& FileName, const QString& UMLVersion);
    // Opens a project file; an old design project is upgraded (and saved
    // under its new name).  Raises EFOpenError or EMSBuildError naming the
    // file.
    static IPtr<TDesignProject> Load(const QString& FileName);
    // A new project over a project document the host made for the file
    // (as Create, the document kept).
    static IPtr<TDesignProject> CreateOver(const QString& FileName, const QString& UMLVersion,
                                           const TProjectDocument& Document);
    // A project over a project document the host read from the file.
    static IPtr<TDesignProject> FromDocument(const QString& FileName, const TProjectDocument& Document);
    // The same from bytes (the file is read by the caller); the upgrade
    // writes the new file only when Save is called.
    static IPtr<TDesignProject> FromBytes(const QByteArray& Data, const QString& FileName, bool* Upgraded = nullptr);
    ~TDesignProject() override;

    QString DefaultExtension() const override { return sDesignProjectExtension; }
    TDotNetOptions* CompilerOptions() override { return &FDotNetOptions; }
    QString UMLVersion() const { return FUMLVersion; }
    // "Design" followed by the UML version.
    QString ProjectType() const { return QStringLiteral("Design") + FUMLVersion; }
    TDesignOptions Options() const { return TDesignOptions(Document()); }
    // The target name: the project file's name without extension, in its folder.
    QString GetTargetName() const;
    // A design project builds nothing; the build (its code-browsing
    // project's) always succeeds.
    bool Compile() { return ClueqProject()->CompileProject(); }

protected:
    IPtr<TDotNetClueqProject> CreateClueqProject() override;

private:
    TDesignProject(QString FileName, TProjectDocument Document);
    // Reads "UMLVersion", or writes the project's version when it is unset.
    void takeOptions();
    QString FUMLVersion = QStringLiteral("1.5");
    TFakeDotNetOptions FDotNetOptions;
};

// The project creators' kinds: a plain design project, or one that runs the
// engine's model import of the MDL or MDX kind (the engine asks for the file).
enum class TDesignImport { None, MDL, MDX };
// Made through the host's project creation (CreateMSBProject) with a design
// project creator; null while the personality's traits are not registered.
MODELBRIDGE_EXPORT IPtr<TDesignProject> CreateDesignProject(const QString& FileName, const QString& UMLVersion,
                                                            TDesignImport Import = TDesignImport::None);

// The ".tslproj" handler: opens the open project of the file, else loads it.
class MODELBRIDGE_EXPORT TDesignProjectFileModuleHandler : public TInterfacedObject, public IOTAFileOpenHandler {
public:
    KX_INTERFACES(IOTAFileOpenHandler)
    bool CanOpen(int FilterId, const QString& FileName) override;
    IPtr<IInterface> FileOpen(int FilterId, const QString& FileName, bool Show) override;
    void GetFilters(QStringList& Filters, bool ProjectOnly) override;
    bool IsPrefilter() override { return false; }
};

// The open design projects.
MODELBRIDGE_EXPORT QList<IPtr<TDesignProject>> OpenDesignProjects();
MODELBRIDGE_EXPORT void CloseDesignProjects();

// The UML version a project type names: the type without "Design"
// (compared without regard to case): "Design2.0" -> "2.0".
MODELBRIDGE_EXPORT QString DesignUMLVersionOf(const QString& ProjectType);

// The personality's traits, registered for "Design.Personality" under the
// ids of the host's project creation (new and opened projects), MSBuild
// project creation (over the host's project-file document), compiler (one
// compiler that builds nothing, made on first request) and personality icon
// (the small image "DESIGNPROJECT" of the personality's identity, loaded on
// first request and not kept while missing; the display name "Design").
MODELBRIDGE_EXPORT QList<TGUID> DesignProjectTraitIds();

// The personality, its gallery category, four items and traits (run when
// the main form exists), and the file handler.
MODELBRIDGE_EXPORT void InitDesignPersonality();
MODELBRIDGE_EXPORT void RegisterDesignProjectSupport();
MODELBRIDGE_EXPORT void UnregisterDesignProjectSupport();
