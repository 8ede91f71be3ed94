// The "Packages" page of the translation tools' options and the design
// packages behind it: outside the IDE the stand-alone workspace loads the
// design packages the user chose, so that the viewer reads forms with the
// control classes they register and only those classes take part in the
// localizable-property test.  The list is stored under the tools' base key
// + "\Form" ("PackageCount", "Package0"...) and loaded again at the next
// start, in the same order.  Inside the IDE the host has its own design
// packages: nothing is loaded or stored and the page shows no tab.
#pragma once

#include "formfiletranslator/Export.h"

#include "hostcore/PackageLoader.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>
#include <typeinfo>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TOpenDialog;
class TPersistentClassInfo;

// A loaded design package: its description and its handle.
class TPolyxPkgData {
public:
    TPolyxPkgData(const QString& desc, kx::PackageHandle handle) : Desc(desc), Handle(handle) {}
    QString Desc;
    kx::PackageHandle Handle = 0;
};

// Messages (the "%s" parts are arguments %1, %2).
extern const QString sCantInstallPackage;     // "Can't install package: %1"
extern const QString sPackageRaisedException; // "Package %1 raised exception: %2"
extern const QString sNotAPackage;            // "%1 is not a package: %2"

// The loaded design packages, in load order: their file names as given
// (a ".kpl" name stands for the ".so" beside it) and their data.
FORMFILETRANSLATOR_EXPORT QStringList PolyxLoadedPackages();
FORMFILETRANSLATOR_EXPORT const TPolyxPkgData* PolyxLoadedPackageData(const QString& fileName);
// Loads the files in order.  A design package of the tools themselves, a
// file already loaded, a file that is not a package, one that fails to load
// and one whose registration raises are each reported (the already loaded
// one silently) and left out; the others still load.  Each loaded package
// gets an item in `list` when one is given (its description; the file name
// in the item's data).
FORMFILETRANSLATOR_EXPORT void PolyxLoadPackages(const QStringList& files, QTreeWidget* list = nullptr);
// Unloads one loaded package (errors ignored); the classes it registered
// leave RegisteredComponents and the class library first.  False when it
// is not loaded.
FORMFILETRANSLATOR_EXPORT bool PolyxUnloadDesignPackage(const QString& fileName);
// Unloads every loaded package, the last first, without storing the list.
FORMFILETRANSLATOR_EXPORT void PolyxUnloadDesignPackages();
// Writes the list (root macro collapsed) and unloads every package; the
// stored list, root macros expanded, in order.
void PolyxStorePackages();
FORMFILETRANSLATOR_EXPORT QStringList PolyxStoredPackages();
// The file of the package whose registration runs; empty otherwise.
QString PolyxRunningPackage();
// The register-components hook of the stand-alone workspace: registers the
// class with the class library and, while a package's registration runs,
// adds it to RegisteredComponents (file name, class as the object).
// Failures of either step are ignored.
FORMFILETRANSLATOR_EXPORT void PolyxRegisterComponent(const TPersistentClassInfo* cls, const std::type_info& type);

class FORMFILETRANSLATOR_EXPORT TfrmPolyxFormOptionPage : public QDialog {
public:
    explicit TfrmPolyxFormOptionPage(QWidget* owner = nullptr);
    ~TfrmPolyxFormOptionPage() override;

    QTabWidget* PageControl;
    QWidget* tsPackages;
    QTreeWidget* lvPackages;
    QLineEdit* edPackage;
    QPushButton* btnAdd;
    QPushButton* btnRemove;
    std::unique_ptr<TOpenDialog> OpenDialog;

    // The commands behind the buttons and the list.
    void AddClick();
    void RemoveClick();
    void ListChange();
    // The tab is entered: the list gets the focus and its first item when
    // none is selected.
    void TabEnter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

inline constexpr int hcPolyxOptionsPackages = 7314;

namespace PolyxFormOptionPage {
// Registers the page; outside the IDE also loads the stored packages.
FORMFILETRANSLATOR_EXPORT void initialization();
// Outside the IDE stores the list and unloads the packages; unregisters
// the page.
FORMFILETRANSLATOR_EXPORT void finalization();
} // namespace PolyxFormOptionPage
