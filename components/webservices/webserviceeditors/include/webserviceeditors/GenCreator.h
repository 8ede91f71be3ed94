// The module creator base of the web-service design packages: a unit pair
// (implementation and interface) whose texts are computed beforehand.
#pragma once

#include "webserviceeditors/Export.h"

#include "hostdesign/ModuleCreationIntf.h"

#include <QString>

struct IGenCreator : IInterface {
    KX_INTERFACE(IGenCreator, IInterface, "{4E368AB0-EB27-4AE7-9AF7-C8D0CD94BA39}");
    virtual class TGenCreator* GetGenCreator() = 0;
};

class WEBSERVICEEDITORS_EXPORT TGenCreator : public TInterfacedObject,
                                             public IOTAModuleCreatorFiles,
                                             public IGenCreator {
public:
    KX_INTERFACES(IOTAModuleCreatorFiles, IGenCreator)
    // Takes the active project's file name (empty without one).
    TGenCreator();

    QString AncestorName, CreatorType, FileSystem, FormFile, FormName;
    QString ImplFileName, ImplSource, IntfFileName, IntfSource;
    // The active project's file name when the creator was made.
    QString FilePath;

    QString GetCreatorType() override { return CreatorType; }
    bool GetExisting() override { return false; }
    QString GetFileSystem() override { return FileSystem; }
    // The active project.
    IPtr<IInterface> GetOwner() override;
    bool GetUnnamed() override { return true; }
    QString GetAncestorName() override { return AncestorName; }
    // The field's name placed in the project's folder; without a project,
    // in the host's folder for new files (StartupDirectory).  Empty when
    // the field is.
    QString GetImplFileName() override { return placed(ImplFileName); }
    QString GetIntfFileName() override { return placed(IntfFileName); }
    QString GetFormName() override { return FormName; }
    QString NewImplSource(const QString&, const QString&, const QString&) override { return ImplSource; }
    bool GetMainForm() override { return false; }
    bool GetShowForm() override { return true; }
    bool GetShowSource() override { return true; }
    // The form text when FormFile is set, else none.
    IPtr<IOTAFile> NewFormFile(const QString& FormIdent, const QString& AncestorIdent) override;
    // Always a file, also when empty.
    IPtr<IOTAFile> NewImplFile(const QString& ModuleIdent, const QString& FormIdent,
                               const QString& AncestorIdent) override;
    // A file when IntfSource is not empty, else none.
    IPtr<IOTAFile> NewIntfSource(const QString& ModuleIdent, const QString& FormIdent,
                                 const QString& AncestorIdent) override;
    void FormCreated(const IPtr<IInterface>&) override {}
    TGenCreator* GetGenCreator() override { return this; }

private:
    QString placed(const QString& name) const;
};

// True unless the personality is "Corvane.Personality" (an empty one too).
WEBSERVICEEDITORS_EXPORT bool IsPascal(const QString& personality);
