// The wizard that collects what adding a built Android service to an
// application needs: the way to find its files (automatically below the
// service's base folder, or picked one by one), the base folder, the files,
// and a page confirming them.
#pragma once

#include "ornithandroidsvc/Export.h"

#include "hostdesign/ProjectIntf.h"
#include "hostdesign/SimpleWizard.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <QHash>

#include <functional>

namespace AndroidServicesWizards {

// The automatic search: fills the wizard's files and answers whether all
// were found.
using TFindFilesEvent = std::function<void(IWizard* Wizard, bool& Found)>;

// The answers of the add wizard, reached by interface. A search handler is given only an IWizard
// and hands its results back through these setters. The host project and the four file names
// correspond to what AndroidServicesManager::AddService takes as HostApp and TServiceFiles. The
// setters store what they are given without checking that a file exists.
struct IAndroidServicesIDEWizardNewService : IInterface {
    KX_INTERFACE(IAndroidServicesIDEWizardNewService, IInterface, "{5D60B6AA-5D0E-4835-8758-25389785D76A}");
    virtual bool GetAutoSearchFiles() = 0;
    virtual void SetAutoSearchFiles(bool Value) = 0;
    virtual QString GetSOFile() = 0;
    virtual void SetSOFile(const QString& Value) = 0;
    virtual QString GetJarFile() = 0;
    virtual void SetJarFile(const QString& Value) = 0;
    virtual QString GetPasFile() = 0;
    virtual void SetPasFile(const QString& Value) = 0;
    virtual QString GetBasePath() = 0;
    virtual void SetBasePath(const QString& Value) = 0;
    // The returned function may be empty, and calling an empty std::function throws, so test it
    // first. The result comes back through the Found reference, the files through the wizard.
    virtual TFindFilesEvent GetOnFindFiles() = 0;
    virtual void SetOnFindFiles(const TFindFilesEvent& Value) = 0;
    virtual IPtr<IOTAProject> GetHostApp() = 0;
    virtual void SetHostApp(const IPtr<IOTAProject>& Value) = 0;
    virtual QString GetServiceFileName() = 0;
    virtual void SetServiceFileName(const QString& Value) = 0;
};

class TAndroidServicesIDEWizardNewService;

// The page the wizard starts on and the one GetPreviousPage returns to, so its Show can run more
// than once in a session, with GoingBack telling the cases apart.
class ORNITHANDROIDSVC_EXPORT TAndroidServicesIDEWizardNewServiceMainPage : public TWizardFrame {
public:
    TAndroidServicesIDEWizardNewServiceMainPage(IWizard* Wizard, QWidget* Parent);
    QString GetTitle() override { return QStringLiteral("Please, choose the way you prefer to add the service."); }
    QString GetDescription() override;
    void Show(bool GoingBack) override;
    QGroupBox* RadioGroup = nullptr;
    QRadioButton* RBAuto = nullptr;
    QRadioButton* RBManually = nullptr;

private:
    void storeChoice();
};

// Asks for the folder that the automatic search starts from; the answer belongs in the wizard's
// BasePath, not in the page, so that other pages and the search handler can read it.
class ORNITHANDROIDSVC_EXPORT TAndroidServicesIDEWizardNewServiceBasePage : public TWizardFrame {
public:
    TAndroidServicesIDEWizardNewServiceBasePage(IWizard* Wizard, QWidget* Parent);
    QString GetTitle() override { return QStringLiteral("Select an Android service"); }
    QString GetDescription() override;
    void Show(bool GoingBack) override;
    void edBasePathChange();
    void sbBasePathClick();
    QLabel* Label = nullptr;
    QLineEdit* edBasePath = nullptr;
    QPushButton* sbBasePath = nullptr;
};

// Lets the user name each file by hand. The page keeps no paths of its own besides the text of its
// edits.
class ORNITHANDROIDSVC_EXPORT TAndroidServicesIDEWizardNewServiceSelectFiles : public TWizardFrame {
public:
    TAndroidServicesIDEWizardNewServiceSelectFiles(IWizard* Wizard, QWidget* Parent);
    QString GetTitle() override { return QStringLiteral("One or more files are missing or incorrect"); }
    QString GetDescription() override
    {
        return QStringLiteral("Make sure you specify the correct path and file name for required files");
    }
    void Show(bool GoingBack) override;
    // Finish when the .so, .jar and data-module files exist; the changed
    // edit's warning shows unless it names an existing file.
    void Validate(QLineEdit* Sender);
    // These declarations form four parallel rows: library, archive, data-module unit and project,
    // each with an edit, a browse button and a warning label. A row added or removed has to change
    // in all three places.
    QLineEdit *edSOFilePath = nullptr, *edJarFilePath = nullptr, *edDataModulePath = nullptr,
              *edProjectFilePath = nullptr;
    QPushButton *sbSOFile = nullptr, *sbJarFile = nullptr, *sbDataModuleFile = nullptr, *sbProjectFile = nullptr;
    QLabel *warnSOFile = nullptr, *warnJarFile = nullptr, *warnDatamoduleFile = nullptr, *warnProjectFile = nullptr;
    QLabel* Image1 = nullptr;

private:
    // The target edit, filter and extension are parameters so that one helper can serve all the
    // browse buttons.
    void browse(QLineEdit* Edit, const QString& Filter, const QString& Extension);
};

// Shows the collected answers as text before the wizard finishes; changes are made by going back,
// which leads to the main page.
class ORNITHANDROIDSVC_EXPORT TAndroidServicesIDEWizardNewServiceInfoPage : public TWizardFrame {
public:
    TAndroidServicesIDEWizardNewServiceInfoPage(IWizard* Wizard, QWidget* Parent);
    QString GetTitle() override { return QStringLiteral("Confirm changes"); }
    QString GetDescription() override;
    void Show(bool GoingBack) override;
    QPlainTextEdit* MemoLog = nullptr;
};

// Owns the answers while the pages only display and edit them, so a value set on one page or by
// the search handler is there for the next page to read. Nothing in the inline members touches the
// host project; they only hold what a caller later applies.
class ORNITHANDROIDSVC_EXPORT TAndroidServicesIDEWizardNewService : public TWizard,
                                                                    public IAndroidServicesIDEWizardNewService,
                                                                    public IWizardPreviousPage {
public:
    KX_INTERFACES(IWizard, IAndroidServicesIDEWizardNewService)
    TAndroidServicesIDEWizardNewService();
    // Returns the pointer as it is, so MainPage must be set before the wizard is shown; the same
    // holds for the other pages once GetNextPage leads to them.
    TWizardFrame* GetFirstPage() override { return MainPage; }
    TWizardFrame* GetNextPage(TWizardFrame* Page) override;
    // Back from any page goes to the main page.
    TWizardFrame* GetPreviousPage(TWizardFrame* Page) override { return Page != MainPage ? MainPage : nullptr; }
    QString GetTitle() override { return QStringLiteral("Add new Android service"); }

    // The flag, the search event and the host project are stored directly, while the string
    // setters go through setText.
    bool GetAutoSearchFiles() override { return FAutoSearchFiles; }
    void SetAutoSearchFiles(bool Value) override { FAutoSearchFiles = Value; }
    QString GetSOFile() override { return FSOFile; }
    void SetSOFile(const QString& Value) override { setText(FSOFile, Value); }
    QString GetJarFile() override { return FJarFile; }
    void SetJarFile(const QString& Value) override { setText(FJarFile, Value); }
    QString GetPasFile() override { return FPasFile; }
    void SetPasFile(const QString& Value) override { setText(FPasFile, Value); }
    QString GetBasePath() override { return FBasePath; }
    void SetBasePath(const QString& Value) override { setText(FBasePath, Value); }
    TFindFilesEvent GetOnFindFiles() override { return FOnFindFiles; }
    // Passing an empty function removes the handler.
    void SetOnFindFiles(const TFindFilesEvent& Value) override { FOnFindFiles = Value; }
    IPtr<IOTAProject> GetHostApp() override { return FHostApp; }
    void SetHostApp(const IPtr<IOTAProject>& Value) override { FHostApp = Value; }
    QString GetServiceFileName() override { return FServiceFileName; }
    void SetServiceFileName(const QString& Value) override { setText(FServiceFileName, Value); }

    TAndroidServicesIDEWizardNewServiceMainPage* MainPage = nullptr;
    TAndroidServicesIDEWizardNewServiceBasePage* BasePage = nullptr;
    TAndroidServicesIDEWizardNewServiceSelectFiles* SelectFilesPage = nullptr;
    TAndroidServicesIDEWizardNewServiceInfoPage* InfoPage = nullptr;

private:
    // Skips the assignment when the text is equal. The field ends up the same either way, and
    // nobody is told of a change, so a page showing the value has to read it again.
    static void setText(QString& Field, const QString& Value)
    {
        if (Field != Value) Field = Value;
    }
    // The automatic way is the default until a page or a caller changes it.
    bool FAutoSearchFiles = true;
    // An empty string means that the file or folder is not known yet.
    QString FSOFile, FJarFile, FPasFile, FBasePath, FServiceFileName;
    TFindFilesEvent FOnFindFiles;
    // Null until SetHostApp is called, so a caller sets it before any page needs the project.
    IPtr<IOTAProject> FHostApp;
};

// The wizard that lists an application's services, lets the user choose
// the ones to take out and shows the files and deployment entries that go
// with them.
struct IAndroidServicesIDEWizardRemoveServices : IInterface {
    KX_INTERFACE(IAndroidServicesIDEWizardRemoveServices, IInterface, "{5D60B6AA-5D0E-4835-8758-25389785D76A}");
    // The remove wizard keeps two separate lists, services and the entries that go with them.
    // Together with the host project they are the three arguments of
    // AndroidServicesManager::RemoveServices.
    virtual void SetHostApp(const IPtr<IOTAProject>& Value) = 0;
    virtual IPtr<IOTAProject> GetHostApp() = 0;
    virtual QList<IPtr<IOTAProject>> GetServiceList() = 0;
    // Add only what is not listed yet.
    virtual void AddServiceToList(const IPtr<IOTAProject>& Service) = 0;
    // Affects the service list alone; the entries belonging to the service have to be taken out
    // with RemoveFromDeleteList.
    virtual void RemoveServiceFromList(const IPtr<IOTAProject>& Service) = 0;
    // Deployment keys (".so") and project files.
    virtual QStringList GetDeleteFileList() = 0;
    virtual void AddToDeleteList(const QString& Entry) = 0;
    virtual void RemoveFromDeleteList(const QString& Entry) = 0;
    // Only a flag: setting it neither fills nor clears the service list, so whoever sets it must
    // keep the two in step.
    virtual void SetAllServicesSelected(bool Value) = 0;
    virtual bool GetAllServicesSelected() = 0;
};

class ORNITHANDROIDSVC_EXPORT TAndroidServicesIDEWizardRemoveServicesMainPage : public TWizardFrame {
public:
    TAndroidServicesIDEWizardRemoveServicesMainPage(IWizard* Wizard, QWidget* Parent);
    QString GetTitle() override { return QStringLiteral("Remove android services"); }
    QString GetDescription() override
    {
        return QStringLiteral("Select the services you want to remove from the host application");
    }
    void Show(bool GoingBack) override;
    // Takes the checked items as the wizard's services.
    void LVServicesClick();
    QGroupBox* GroupBox = nullptr;
    QTreeWidget* LVServices = nullptr;

private:
    // Lower-case keys make the lookup ignore case, provided the name is lowered before each
    // lookup: "Calibrate" is found under "calibrate". A key holds one project, so inserting the
    // same name again replaces the earlier one.
    QHash<QString, IPtr<IOTAProject>> FServices; // by module name, lower case
};

// Shows what would go, arranged in the groups that GroupItems numbers; callers depend on that
// order of the groups.
class ORNITHANDROIDSVC_EXPORT TAndroidServicesIDEWizardRemoveServicesSelectionPage : public TWizardFrame {
public:
    TAndroidServicesIDEWizardRemoveServicesSelectionPage(IWizard* Wizard, QWidget* Parent);
    QString GetTitle() override { return QStringLiteral("Confirm changes"); }
    QString GetDescription() override
    {
        return QStringLiteral("The following changes are going to be done in the host application.");
    }
    void Show(bool GoingBack) override;
    // The captions of a group's items (0 libraries, 1 archives, 2 shared data modules).
    QStringList GroupItems(int Group) const;
    QGroupBox* GroupBox = nullptr;
    QTreeWidget* LVFiles = nullptr;
};

// Collects the choice in two steps, first the services and then the confirmation of their files.
// As with the add wizard, the inline members only record; taking the services out is left to the
// caller.
class ORNITHANDROIDSVC_EXPORT TAndroidServicesIDEWizardRemoveServices : public TWizard,
                                                                        public IAndroidServicesIDEWizardRemoveServices {
public:
    KX_INTERFACES(IWizard, IAndroidServicesIDEWizardRemoveServices)
    TAndroidServicesIDEWizardRemoveServices();
    TWizardFrame* GetFirstPage() override { return MainPage; }
    // The selection page is the last: for it, as for any page other than MainPage, the answer is
    // null.
    TWizardFrame* GetNextPage(TWizardFrame* Page) override { return Page == MainPage ? SelectionPage : nullptr; }
    QString GetTitle() override { return QStringLiteral("Remove Android services"); }

    void SetHostApp(const IPtr<IOTAProject>& Value) override { FHostApp = Value; }
    IPtr<IOTAProject> GetHostApp() override { return FHostApp; }
    // Returns a copy, so a caller can loop over it and call RemoveServiceFromList on the way
    // without disturbing the loop.
    QList<IPtr<IOTAProject>> GetServiceList() override { return FServiceList; }
    void AddServiceToList(const IPtr<IOTAProject>& Service) override;
    void RemoveServiceFromList(const IPtr<IOTAProject>& Service) override { FServiceList.removeAll(Service); }
    QStringList GetDeleteFileList() override { return FDeleteList; }
    void AddToDeleteList(const QString& Entry) override;
    // Compares the whole text with case, so an entry must be spelled as it was added; one that is
    // not listed is ignored.
    void RemoveFromDeleteList(const QString& Entry) override { FDeleteList.removeAll(Entry); }
    void SetAllServicesSelected(bool Value) override { FAllServicesSelected = Value; }
    bool GetAllServicesSelected() override { return FAllServicesSelected; }

    TAndroidServicesIDEWizardRemoveServicesMainPage* MainPage = nullptr;
    TAndroidServicesIDEWizardRemoveServicesSelectionPage* SelectionPage = nullptr;

private:
    IPtr<IOTAProject> FHostApp;
    QList<IPtr<IOTAProject>> FServiceList;
    QStringList FDeleteList;
    bool FAllServicesSelected = false;
};

} // namespace AndroidServicesWizards
