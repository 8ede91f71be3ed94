// The host's tools interfaces: the IDE services object and the services it
// answers.
//
// `KestrixIDEServices()` is the IDE services object.  Querying it for an
// interface id answers the host's own services first (IOTAServices,
// IOTAMessageServices, INTAServices, IOTAPlatformServices, ...), then the
// extensions that packages added with AddOTAExtension, newest first, so a
// package finds another package's service by its id:
//
//     if (auto sdk = Supports<IOTAPlatformSDKServices>(KestrixIDEServices())) ...
//
// Interface ids: IOTANotifier, IOTAIDENotifier, IOTAServices, INTAServices
// and IOTAPlatformServices (PlatformAPI.h) carry the ids the packages use;
// IKestrixIDEServices, IOTAWizard, IOTAEnvironmentOptions,
// IOTAMessageServices, IOTAMessageNotifier, IOTAPlatform, IOTAIDENotifier50,
// the repository wizards, IOTAProjectWizard and IOTAFormWizard carry ids of
// our own choosing.  The interfaces themselves are declared in
// hostdesign/ToolsIntf.h (hostdesignapi); this header adds the services
// object and its registry.
#pragma once

#include "hostcore/Registrations.h"
#include "hostdesign/NotifierList.h"
#include "hostdesign/ToolsIntf.h"
#include "loom/Actions.h"
#include "loom/Menus.h"
#include "rtl/Exceptions.h"
#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

// The IDE services object; null only while a test has taken it away
// (kx::setIDEServicesAvailable).
HOSTDESIGN_EXPORT IPtr<IKestrixIDEServices> KestrixIDEServices();

// Adds a service object to the IDE services object and answers its index,
// which stays valid until it is removed whatever else is removed.  The
// registration is recorded as a "service" named after the object's class
// (or `name` when given).  kx::addExtension (hostdesign/RegistrationHandles.h)
// answers a handle that removes it again.
HOSTDESIGN_EXPORT int AddOTAExtension(const IPtr<IInterface>& extension, const QString& name = QString());
// Removes the extension of that index; an unknown index does nothing.
HOSTDESIGN_EXPORT void RemoveOTAExtension(int index);

namespace kx {

// The class name of an object, for registration records.
template <class T>
QString dynamicClassName(T* object)
{
    if (!object) return {};
    const char* raw = typeid(*object).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && demangled ? demangled : raw);
    std::free(demangled);
    return name;
}

// Tests: hides one of the host's own services (the object then answers it
// only when an extension does), or takes the IDE services object away.
HOSTDESIGN_EXPORT void setHostServiceHidden(const TGUID& iid, bool hidden);
HOSTDESIGN_EXPORT void setIDEServicesAvailable(bool available);
// How many extensions are still added.
HOSTDESIGN_EXPORT int extensionCount();
// Drops every extension and notifier (with their registration records) and
// the known frameworks, and
// undoes the test switches: for tests, and for the host at shutdown, after
// the packages' Finalize and before their code is unloaded
// (kx::PackageLoader::finalizeAll, then this, then unloadAll), so that what
// was added outside any package's scope is released while its code is
// still there.
HOSTDESIGN_EXPORT void resetIDEServices();

// The IDE notifiers, for the host's calls of FileNotification and the
// compile notifications.
HOSTDESIGN_EXPORT TNotifierList<IOTAIDENotifier>& IDENotifiers();

// The host's file notifications: every IDE notifier is told, in the order
// added; the answer is true when one of them set `cancel` (each is told
// all the same).  kx::openProject and kx::closeProject send them for
// project files.
HOSTDESIGN_EXPORT bool fileNotification(TOTAFileNotification notifyCode, const QString& fileName);
// The compile notifications the host's compiler sends around a compile:
// notifiers that answer IOTAIDENotifier50 get the forms with the
// code-completion flag, the others the older forms (not for a
// code-completion compile).  beforeCompile answers true when a notifier
// cancelled the compile.
HOSTDESIGN_EXPORT bool beforeCompile(const IPtr<IInterface>& project, bool isCodeInsight);
HOSTDESIGN_EXPORT void afterCompile(bool succeeded, bool isCodeInsight);

// The host's environment options as a plain store (what
// IOTAEnvironmentOptions reads and writes).
HOSTDESIGN_EXPORT void setEnvironmentOption(const QString& name, const QVariant& value);
// What IOTAServices::GetActiveDesignerType answers ("ofm" until set; the
// host sets it as forms of another designer become active; tests).
HOSTDESIGN_EXPORT void setActiveDesignerType(const QString& type);

} // namespace kx
