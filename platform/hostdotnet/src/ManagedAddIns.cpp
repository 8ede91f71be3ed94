// The managed add-in loader and the engine-hosting forms (see ManagedAddIns.h).
#include "hostdotnet/ManagedAddIns.h"

#include "hostcore/Folders.h"
#include "hostcore/Registrations.h"
#include "hostdesign/HostServiceParts.h"
#include "hostdesign/ToolsAPI.h"

#include <QFileInfo>
#include <QVBoxLayout>

#include <dlfcn.h>

#include <memory>
#include <vector>

// Maps an assembly name to a shared library, opens it, runs its entry point against a collecting
// site and keeps the result as one entry of the loader's list. An entry is made only after the
// entry point has returned. COM object creation searches that same list, so a class can be made
// just as long as its library has an entry. One loader object, made on first use, serves the
// services query, the reset hook and the free functions. The widgets at the end borrow an engine's
// window and give it back.
EManagedAddInError::~EManagedAddInError() = default;
EComClassError::~EComClassError() = default;

namespace {

// One loaded library: its handle, the extension indices of what its entry
// point added, and the record of the add-in.
struct TComClass {
    TGUID clsid;
    TComClassFactory factory;
};

// All that is needed to undo a load. The factories may run code of the library, so they must be
// gone before the handle is closed.
struct TLoadedAddIn {
    QString library;
    void* handle = nullptr;
    std::vector<int> extensions;
    std::vector<TComClass> classes;
    kx::RegistrationId record = 0;
};

// Declared ahead because the site must search the loader's list, and the loader class in turn uses
// the site.
bool classKnown(const TGUID& clsid);

class TSite : public IManagedAddInSite {
public:
    void AddService(const IPtr<IInterface>& Service, const QString& Name) override
    {
        if (!Service) throw EManagedAddInError(QStringLiteral("An add-in added no object"));
        const int index = AddOTAExtension(Service, Name);
        // A negative index means there is nothing to take back later, so it is not kept.
        if (index >= 0) extensions.push_back(index);
    }
    void AddComClass(const TGUID& Clsid, const TComClassFactory& Factory) override
    {
        if (!Factory) throw EManagedAddInError(QStringLiteral("An add-in registered a class without a factory"));
        // Looks in the loaded libraries and in this site's own list: the classes of a library
        // still starting are in no entry yet, so an id it adds twice is found only by the second
        // search.
        const bool twice = classKnown(Clsid) || std::any_of(classes.begin(), classes.end(), [&](const TComClass& c) {
                               return c.clsid == Clsid;
                           });
        if (twice) throw EManagedAddInError(QStringLiteral("The class %1 is registered already").arg(Clsid.toString()));
        classes.push_back({Clsid, Factory});
    }
    std::vector<int> extensions;
    std::vector<TComClass> classes;
};

class TManagedAddInLoader : public TInterfacedObject, public IManagedAddInLoader {
public:
    KX_INTERFACES(IManagedAddInLoader)

    void LoadAssembly(const QString& AssemblyPath) override
    {
        const QString library = ManagedAddInLibrary(AssemblyPath);
        // The mapped path is the key, so "A.dll" and "/x/A.dll" meet the same entry. Loads are not
        // counted: one release lets the library go however often it was asked for.
        if (find(library) != FLoaded.end()) return;
        if (!QFileInfo(library).isFile())
            throw EManagedAddInError(QStringLiteral("Cannot load the add-in %1: the library %2 does not exist")
                                         .arg(QFileInfo(AssemblyPath).fileName(), library));
        // RTLD_NOW makes an unresolved function fail here, with a message, and not at some later
        // call. RTLD_LOCAL keeps the library's symbols out of the lookup for libraries loaded
        // after it.
        void* handle = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            throw EManagedAddInError(QStringLiteral("Cannot load the add-in library %1: %2")
                                         .arg(library, QString::fromLocal8Bit(dlerror())));
        auto start = reinterpret_cast<TManagedAddInStart>(dlsym(handle, sManagedAddInEntry));
        if (!start) {
            dlclose(handle);
            throw EManagedAddInError(QStringLiteral("The add-in library %1 has no entry point %2")
                                         .arg(library, QLatin1String(sManagedAddInEntry)));
        }
        // What the engine adds is the host's, not the asking package's.
        kx::PackageScope asHost{QString()};
        // The site lives on the stack for the length of this call, so an add-in must not keep the
        // pointer.
        TSite site;
        try {
            start(&site);
        } catch (...) {
            const QString cause = currentExceptionText();
            for (auto it = site.extensions.rbegin(); it != site.extensions.rend(); ++it) RemoveOTAExtension(*it);
            dlclose(handle);
            throw EManagedAddInError(QStringLiteral("The add-in library %1 failed to start: %2").arg(library, cause));
        }
        TLoadedAddIn entry;
        entry.library = library;
        entry.handle = handle;
        entry.extensions = std::move(site.extensions);
        entry.classes = std::move(site.classes);
        entry.record = kx::recordRegistration(QStringLiteral("add-in"), library,
                                              [library] { ManagedAddInLoader()->ReleaseAssembly(library); });
        FLoaded.push_back(std::move(entry));
    }

    void ReleaseAssembly(const QString& AssemblyPath) override
    {
        const auto it = find(ManagedAddInLibrary(AssemblyPath));
        if (it == FLoaded.end()) return;
        // The entry leaves the list before it is taken apart, so a release of the same library
        // from within letGo finds nothing and returns.
        TLoadedAddIn entry = std::move(*it);
        FLoaded.erase(it);
        letGo(entry);
    }

    // The factory of a class a loaded library registered (of that library
    // only, when one is named).
    TComClassFactory factoryOf(const TGUID& clsid, const QString& library = QString())
    {
        // An empty library name searches them all. No match gives an empty function, which
        // classKnown reads as false and makeObject turns into an error.
        for (const TLoadedAddIn& e : FLoaded) {
            if (!library.isEmpty() && e.library != library) continue;
            for (const TComClass& c : e.classes)
                if (c.clsid == clsid) return c.factory;
        }
        return {};
    }

    QStringList LoadedLibraries() override
    {
        QStringList r;
        for (const TLoadedAddIn& e : FLoaded) r << e.library;
        return r;
    }

    // Every library, newest first.
    void releaseAll()
    {
        // Takes the last entry afresh each round and holds no iterator, so the list may change
        // while letGo runs.
        while (!FLoaded.empty()) {
            TLoadedAddIn entry = std::move(FLoaded.back());
            FLoaded.pop_back();
            letGo(entry);
        }
    }

private:
    std::vector<TLoadedAddIn>::iterator find(const QString& library)
    {
        return std::find_if(FLoaded.begin(), FLoaded.end(),
                            [&](const TLoadedAddIn& e) { return e.library == library; });
    }
    static void letGo(TLoadedAddIn& entry)
    {
        // The order matters: factories, record and service objects go first, because closing the
        // library can unmap the code they need. Objects that callers still hold must be dropped
        // before this too.
        entry.classes.clear();
        kx::forgetRegistration(entry.record);
        for (auto it = entry.extensions.rbegin(); it != entry.extensions.rend(); ++it) RemoveOTAExtension(*it);
        dlclose(entry.handle);
    }

    std::vector<TLoadedAddIn> FLoaded;
};

// The one loader; it goes with this library (the part below lets it go).
TManagedAddInLoader* gLoader = nullptr;

TManagedAddInLoader* loaderObject()
{
    if (!gLoader) {
        gLoader = new TManagedAddInLoader;
        // The global's own reference; without it the loader would be destroyed when the first IPtr
        // to it went. ~TLoaderPart gives it back.
        gLoader->_AddRef();
    }
    return gLoader;
}

bool classKnown(const TGUID& clsid) { return bool(loaderObject()->factoryOf(clsid)); }

HResult queryLoader(const TGUID& iid, void** obj)
{
    if (iid == IManagedAddInLoader::IID) return loaderObject()->QueryInterface(iid, obj);
    *obj = nullptr;
    return E_NOINTERFACE;
}

void releaseAddIns() { loaderObject()->releaseAll(); }

// The loader is a host service while this library is loaded.
struct TLoaderPart {
    TLoaderPart() { kx::addHostServicePart({&queryLoader, &releaseAddIns, nullptr}); }
    ~TLoaderPart()
    {
        // The part goes first, so that the services no longer reach the loader while it is
        // emptied. gLoader is tested directly because loaderObject() would make a new loader only
        // to drop it.
        kx::removeHostServicePart(&queryLoader);
        if (gLoader) {
            gLoader->releaseAll();
            std::exchange(gLoader, nullptr)->_Release();
        }
    }
} gLoaderPart;

} // namespace

IPtr<IManagedAddInLoader> ManagedAddInLoader() { return IPtr<IManagedAddInLoader>(loaderObject()); }

QString ManagedAddInLibrary(const QString& AssemblyPath)
{
    // Backslashes are turned first so that one split serves both forms: "C:\x\..\A.dll" becomes
    // "A.dll", then "A", then "<bin>/A.so". A name with neither ending keeps its dots: "Kx.Test"
    // gives "Kx.Test.so".
    QString name = QString(AssemblyPath).replace(QLatin1Char('\\'), QLatin1Char('/')).section(QLatin1Char('/'), -1);
    if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive)) name.chop(4);
    else if (name.endsWith(QLatin1String(".so"))) name.chop(3);
    return fnBinDir() + QLatin1Char('/') + name + QStringLiteral(".so");
}

void RegisterIDEAddIn(const QString& AssemblyName) { ManagedAddInLoader()->LoadAssembly(AssemblyName); }

namespace {
IPtr<IInterface> makeObject(const TComClassFactory& factory, const TGUID& clsid, const QString& where)
{
    // An empty factory means the id was not found; a factory that returns null is reported
    // separately below. The where text only completes the message.
    if (!factory) throw EComClassError(QStringLiteral("Class not registered: %1%2").arg(clsid.toString(), where));
    IPtr<IInterface> object = factory();
    if (!object) throw EComClassError(QStringLiteral("The class %1 made no object").arg(clsid.toString()));
    return object;
}
} // namespace

IPtr<IInterface> CreateComObjectFromAssembly(const QString& AssemblyPath, const TGUID& Clsid)
{
    ManagedAddInLoader()->LoadAssembly(AssemblyPath);
    const QString library = ManagedAddInLibrary(AssemblyPath);
    // The search is limited to the named library, so an id that only another library registered is
    // an error here. The library stays loaded even then.
    return makeObject(loaderObject()->factoryOf(Clsid, library), Clsid, QStringLiteral(" (in %1)").arg(library));
}

IPtr<IInterface> CreateComObject(const TGUID& Clsid)
{
    return makeObject(loaderObject()->factoryOf(Clsid), Clsid, QString());
}

bool IsComClassRegistered(const TGUID& Clsid) { return classKnown(Clsid); }

// ---- forms -------------------------------------------------------------------------------------

TDotNetWinControl::TDotNetWinControl(QWidget* Parent) : QWidget(Parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Must run before the QWidget destructor, which deletes child widgets and would take the engine's
// window with it.
TDotNetWinControl::~TDotNetWinControl() { releaseWindow(); }

void TDotNetWinControl::releaseWindow()
{
    // A window the engine has meanwhile put under another parent is only forgotten, neither hidden
    // nor unparented. One it has deleted reads as null here.
    if (FWindow && FWindow->parentWidget() == this) {
        FWindow->hide();
        FWindow->setParent(nullptr);
    }
    FWindow = nullptr;
}

void TDotNetWinControl::SetNetHandle(QWidget* Window)
{
    if (Window == FWindow) return;
    releaseWindow();
    FWindow = Window;
    if (!Window) return;
    Window->setParent(this);
    layout()->addWidget(Window);
    // Changing the parent hides a widget, so it has to be shown again.
    Window->show();
}

// The host is a child widget, so Qt deletes it with the form, and its destructor hands the
// engine's window back.
TDotNetForm::TDotNetForm(QWidget* Parent) : QWidget(Parent), FHost(new TDotNetWinControl(this)) {}

TDotNetForm::~TDotNetForm() = default;
