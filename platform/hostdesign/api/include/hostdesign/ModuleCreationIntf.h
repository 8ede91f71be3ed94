// The interfaces of module creation: files, module creators and the
// module creation services.  Header-only; the host's module creation
// objects and its accessor are in hostdesign/ModuleCreation.h
// (hostdesignproject).
#pragma once

#include "hostdesign/GalleryIntf.h"
#include "hostdesign/ProjectModulesIntf.h"

#include <QDateTime>
#include <QList>
#include <QString>

// A new file the creator hands the host: its text and its age (invalid when
// the file has none of its own).
struct IOTAFile : IInterface {
    KX_INTERFACE(IOTAFile, IInterface, "{B6E21F74-3D8A-4C05-9E17-5A2C8D0F4B63}");
    virtual QString GetSource() = 0;
    virtual QDateTime GetAge() = 0;
};

// A module creator's further queries: a creator that answers this gives
// its texts as files, each null when the module has no such file.
struct IOTAModuleCreatorFiles : IOTAModuleCreator {
    KX_INTERFACE(IOTAModuleCreatorFiles, IOTAModuleCreator, "{E4A73C19-58B2-4D6F-A0C8-2B9E1F7D3A54}");
    virtual bool GetMainForm() = 0;
    virtual bool GetShowForm() = 0;
    virtual bool GetShowSource() = 0;
    virtual IPtr<IOTAFile> NewFormFile(const QString& FormIdent, const QString& AncestorIdent) = 0;
    virtual IPtr<IOTAFile> NewImplFile(const QString& ModuleIdent, const QString& FormIdent,
                                       const QString& AncestorIdent) = 0;
    virtual IPtr<IOTAFile> NewIntfSource(const QString& ModuleIdent, const QString& FormIdent,
                                         const QString& AncestorIdent) = 0;
    virtual void FormCreated(const IPtr<IInterface>& FormEditor) = 0;
};

// A creator's second form file: the design data of the new form (null
// when it has none).
struct IOTACreatorDesignFile : IInterface {
    KX_INTERFACE(IOTACreatorDesignFile, IInterface, "{6AC3AC2B-EDED-11D2-AAD2-00C04FB16FBC}");
    virtual IPtr<IOTAFile> NewDesignFile(const QString& FormIdent, const QString& AncestorIdent) = 0;
};

// A file that knows its age (the packed date FileAge answers).
struct IOTAFileAge : IInterface {
    KX_INTERFACE(IOTAFileAge, IInterface, "{8BBB4581-F3E3-11D0-976C-0020AFF4D227}");
    virtual int GetAge() = 0;
};

// A module the host made: its files (the implementation first, then the
// interface, each with its text) and its form.
struct IOTAModuleFiles : IInterface {
    KX_INTERFACE(IOTAModuleFiles, IInterface, "{5C0B9E38-A6F1-4D27-8B43-E91D7C2A6F05}");
    virtual QString GetFileName() = 0;
    virtual int GetModuleFileCount() = 0;
    virtual QString GetModuleFileName(int Index) = 0;
    virtual QString GetModuleFileSource(int Index) = 0;
    // Empty when the module has no form.
    virtual QString GetFormName() = 0;
    virtual QString GetFormText() = 0;
    // Brings the module's editor to the front (the host counts the calls).
    virtual void Show() = 0;
};

struct IOTAModuleCreation : IInterface {
    KX_INTERFACE(IOTAModuleCreation, IInterface, "{0D7F4A92-1E6C-4B38-95A7-C3F2E8B06D19}");
    // Makes the module (answers IOTAModule and IOTAModuleFiles).
    virtual IPtr<IOTAModule> CreateModule(const IPtr<IOTACreator>& Creator) = 0;
    // A module the host made or has open with that file name (the whole
    // path, ignoring case); null when none.
    virtual IPtr<IOTAModule> FindModule(const QString& FileName) = 0;
    // A new unit identifier, class name and file name: Prefix (else "Unit")
    // numbered as above; the class "T" + the form name the number gives.
    virtual void GetNewModuleAndClassName(const QString& Prefix, QString& UnitIdent, QString& ClassName,
                                          QString& FileName) = 0;
};
