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
