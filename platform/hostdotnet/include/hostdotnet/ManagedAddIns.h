// The host's managed add-ins: outside engines (the graph drawing control,
// the refactoring engine, ...) that come as assemblies and add their
// interfaces to the IDE services object when loaded.
//
// The loading rule: an assembly "Name.dll" is the shared library "Name.so"
// in the host's bin folder (fnBinDir(); only the file name of the path
// given counts).  The library is loaded by its absolute path and its one
// entry point, KxManagedAddInStart, is called with a site through which it
// adds the engine's objects to the IDE services object:
//
//     extern "C" KX_DECL_EXPORT void KxManagedAddInStart(IManagedAddInSite* Site)
//     {
//         Site->AddService(IPtr<IInterface>(new TMyEngine), QStringLiteral("TMyEngine"));
//     }
//
// What the entry point adds is credited to the host (not to the package
// that asked for the load) and recorded: the library as an "add-in"
// registration, its objects as services.  Both go when the library is let
// go (ReleaseAssembly, or the IDE services' reset at shutdown, after the
// packages are finalized), and then the library is closed.  A missing
// library, one without the entry point and one whose entry point raises
// give an EManagedAddInError naming the file; nothing of a failed load
// stays added.  An assembly already loaded is not loaded again.
//
// The loader is the IDE services object's interface
// {B7D01D1D-5414-48E8-A691-090A0B191D6D} while this library is loaded:
//
//     if (auto loader = Supports<IManagedAddInLoader>(KestrixIDEServices()))
//         loader->LoadAssembly(fnBinDir() + "/Vantrel.Studio.Visualization.dll");
#pragma once

#include "hostdotnet/Export.h"

#include "rtl/Exceptions.h"
#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <QPointer>

#include <functional>

// Makes a new object of a COM class the add-in offers.
using TComClassFactory = std::function<IPtr<IInterface>()>;

// What the add-in's entry point is given.
class IManagedAddInSite {
public:
    // Adds the object to the IDE services object (recorded as a service of
    // that name).
    virtual void AddService(const IPtr<IInterface>& Service, const QString& Name) = 0;
    // Registers a COM class of the add-in: CreateComObject and
    // CreateComObjectFromAssembly make its objects while the library is
    // loaded.  A class id registered already raises EManagedAddInError.
    virtual void AddComClass(const TGUID& Clsid, const TComClassFactory& Factory) = 0;

protected:
    ~IManagedAddInSite() = default;
};

// The entry point every add-in library exports.
using TManagedAddInStart = void (*)(IManagedAddInSite* Site);
inline constexpr const char* sManagedAddInEntry = "KxManagedAddInStart";

class HOSTDOTNET_EXPORT EManagedAddInError : public Exception {
public:
    using Exception::Exception;
    ~EManagedAddInError() override;
    QString ClassName() const override { return QStringLiteral("EManagedAddInError"); }
};

struct IManagedAddInLoader : IInterface {
    KX_INTERFACE(IManagedAddInLoader, IInterface, "{B7D01D1D-5414-48E8-A691-090A0B191D6D}");
    // Loads the assembly by the rule above; raises EManagedAddInError.
    virtual void LoadAssembly(const QString& AssemblyPath) = 0;
    // Lets the assembly go: its objects leave the IDE services, the
    // library is closed.  Nothing for one that is not loaded.
    virtual void ReleaseAssembly(const QString& AssemblyPath) = 0;
    // The libraries loaded now (absolute paths), oldest first.
    virtual QStringList LoadedLibraries() = 0;
};

// The loader (what the IDE services object answers).
HOSTDOTNET_EXPORT IPtr<IManagedAddInLoader> ManagedAddInLoader();
// The library an assembly maps to: "<fnBinDir()>/Name.so".
HOSTDOTNET_EXPORT QString ManagedAddInLibrary(const QString& AssemblyPath);
// Registers an IDE add-in: loads its library by the same rule.
HOSTDOTNET_EXPORT void RegisterIDEAddIn(const QString& AssemblyName);

// The COM objects of managed assemblies.  CreateComObjectFromAssembly loads
// the assembly (as LoadAssembly: a missing library is an EManagedAddInError
// naming it) and makes an object of the class its library registered under
// that id; CreateComObject makes an object of a class any loaded library
// registered.  A class nobody registered raises EComClassError.
class HOSTDOTNET_EXPORT EComClassError : public Exception {
public:
    using Exception::Exception;
    ~EComClassError() override;
    QString ClassName() const override { return QStringLiteral("EComClassError"); }
};
HOSTDOTNET_EXPORT IPtr<IInterface> CreateComObjectFromAssembly(const QString& AssemblyPath, const TGUID& Clsid);
HOSTDOTNET_EXPORT IPtr<IInterface> CreateComObject(const TGUID& Clsid);
// Whether a loaded library registered the class.
HOSTDOTNET_EXPORT bool IsComClassRegistered(const TGUID& Clsid);

// A dockable form that hosts an engine's window: the engine's QWidget is
// put into the form's managed-control host (NetHost), which fills the
// place the form gives it.  The engine keeps its widget: the form hands it
// back (unparented, hidden) when it goes or hosts another.
class HOSTDOTNET_EXPORT TDotNetWinControl : public QWidget {
public:
    explicit TDotNetWinControl(QWidget* Parent = nullptr);
    ~TDotNetWinControl() override;
    void SetNetHandle(QWidget* Window);
    QWidget* NetHandle() const { return FWindow; }

private:
    void releaseWindow();
    QPointer<QWidget> FWindow;
};

class HOSTDOTNET_EXPORT TDotNetForm : public QWidget {
public:
    explicit TDotNetForm(QWidget* Parent = nullptr);
    ~TDotNetForm() override;
    // The managed-control host; the form's layout decides where it sits.
    TDotNetWinControl* NetHost() const { return FHost; }
    void SetNetHandle(QWidget* Window) { FHost->SetNetHandle(Window); }
    // The desktop section the form is saved under.
    QString DesktopSection;

private:
    TDotNetWinControl* FHost;
};
