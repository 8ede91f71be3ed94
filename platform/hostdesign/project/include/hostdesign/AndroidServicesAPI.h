// The Android services of application projects: the main project group
// keeps, per application project, the list of service projects (library
// projects that run an Android service) the application carries.  Ask the
// group for IOTAAndroidServiceRegistry.  A list handed out is a copy; a
// changed list counts once it is stored back.  The lists hold the projects
// themselves, so that a renamed service stays in them.
#pragma once

#include "hostdesign/ProjectAPI.h"

struct IWizard;

struct IOTAAndroidServiceList : IInterface {
    KX_INTERFACE(IOTAAndroidServiceList, IInterface, "{3E7B0C52-9D41-4A68-B2F5-16C8D0E4A973}");
    // A project that is listed already is not added again.
    virtual void Add(const IPtr<IOTAProject>& Service) = 0;
    virtual int Count() = 0;
    // Null for an index out of range.
    virtual IPtr<IOTAProject> Item(int Index) = 0;
    virtual void Remove(const IPtr<IOTAProject>& Service) = 0;
};

struct IOTAAndroidServiceRegistry : IInterface {
    KX_INTERFACE(IOTAAndroidServiceRegistry, IInterface, "{9B6203FF-7019-49D5-B3DF-6FBDFC61BACE}");
    // The application's services (an empty list for none or a null project).
    virtual IPtr<IOTAAndroidServiceList> GetServices(const IPtr<IOTAProject>& Application) = 0;
    // Stores the list for the application; an empty or null list forgets it.
    virtual void SetServices(const IPtr<IOTAProject>& Application, const IPtr<IOTAAndroidServiceList>& Services) = 0;
};

// What kind of application a project builds on a platform, asked of the
// platform services object (Supports on IOTAPlatformServices).  On
// "Android" a library project builds an Android service and reports
// "AndroidService"; otherwise the project's output kind ("Application",
// "Library", "Package", ...).  Empty for a null project or one without
// project options.
struct IOTAPlatformApplicationTypes : IInterface {
    KX_INTERFACE(IOTAPlatformApplicationTypes, IInterface, "{A4C7E2D9-3B56-4F18-9E0A-7D2B61C5F843}");
    virtual QString GetProjectApplicationType(const QString& Platform, const IPtr<IInterface>& Project) = 0;
};

// The host's service for putting built Android services into application
// projects and taking them out again (a package adds it with
// AddOTAExtension; ask the IDE services object for it).
struct IOTAAndroidServicesManager : IInterface {
    KX_INTERFACE(IOTAAndroidServicesManager, IInterface, "{4C4F6CEE-CA06-46D6-9114-B22FA4F7E771}");
    // Runs the add-service wizard for the application (BasePath, when given,
    // starts the automatic search there) and adds the service; true when
    // the wizard was confirmed.
    virtual bool ExecuteAddServiceWizard(const IPtr<IOTAProject>& Project, const QString& BasePath) = 0;
    // Runs the remove-services wizard for the application and takes the
    // chosen services out; true when the wizard was confirmed.
    virtual bool ExecuteRemoveServicesWizard(const IPtr<IOTAProject>& Project) = 0;
    // The add-service wizard's automatic search (its files are set).
    virtual void FindRequiredFiles(IWizard* Wizard, bool& Found) = 0;
    // Appends the full names of the files with that extension (ignoring
    // case) in Folder and its subfolders; true when Names is not empty.
    virtual bool GetFileNamesFromDir(const QString& Folder, const QString& Extension, QStringList& Names) = 0;
};

// A new empty list.
HOSTDESIGN_EXPORT IPtr<IOTAAndroidServiceList> NewAndroidServiceList();
