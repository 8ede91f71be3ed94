// Loom data modules: the class, the root designer and the component
// designer of their form files.
#include "hostdesign/DataModuleDesigner.h"

#include "hostdesign/DesignRootClasses.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Classes.h"
#include "loom/DesignInfo.h"
#include "rtl/Exceptions.h"
#include "rtl/FileUtils.h"
#include "rtl/ObjectStream.h"
#include "rtl/SysUtils.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const TPersistentClassInfo& dataModuleClassInfo()
{
    static const TPersistentClassInfo info = [] {
        TPersistentClassInfo c;
        c.ClassName = "TDataModule";
        c.Parent = GetClass(QStringLiteral("TComponent"));
        c.Create = [](TComponent* owner) -> TComponent* { return new TDataModule(owner); };
        // Module form files carry the creation order the class library's
        // data modules publish; it is kept as read and written back.
        TPropInfo order;
        order.Name = "OldCreateOrder";
        order.Kind = pkBoolean;
        order.Get = [](TPersistent& o) {
            auto* c = dynamic_cast<QObject*>(&o);
            return c ? c->property("kxOldCreateOrder") : QVariant();
        };
        order.Set = [](TPersistent& o, const QVariant& v) {
            if (auto* c = dynamic_cast<QObject*>(&o)) c->setProperty("kxOldCreateOrder", v);
        };
        c.Properties.push_back(order);
        return c;
    }();
    return info;
}

// The module classes packages added, in the order they came.
std::vector<TPersistentClass>& moduleClasses()
{
    static std::vector<TPersistentClass> classes;
    return classes;
}

// The form file of a module file: the same name with the extension "ofm".
QString formFileOf(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".ofm"));
}

} // namespace

TPersistentClass DataModuleClass() { return &dataModuleClassInfo(); }

void TDataModule::GetChildren(const std::function<void(TComponent* child)>& proc, TComponent* root)
{
    if (root != this) return;
    for (int i = 0; i < ComponentCount(); ++i) proc(Components(i));
}

std::unique_ptr<TComponent> TDataModuleRoot::NewRoot() { return std::make_unique<TDataModule>(); }

std::unique_ptr<TComponent> TDataModuleRoot::ReadRoot(const QByteArray& Stream)
{
    // A module of its unit's own class is made as the ancestor its unit
    // declares, else as a TDataModule, else as a module class a package
    // added (a web module's actions), newest first; a form file of the same
    // kind that holds a form (its root has the form's properties) reads
    // into the class library's form.
    QStringList ancestors = kx::rootAncestors(GetFileName(), Stream, Ancestor());
    ancestors << QStringLiteral("TDataModule");
    for (auto c = moduleClasses().rbegin(); c != moduleClasses().rend(); ++c)
        if (*c) ancestors << QString::fromLatin1((*c)->ClassName);
    ancestors << QStringLiteral("TForm");
    return kx::readDesignRoot(Stream, ancestors);
}

TDataModuleDesigner::TDataModuleDesigner(const IPtr<IDesignEnvironment>& Environment)
    : TComponentDesigner(QStringLiteral("TDataModuleDesigner"), Environment)
{}

IPtr<IRoot> TDataModuleDesigner::CreateRoot(const IPtr<IInterface>& Module, const QString& FileName, bool Existing,
                                            const QString& RootName, const QString& Ancestor, const QString& FileSystem,
                                            const IPtr<IRoot>& Root, const QString& ViewName)
{
    std::optional<TDatedStream> stream;
    if (Existing && !FileName.isEmpty()) {
        const QString formFile = formFileOf(FileName);
        QByteArray bytes;
        QString error;
        if (!kx::readFileBytes(formFile, &bytes, &error))
            throw EFOpenError(QStringLiteral("Cannot open %1: %2").arg(formFile, error));
        stream = TDatedStream{bytes, FileAge(formFile)};
    }
    return IPtr<IRoot>(new TDataModuleRoot(IPtr<IComponentDesigner>(this), Module, FileName, Existing, stream,
                                           std::nullopt, RootName, Ancestor, FileSystem, Root, ViewName));
}

IPtr<IRoot> TDataModuleDesigner::CreateFromStream(const IPtr<IInterface>& Module, const QString& FileName,
                                                  const QString& FileSystem, const TDatedStream& Stream,
                                                  const IPtr<IRoot>& Root, const QString& ViewName)
{
    return IPtr<IRoot>(new TDataModuleRoot(IPtr<IComponentDesigner>(this), Module, FileName, false, Stream,
                                           std::nullopt, QString(), QString(), FileSystem, Root, ViewName));
}

IPtr<IRoot> TDataModuleDesigner::CreateNewRoot(const IPtr<IInterface>& Module, const QString& FileName,
                                               const IPtr<IInterface>& Creator, const IPtr<IRoot>& Root,
                                               const QString& ViewName)
{
    const IPtr<IOTAModuleCreatorFiles> creator = Supports<IOTAModuleCreatorFiles>(Creator);
    std::optional<TDatedStream> stream;
    QString name;
    bool existing = false;
    if (creator) {
        name = creator->GetFormName();
        existing = creator->GetExisting();
        if (IPtr<IOTAFile> file = creator->NewFormFile(name, creator->GetAncestorName()))
            stream = TDatedStream{file->GetSource().toUtf8(), GetEnvironment() ? GetEnvironment()->GetFileAge() : -1};
    }
    return IPtr<IRoot>(new TDataModuleRoot(IPtr<IComponentDesigner>(this), Module, FileName, existing, stream,
                                           std::nullopt, name, QString(), QString(), Root, ViewName));
}

namespace kx {

RegistrationHandle installDataModuleDesigner()
{
    RegisterClass<TDataModule>(DataModuleClass());
    auto listed = std::make_shared<RegistrationHandle>(
        addDesigner(IPtr<IComponentDesigner>(new TDataModuleDesigner(hostDesignEnvironment()))));
    return RegistrationHandle([listed] {
        listed->reset();
        UnRegisterClass(DataModuleClass());
    });
}

RegistrationHandle addDataModuleClass(TPersistentClass ModuleClass)
{
    moduleClasses().push_back(ModuleClass);
    return RegistrationHandle([ModuleClass] {
        auto& classes = moduleClasses();
        if (const auto it = std::find(classes.rbegin(), classes.rend(), ModuleClass); it != classes.rend())
            classes.erase(std::next(it).base());
    });
}

} // namespace kx
