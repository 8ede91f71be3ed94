// The host's creation of modules from creators: the module services make a
// module from an IOTAModuleCreator by asking its queries in the host's
// order, keep the modules they made (found again by file name), and give
// new module and class names.
//
//     auto creation = Supports<IOTAModuleCreation>(KestrixIDEServices());
//     IPtr<IOTAModule> m = creation->CreateModule(IPtr<IOTACreator>(new TMyCreator));
//     if (auto files = Supports<IOTAModuleFiles>(m)) files->Show();
//
// The host's order of the queries:
//   1. GetCreatorType, GetExisting, GetFileSystem, GetOwner, GetUnnamed;
//   2. GetAncestorName, GetImplFileName, GetIntfFileName, GetFormName;
//   3. (IOTAModuleCreatorFiles) GetMainForm, GetShowForm, GetShowSource;
//   4. the implementation source (NewImplFile, else NewImplSource), then the
//      interface source (NewIntfSource), then the form file (NewFormFile);
//   5. FormCreated, when a form was made.
// Every text is asked for before anything is made: a creator that raises
// (a template missing) leaves no module, no project file and no open
// module behind, and the error reaches the caller.
//
// Names the creator leaves empty are the host's: the implementation file
// "Unit<n>" + ".pas" (".cpp" for a project of the C++ personality) in the
// owner project's folder (else the start-up folder), numbered past every
// open module and existing file; the interface file of a ".cpp" module is
// the same name with ".h"; the form "<Ancestor without T, else Form><n>",
// numbered past the forms the host made.
#pragma once

#include "hostdesign/Gallery.h"
#include "hostdesign/ModuleCreationIntf.h"
#include "hostdesign/ProjectModules.h"

#include <QDateTime>
#include <QList>
#include <QString>

class HOSTDESIGN_EXPORT TOTAFile : public TInterfacedObject, public IOTAFile {
public:
    KX_INTERFACES(IOTAFile)
    explicit TOTAFile(QString source) : source_(std::move(source)) {}
    QString GetSource() override { return source_; }
    QDateTime GetAge() override { return {}; }

private:
    QString source_;
};

HOSTDESIGN_EXPORT IPtr<IOTAFile> StringToIOTAFile(const QString& source);

// A file held as text (the host's TStringFile): FileName is where the host
// will write it; Age is invalid unless one is given.
class HOSTDESIGN_EXPORT TStringFile : public TInterfacedObject, public IOTAFile {
public:
    KX_INTERFACES(IOTAFile)
    explicit TStringFile(QString Source, QString FileName = QString(), QDateTime Age = QDateTime())
        : source_(std::move(Source)), fileName_(std::move(FileName)), age_(std::move(Age))
    {}
    QString GetSource() override { return source_; }
    QDateTime GetAge() override { return age_; }
    QString FileName() const { return fileName_; }

private:
    QString source_, fileName_;
    QDateTime age_;
};

namespace kx {
// What the host made, in order; the record a test reads.
struct CreatedModule {
    QString creatorType;
    QString implFileName, intfFileName, formName, ancestor;
    QString implSource, intfSource, formText;
    bool hasImpl = false, hasIntf = false, hasForm = false;
    bool showForm = true, showSource = true;
    QString ownerFile; // the project it was added to; empty for none
    int shown = 0;     // Show calls
};
HOSTDESIGN_EXPORT IPtr<IOTAModuleCreation> hostModuleCreation();
HOSTDESIGN_EXPORT QList<CreatedModule> createdModules();
// Forgets the made modules (tests).
HOSTDESIGN_EXPORT void clearCreatedModules();
} // namespace kx
