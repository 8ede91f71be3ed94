// The design packages of the stand-alone workspace (loading, unloading,
// storing their list) and the "Packages" page that shows them.
#include "formfiletranslator/PolyxFormOptionPage.h"

#include "formfiletranslator/PolyxOFMCommon.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxExtOptionPage.h"
#include "translationkernel/PolyxStrs.h"

#include "hostcore/PackageInfo.h"
#include "hostcore/Settings.h"
#include "loom/Classes.h"
#include "loom/Controls.h"
#include "loom/Dialogs.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>
#include <vector>

// Loads design packages, keeps the list of those loaded, and shows them on an options page where
// they can be added and removed. While a package loads, gRunning holds its file name, and
// PolyxRegisterComponent files the classes that arrive under that name in RegisteredComponents, so
// that they can be found again when the package goes. Outside the IDE, initialization installs the
// registration hook and loads the stored packages, and finalization stores the list before
// unloading. Inside the IDE neither the hook nor the stored list is used, and the page drops its
// tab.
const QString sCantInstallPackage = QStringLiteral("Can't install package: %1");
const QString sPackageRaisedException = QStringLiteral("Package %1 raised exception: %2");
const QString sNotAPackage = QStringLiteral("%1 is not a package: %2");

namespace polyxformopt {

// One package that stayed loaded. The vector entry owns the data, so erasing the entry destroys
// the description and the handle with it.
struct LoadedPackage {
    QString fileName;
    std::unique_ptr<TPolyxPkgData> data;
};

// Created by the first call of loaded() and deleted in finalization. A call of loaded() after that
// would create a new, empty list.
std::vector<LoadedPackage>* gLoaded = nullptr;
// The file being loaded, empty at other times. Classes registered while it is empty reach the
// class library but are not filed under a package.
QString gRunning;
// Set by initialization and cleared by finalization, so that a finalization without a start, or a
// second one, stops after releasing the page.
bool gStarted = false;
// Whether the unit started outside the IDE (packages are loaded and stored).
bool gOutside = false;
// Whether this unit installed the register-components hook, and the hook it
// replaced (put back at the end).
bool gHooked = false;
TRegisterComponentsHook gPrevHook;
// The page registration's id.
const char kPageId = 0;

const QString kFormSubKey = QStringLiteral("\\Form");
// The stored list is a count and numbered values: two packages give PackageCount 2, Package0 and
// Package1.
const QString kPackageCount = QStringLiteral("PackageCount");
const QString kPackage = QStringLiteral("Package");

std::vector<LoadedPackage>& loaded()
{
    if (!gLoaded) gLoaded = new std::vector<LoadedPackage>;
    return *gLoaded;
}

// The names are compared exactly, case included, so callers must pass the name under which the
// package was loaded. Returns -1 when it is not in the list.
int indexOfLoaded(const QString& fileName)
{
    const auto& list = loaded();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].fileName == fileName) return int(i);
    return -1;
}

bool isToolsPackage(const QString& fileName)
{
    // Just the file name in upper case is tested, and only its beginning: "polyxdsgn70.kpl" in
    // whatever directory matches "POLYXDSGN".
    const QString base = QFileInfo(fileName).fileName().toUpper();
    for (const char* prefix : {"POLYXDSGN", "SOAPDSGN", "WEBPAGEDSGN"})
        if (base.startsWith(QLatin1String(prefix))) return true;
    return false;
}

// Forgets the classes the package registered; with `unregister` (its code
// still loaded) they also leave the class library, so that no class of
// unloaded code stays findable.
void dropRegisteredComponents(const QString& fileName, bool unregister)
{
    if (!RegisteredComponents) return;
    // Runs from the end because Delete moves the later entries down; counting upwards would skip
    // the entry after each deleted one.
    for (int i = RegisteredComponents->Count() - 1; i >= 0; --i) {
        if (RegisteredComponents->Strings(i) != fileName) continue;
        if (unregister) {
            // A class that fails to unregister must not keep the others from being dropped; its
            // entry is deleted all the same.
            try {
                UnRegisterClass(static_cast<TPersistentClass>(RegisteredComponents->Objects(i)));
            } catch (const std::exception&) {
            }
        }
        RegisteredComponents->Delete(i);
    }
}

// A loader's error names the file first ("<file>: <cause>"); the message
// names it already.
QString causeOf(const QString& error)
{
    // The blank after the colon matters: in "C:\a.kpl: bad format" the drive's colon is passed
    // over and "bad format" is returned. A text without ": " comes back whole.
    const int colon = error.indexOf(QStringLiteral(": "));
    return colon >= 0 ? error.mid(colon + 2) : error;
}

void unloadQuietly(kx::PackageHandle handle)
{
    // Both the message and an exception are dropped, so a failing unload does not interrupt the
    // caller's clean-up.
    try {
        QString ignored;
        kx::UnloadPackage(handle, &ignored);
    } catch (const std::exception&) {
    }
}

// The caption of a package's list item: its description, followed by its
// file name when another item has the same description.
void addItem(QTreeWidget* list, const QString& fileName, const QString& desc)
{
    auto* item = new QTreeWidgetItem(list, QStringList{desc});
    // The file name kept here is the item's identity for ListChange and RemoveClick; the visible
    // text is a description and need not be unique.
    item->setData(0, Qt::UserRole, fileName);
    item->setToolTip(0, fileName);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* other = list->topLevelItem(i);
        if (other == item || other->text(0).compare(desc, Qt::CaseInsensitive) != 0) continue;
        other->setText(0, desc + QStringLiteral(" (") + QFileInfo(other->data(0, Qt::UserRole).toString()).fileName()
                              + QLatin1Char(')'));
        item->setText(0, desc + QStringLiteral(" (") + QFileInfo(fileName).fileName() + QLatin1Char(')'));
    }
}

} // namespace polyxformopt

using namespace polyxformopt;

QStringList PolyxLoadedPackages()
{
    QStringList result;
    for (const LoadedPackage& p : loaded()) result << p.fileName;
    return result;
}

// Returns null for a package that is not loaded. The pointer stays valid while the package is in
// the list, even when the vector grows, since the data is a separate heap object; unloading the
// package ends it.
const TPolyxPkgData* PolyxLoadedPackageData(const QString& fileName)
{
    const int i = indexOfLoaded(fileName);
    return i < 0 ? nullptr : loaded()[std::size_t(i)].data.get();
}

QString PolyxRunningPackage() { return gRunning; }

void PolyxRegisterComponent(const TPersistentClassInfo* cls, const std::type_info& type)
{
    if (!cls) return;
    try {
        RegisterClass(cls, type);
    } catch (const std::exception&) {
    }
    // A separate try block, so a class that the library refused is still filed under the running
    // package.
    try {
        if (!gRunning.isEmpty() && RegisteredComponents)
            RegisteredComponents->AddObject(gRunning, const_cast<TPersistentClassInfo*>(cls));
    } catch (const std::exception&) {
    }
}

// Each file is handled on its own: a refusal or failure is shown and the loop goes on with the
// next one. A file ends up in loaded(), and in the tree if one is given, only after its loading
// and registration both went through without an error.
void PolyxLoadPackages(const QStringList& files, QTreeWidget* list)
{
    for (const QString& file : files) {
        if (isToolsPackage(file)) {
            ShowError(sCantInstallPackage.arg(QFileInfo(file).fileName()));
            continue;
        }
        // A package already loaded is passed over without a message, and so is a name that occurs
        // twice in files.
        if (indexOfLoaded(file) >= 0) continue;
        // The package's information, read without running any of it.
        kx::PackageInfo info;
        QString error;
        if (!kx::readPackageInfo(kx::packageFileName(file), &info, &error)) {
            ShowError(sNotAPackage.arg(file, causeOf(error)));
            continue;
        }
        // Loading runs its initialization and then its registration, with
        // this file as the running package.
        gRunning = file;
        kx::PackageHandle handle = 0;
        try {
            handle = kx::LoadPackage(file, &error);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // Reached after a caught exception too, so later registrations are not filed under this
        // package.
        gRunning.clear();
        if (!handle) {
            // Classes may have been recorded before the load failed. With no handle there is no
            // loaded code behind them, so the entries are forgotten without passing their class
            // pointers to UnRegisterClass.
            dropRegisteredComponents(file, false);
            ShowError(sPackageRaisedException.arg(file, causeOf(error)));
            continue;
        }
        if (!error.isEmpty()) {
            // A registration raised: the package does not stay.
            ShowError(sPackageRaisedException.arg(file, causeOf(error)));
            // The classes go first, because their class information belongs to the package's code,
            // which the next call unloads.
            dropRegisteredComponents(file, true);
            unloadQuietly(handle);
            continue;
        }
        // A package without a description is listed under its file name.
        const QString desc = info.description.isEmpty() ? file : info.description;
        loaded().push_back({file, std::make_unique<TPolyxPkgData>(desc, handle)});
        if (list) addItem(list, file, desc);
    }
}

bool PolyxUnloadDesignPackage(const QString& fileName)
{
    const int i = indexOfLoaded(fileName);
    if (i < 0) return false;
    // Copied out first, because the erase destroys the data that holds the handle.
    const kx::PackageHandle handle = loaded()[std::size_t(i)].data->Handle;
    loaded().erase(loaded().begin() + i);
    dropRegisteredComponents(fileName, true);
    unloadQuietly(handle);
    return true;
}

void PolyxUnloadDesignPackages()
{
    while (!loaded().empty()) PolyxUnloadDesignPackage(loaded().back().fileName);
}

void PolyxStorePackages()
{
    try {
        // Declared before the registry object, so it is destroyed after it and spans all the
        // writes.
        kx::SettingsUpdate bracket;
        TRegistry reg;
        if (reg.OpenKey(PolyxBaseRegKey() + kFormSubKey, true)) {
            // The count bounds what is read back. When the list shrinks from three packages to
            // one, old Package1 and Package2 values may remain, but PolyxStoredPackages stops
            // after Package0.
            const int count = int(loaded().size());
            reg.WriteInteger(kPackageCount, count);
            for (int i = count - 1; i >= 0; --i)
                reg.WriteString(kPackage + QString::number(i),
                                PolyxCollapseRootMacro(loaded()[std::size_t(i)].fileName));
        }
    } catch (const std::exception&) {
        // Nothing is stored; the packages still go.
    }
    // Comes after the storing because it empties the list that is stored, and stands outside the
    // try block so that a registry failure does not prevent it.
    PolyxUnloadDesignPackages();
}

QStringList PolyxStoredPackages()
{
    QStringList files;
    try {
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(PolyxBaseRegKey() + kFormSubKey)) return files;
        // A missing count is taken as 0, which gives an empty list.
        const int count = reg.ValueExists(kPackageCount) ? reg.ReadInteger(kPackageCount) : 0;
        for (int i = 0; i < count; ++i) {
            const QString name = kPackage + QString::number(i);
            // A gap in the numbering is passed over, and the packages behind it are still read.
            if (!reg.ValueExists(name)) continue;
            const QString file = PolyxExpandRootMacro(reg.ReadString(name));
            if (!file.isEmpty()) files << file;
        }
    } catch (const std::exception&) {
    }
    // After an exception this holds the names read up to that point.
    return files;
}

// ---- the page ---------------------------------------------------------------------------------------------

TfrmPolyxFormOptionPage::TfrmPolyxFormOptionPage(QWidget* owner) : QDialog(owner)
{
    PageControl = new QTabWidget(this);
    tsPackages = new QWidget;
    tsPackages->setProperty("helpContext", hcPolyxOptionsPackages);
    auto* layout = new QVBoxLayout(tsPackages);
    lvPackages = new QTreeWidget(tsPackages);
    lvPackages->setObjectName(QStringLiteral("lvPackages"));
    lvPackages->setHeaderLabels({QStringLiteral("Package")});
    lvPackages->setColumnWidth(0, 340);
    lvPackages->setRootIsDecorated(false);
    lvPackages->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvPackages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(lvPackages);
    edPackage = new QLineEdit(tsPackages);
    edPackage->setObjectName(QStringLiteral("edPackage"));
    edPackage->setReadOnly(true);
    layout->addWidget(edPackage);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnAdd = new QPushButton(QStringLiteral("&Add"), tsPackages);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnRemove = new QPushButton(QStringLiteral("&Remove"), tsPackages);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnRemove);
    layout->addLayout(buttons);
    PageControl->addTab(tsPackages, QStringLiteral("Packages"));

    OpenDialog = std::make_unique<TOpenDialog>();
    OpenDialog->DefaultExt = QStringLiteral("kpl");
    OpenDialog->Filter =
        QStringLiteral("Designtime packages (dcl*.kpl)|dcl*.kpl|All packages (*.kpl)|*.kpl|All files (*.*)|*.*");
    OpenDialog->AllowMultiSelect = true;
    OpenDialog->InitialDir = PolyxBinDir();

    connect(btnAdd, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { RemoveClick(); });
    // Both signals are needed: the current item can change without the selection changing, and the
    // reverse. Each one simply has the display worked out anew.
    connect(lvPackages, &QTreeWidget::currentItemChanged, this, [this] { ListChange(); });
    connect(lvPackages, &QTreeWidget::itemSelectionChanged, this, [this] { ListChange(); });
    tsPackages->installEventFilter(this);

    if (InIDE) {
        // The host's own design packages serve the IDE: no such tab.
        PageControl->removeTab(PageControl->indexOf(tsPackages));
        // removeTab does not delete the page widget, so tsPackages stays usable for the
        // destructor. The list is left unfilled.
        return;
    }
    for (const LoadedPackage& p : loaded()) addItem(lvPackages, p.fileName, p.data->Desc);
    btnRemove->setEnabled(lvPackages->topLevelItemCount() > 0);
}

TfrmPolyxFormOptionPage::~TfrmPolyxFormOptionPage()
{
    // The tab may live on in the options dialog a little longer.
    tsPackages->removeEventFilter(this);
}

bool TfrmPolyxFormOptionPage::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed; the base class's answer is returned, so the tab still gets its
    // show event.
    if (watched == tsPackages && event->type() == QEvent::Show) TabEnter();
    return QDialog::eventFilter(watched, event);
}

void TfrmPolyxFormOptionPage::TabEnter()
{
    lvPackages->setFocus();
    // An existing selection is kept. Otherwise the first item becomes current, which through the
    // connected signals also fills edPackage.
    if (lvPackages->selectedItems().isEmpty() && lvPackages->topLevelItemCount() > 0)
        lvPackages->setCurrentItem(lvPackages->topLevelItem(0));
}

void TfrmPolyxFormOptionPage::ListChange()
{
    QTreeWidgetItem* item = lvPackages->currentItem();
    const QString file = item ? item->data(0, Qt::UserRole).toString() : QString();
    // Removal is offered only for a current item whose package is still in the loaded list; in the
    // other cases the path is cleared.
    if (!file.isEmpty() && PolyxLoadedPackageData(file)) {
        edPackage->setText(file);
        btnRemove->setEnabled(true);
    } else {
        edPackage->clear();
        btnRemove->setEnabled(false);
    }
}

void TfrmPolyxFormOptionPage::AddClick()
{
    // The dialog object is reused, so the name from an earlier run is cleared before it could
    // serve as the fallback below.
    OpenDialog->FileName.clear();
    if (!OpenDialog->Execute()) return;
    QStringList files = OpenDialog->Files;
    if (files.isEmpty() && !OpenDialog->FileName.isEmpty()) files << OpenDialog->FileName;
    PolyxLoadPackages(files, lvPackages);
    btnRemove->setEnabled(lvPackages->topLevelItemCount() > 0);
}

void TfrmPolyxFormOptionPage::RemoveClick()
{
    const QList<QTreeWidgetItem*> selected = lvPackages->selectedItems();
    if (selected.isEmpty()) return;
    // selectedItems promises no order, so the selection is put into list order. Items are appended
    // as packages load, and going backwards unloads the later ones first: with the first and third
    // selected, the third goes first.
    QList<QTreeWidgetItem*> ordered;
    for (int i = 0; i < lvPackages->topLevelItemCount(); ++i)
        if (selected.contains(lvPackages->topLevelItem(i))) ordered << lvPackages->topLevelItem(i);
    for (qsizetype i = ordered.size() - 1; i >= 0; --i) {
        PolyxUnloadDesignPackage(ordered[i]->data(0, Qt::UserRole).toString());
        // Deleting the item also takes it out of the tree. The pointers in ordered stay usable
        // because each is deleted once, after its file name was read.
        delete ordered[i];
    }
    ListChange();
}

// ---- unit -------------------------------------------------------------------------------------------------

namespace {
kx::RegistrationHandle gPage;
} // namespace

void PolyxFormOptionPage::initialization()
{
    gPage =
        kx::addPolyxOptionPage(&kPageId, [](QWidget* owner) -> QDialog* { return new TfrmPolyxFormOptionPage(owner); });
    // Must exist before the stored packages load, since PolyxRegisterComponent files nothing while
    // it is null.
    if (!RegisteredComponents) RegisteredComponents = new TStringList;
    gStarted = true;
    gOutside = !InIDE;
    if (!gOutside) return;
    // Outside the IDE the design packages' registrations come here.
    gPrevHook = SetRegisterComponentsHook([](const QString&, const std::vector<TComponentClassEntry>& classes) {
        for (const TComponentClassEntry& e : classes)
            if (e.Class && e.Type) PolyxRegisterComponent(e.Class, *e.Type);
    });
    gHooked = true;
    // Comes after the hook is set, as the registrations made during loading arrive through it.
    PolyxLoadPackages(PolyxStoredPackages());
}

void PolyxFormOptionPage::finalization()
{
    gPage.reset();
    if (!gStarted) return;
    gStarted = false;
    // Unloading runs while RegisteredComponents still exists, because the package's classes are
    // looked up there; that list and gLoaded are freed at the end for this reason.
    if (gOutside) PolyxStorePackages();
    else PolyxUnloadDesignPackages();
    if (gHooked) {
        // The hook is code of this package: the class library lets go of it.
        SetRegisterComponentsHook(std::move(gPrevHook));
        gPrevHook = nullptr;
        gHooked = false;
    }
    delete RegisteredComponents;
    RegisteredComponents = nullptr;
    delete gLoaded;
    gLoaded = nullptr;
}
