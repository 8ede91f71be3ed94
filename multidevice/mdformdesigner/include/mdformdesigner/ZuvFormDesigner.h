// The ZUV form designer's registration: the designer registers once per
// process (whichever package asks first), and its start adds the form
// designer to the host's designers, the top-levels handler, the ZUV class
// group, the custom modules of forms, 3D forms and frames, the structure
// view's node records, the library's action hooks and the framework's IDE
// actions.  TZuvFormDesigner answers the host's file hooks of form files.
#pragma once

#include "mdformdesigner/Export.h"
#include "mdformdesigner/ZuvWidgetDesignForm.h"

#include "hostdesign/ComponentDesigner.h"
#include "hostdesign/ComponentRoot.h"
#include "rtl/Exceptions.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace ZuvFormDesigner {

// File open modes of FileSystemFileOpen (the low 16 bits count).
enum TFileOpenMode : int { fmOpenRead = 0x0000, fmOpenWrite = 0x0001, fmOpenReadWrite = 0x0002, fmCreate = 0xFF00 };

class MDFORMDESIGNER_EXPORT TZuvFormDesigner : public TComponentDesigner {
public:
    explicit TZuvFormDesigner(const IPtr<IDesignEnvironment>& Environment);
    ~TZuvFormDesigner() override;

    QString GetExtension() override { return QStringLiteral("zuv"); }
    // Always False.
    bool Active() override { return false; }
    // The class group of TZuvObject.
    TPersistentClass GetActiveClassGroup(const IPtr<IInterface>& Module) override;
    // The library's units a descendant of the class needs, the nearest
    // class's first; nothing for a class the ZUV group does not have.
    void GetUnitNames(const QString& ClassName, const std::function<void(const QString& Unit)>& AddUnit) override;
    // The ZUV TControl.
    TPersistentClass GetFirstInvalidDataModuleClass();
    // True when the TForm class group finds this very class by its name.
    bool ValidBaseClass(TPersistentClass ComponentClass);

    // The file hooks; the file system's name is not used (local files).
    // Open raises EFOpenError (EFCreateError for fmCreate) when the file
    // cannot be opened.
    std::unique_ptr<QFile> FileSystemFileOpen(const QString& FileSystem, const QString& FileName, int Mode);
    // The packed age; -1 for a missing file.
    int FileSystemFileAge(const QString& FileSystem, const QString& FileName);
    bool FileSystemFileExists(const QString& FileSystem, const QString& FileName);
    bool FileSystemRenameFile(const QString& FileSystem, const QString& OldFileName, const QString& NewFileName);
    // The name with its extension changed to ".$$$".
    QString FileSystemGetTempFileName(const QString& FileSystem, const QString& FileName);
    QString FileSystemGetBackupName(const QString& FileSystem, const QString& FileName);
    // True when the file (or folder) exists and the user may not write it.
    bool FileSystemIsReadOnly(const QString& FileSystem, const QString& FileName);
    void FileSystemDeleteFile(const QString& FileSystem, const QString& FileName);
    // Sets the modification date of a file stream's file; any other stream
    // is left alone.
    void FileSystemSetDate(const QString& FileSystem, QIODevice* FileStream, int Age);

    // The three roads to a root designer (TZuvRootDesigner, not yet open),
    // each with the module's class group active while it is made and the
    // group before active again afterwards, also when it fails.
    //
    // A root of an existing file or a new one named ARootName of the class
    // AAncestor.
    IPtr<IRoot> CreateRoot(const IPtr<IInterface>& AModule, const QString& AFileName, bool Existing,
                           const QString& ARootName, const QString& AAncestor, const QString& AFileSystem,
                           const IPtr<IRoot>& ARoot, const QString& AViewName) override;
    // A root read from the stream.
    IPtr<IRoot> CreateFromStream(const IPtr<IInterface>& AModule, const QString& AFileName, const QString& AFileSystem,
                                 const TDatedStream& Stream, const IPtr<IRoot>& ARoot,
                                 const QString& AViewName) override;
    // A root from a module creator: its form file (with its design file,
    // when it gives one) stamped with the file's age or the environment's;
    // without a form file, the creator's form and ancestor names.
    IPtr<IRoot> CreateNewRoot(const IPtr<IInterface>& AModule, const QString& AFileName,
                              const IPtr<IInterface>& Creator, const IPtr<IRoot>& ARoot,
                              const QString& AViewName) override;
};

// Tells the host about ZUV top-level windows.
class MDFORMDESIGNER_EXPORT TTopLevelsHandler : public TInterfacedObject, public ITopLevelsHandler {
public:
    KX_INTERFACES(ITopLevelsHandler)
    // The Loom control of a window; null when none.
    TComponent* ComponentFromHandle(QObject* Window) override;
    // A ZUV object is brought to front (True); anything else False.
    bool Activate(TComponent* Component) override;
    // A text control's text ("<no caption>"-style text of the host when it
    // is blank); empty for other components.
    QString GetCaptionOf(TComponent* Component) override;
    bool IsDesignerRoot(TComponent* Component) override;
};

// The custom module of frames: nestable, one verb that adds the frame to
// the palette as a template, and the components a frame takes.
class MDFORMDESIGNER_EXPORT TFrameModule : public ZuvWidgetDesignForm::TControlCustomModule {
public:
    using TControlCustomModule::TControlCustomModule;
    void ExecuteVerb(int Index) override;
    QString GetVerb(int Index) override;
    int GetVerbCount() override { return 1; }
    // Refuses a component that is not inheritable, and one that is (or
    // owns, at any depth) an instance of the frame's own class.
    void ValidateComponent(TComponent* Component) override;
    bool Nestable() override { return true; }
    // Hands the template stream to the palette's templates.
    void RequestTemplate(const QByteArray& Stream);
    // Before the frame becomes a template: the open root of the frame's
    // name has its module saved when it has unsaved changes.  False when
    // that save failed (the verb stops); True without such a root or
    // module.
    bool EnsureUnnamed();
};

// The template stream of a frame class: the filer signature, the class
// name and the class name + "1" (UTF-8 strings), four list ends.
MDFORMDESIGNER_EXPORT QByteArray FrameTemplateStream(const QString& ClassName);

// The records RegisterCustomModule and RegisterActionsInFramework take.
MDFORMDESIGNER_EXPORT TCustomModuleClass FrameModuleClass();
// The IDE action support of the framework: empty until the designer's
// menus fill it.
MDFORMDESIGNER_EXPORT TDesignRecordClassInfo const* ZuvIDEActionsClass();
// The structure view's node records, by name ("TControlSprig", ...).
MDFORMDESIGNER_EXPORT TSprigClass SprigRecord(const QString& Name);

// A ZUV root read from a stream (binary, or form text), with the ZUV class
// group active while it reads (the group before is active again
// afterwards).  A root of its unit's own class (TForm1) is made as the
// first of Ancestors the group has and answers to a design-time class of
// its own name (hostdesign/DesignRootClasses.h); with none of them the
// root raises EClassNotFound naming its class and the ancestors tried.  A
// damaged stream, a class the group does not have (a Loom control in a ZUV
// form) or an abstract one raises the reader's error and leaves nothing
// behind; a root that is not a ZUV object raises EDesignerError "ZUV
// datamodules not supported", unless its class is designed as a data
// module (DesignedAsDataModule).
MDFORMDESIGNER_EXPORT std::unique_ptr<TComponent> ReadZuvRoot(const QByteArray& Stream,
                                                              const QStringList& Ancestors = {});
// Whether the root's class (or the nearest ancestor with a custom module)
// is registered with the host's data-module custom module, as the Android
// service classes are: such a root is designed without a host form.
MDFORMDESIGNER_EXPORT bool DesignedAsDataModule(const TComponent& Root);
class MDFORMDESIGNER_EXPORT EDesignerError : public Exception {
public:
    explicit EDesignerError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EDesignerError"); }
};
// The answer of a form read error from the host's answer to its dialog:
// 1 (ignore) gives 0, 42 gives 2, anything else 1.
MDFORMDESIGNER_EXPORT int FormReadErrorAnswer(int HostAnswer);

// Registers the designer once per process: its start is handed to the
// host.  Later calls do nothing.
MDFORMDESIGNER_EXPORT void RegisterDesigner();
// The designer's start (the host calls it with its environment).
MDFORMDESIGNER_EXPORT void InitializeDesigner(const IPtr<IDesignEnvironment>& Environment);
// The registered form designer; null before its start and after the
// unit's finalization.
MDFORMDESIGNER_EXPORT IPtr<IComponentDesigner> Designer();
// How many times the designer was started in this process (tests).
MDFORMDESIGNER_EXPORT int DesignerStarts();

void initialization();
void finalization();

} // namespace ZuvFormDesigner
