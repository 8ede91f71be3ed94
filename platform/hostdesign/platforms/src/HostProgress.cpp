// The host's progress form and monitor, and the external device manager's
// selected devices.
#include "hostdesign/HostProgress.h"
#include "hostdesign/ExternalDevices.h"

#include "loom/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

namespace {
// Runs a piece of work behind a modal progress form and keeps the external devices with each
// project's selected one. The work sets its texts on the process-wide monitor, whose Update counts
// the call and refreshes the form held in the ProgressForm slot; ShowModal does not fill that slot
// itself. The device functions share tables without a lock, so their calls need to come from one
// thread.
std::atomic<bool> gCancelKnob{false};
std::atomic<int> gShowCount{0};
} // namespace

namespace Comprgrs {

void TProgressMonitor::Reset()
{
    FTitle.clear();
    FMessage.clear();
    FFileName.clear();
    FProject = nullptr;
    FUpdates = 0;
}

void TProgressMonitor::SetTitle(const QString& Value) { FTitle = Value; }
void TProgressMonitor::SetMessage(const QString& Value) { FMessage = Value; }
void TProgressMonitor::SetFileName(const QString& Value) { FFileName = Value; }
void TProgressMonitor::SetProject(const IPtr<IOTAProject>& Value) { FProject = Value; }

void TProgressMonitor::Update()
{
    // Counted even when no form is in the slot, so the count also reflects work run without a
    // window.
    ++FUpdates;
    if (TProgressForm* form = ProgressForm()) form->Refresh();
}

TProgressMonitor* ProgressMonitor()
{
    static TProgressMonitor monitor;
    return &monitor;
}

// Answers a reference to the slot, so callers assign through it to make a form the current one.
TProgressForm*& ProgressForm()
{
    static TProgressForm* form = nullptr;
    return form;
}

TProgressForm::TProgressForm() = default;

TProgressForm::~TProgressForm()
{
    delete FDialog;
    // The slot is emptied only when it still holds this form; another form that took its place
    // stays current.
    if (ProgressForm() == this) ProgressForm() = nullptr;
}

void TProgressForm::Refresh()
{
    // There is no dialog before ShowModal builds one, nor in a run without a window, and the
    // labels exist only together with it.
    if (!FDialog) return;
    FDialog->setWindowTitle(ProgressMonitor()->Title());
    FMessage->setText(ProgressMonitor()->Message());
    FFile->setText(ProgressMonitor()->FileName());
}

int TProgressForm::ShowModal()
{
    ++gShowCount;
    // Each showing starts from the preset value. A preset cancel does not skip the work: it still
    // runs, and the answer is mrCancel unless the flag is changed meanwhile.
    FCancelled = gCancelKnob.load();
    // Widgets need a QApplication, so with a plain QCoreApplication or in headless mode the work
    // runs directly in this call.
    if (kx::DialogScript::headless() || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (WorkRoutine) WorkRoutine();
        return FCancelled ? mrCancel : mrOk;
    }
    FDialog = new QDialog(QApplication::activeWindow());
    FDialog->setModal(true);
    auto* layout = new QVBoxLayout(FDialog);
    FMessage = new QLabel(FDialog);
    FFile = new QLabel(FDialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), FDialog);
    layout->addWidget(FMessage);
    layout->addWidget(FFile);
    layout->addWidget(cancel);
    // A click only sets the flag; it neither stops the work nor closes the form.
    QObject::connect(cancel, &QPushButton::clicked, FDialog, [this] { FCancelled = true; });
    Refresh();
    // The work runs once the modal loop is up; its end closes the form.
    QTimer::singleShot(0, FDialog, [this] {
        if (WorkRoutine) WorkRoutine();
        FDialog->accept();
    });
    FDialog->exec();
    // Taken from the flag rather than from the dialog's result, because the dialog is accepted
    // after cancelled work too.
    return FCancelled ? mrCancel : mrOk;
}

} // namespace Comprgrs

namespace kx {
void setProgressFormCancel(bool cancel) { gCancelKnob = cancel; }
int progressFormShowCount() { return gShowCount; }
} // namespace kx

namespace ExternalDeviceManager {

namespace {
// By project file name and platform.
QHash<QString, QString>& selected()
{
    static QHash<QString, QString> s;
    return s;
}
struct TDeviceTables {
    QHash<QString, QList<TExternalDevice>> devices; // by platform
    QHash<QString, std::function<QList<TExternalDevice>()>> scanners;
    int reloads = 0;
};
TDeviceTables& deviceTables()
{
    static TDeviceTables t;
    return t;
}
// The pointer leads into the tables and is valid until they change, so callers use it at once. The
// lists are searched in no fixed platform order, so an id should be unique across platforms.
const TExternalDevice* findDevice(const QString& DeviceId)
{
    for (const auto& list : deviceTables().devices)
        for (const TExternalDevice& d : list)
            if (d.Id == DeviceId) return &d;
    return nullptr;
}
QString keyOf(const IPtr<IOTAProject>& Project)
{
    // For example "App.proj|Android": the selection is kept per platform, so switching the
    // project's platform and back finds the earlier device again. The project must not be null.
    return Project->GetFileName() + QLatin1Char('|') + Project->GetCurrentPlatform();
}
} // namespace

QString SelectedDevice(const IPtr<IOTAProject>& Project)
{
    return Project ? selected().value(keyOf(Project)) : QString();
}

void SetSelectedDevice(const IPtr<IOTAProject>& Project, const QString& DeviceId)
{
    if (!Project) return;
    if (DeviceId.isEmpty()) selected().remove(keyOf(Project));
    else selected().insert(keyOf(Project), DeviceId);
}

bool EnsureTargetDevice(const IPtr<IOTAProject>& Project, const QString& Platform)
{
    if (!Project) return false;
    const QList<TExternalDevice> known = deviceTables().devices.value(Platform);
    if (known.isEmpty()) return false;
    const QString current = SelectedDevice(Project);
    // A selection that is still known stays; otherwise the first known device is taken. With A and
    // B known, a selected B is kept and a selected C becomes A.
    for (const TExternalDevice& d : known)
        if (d.Id == current) return true;
    SetSelectedDevice(Project, known.first().Id);
    return true;
}

bool IsEmulator(const QString& DeviceId)
{
    const TExternalDevice* d = findDevice(DeviceId);
    return d && d->Emulator;
}

bool IsEmulatorRunning(const QString& DeviceId)
{
    const TExternalDevice* d = findDevice(DeviceId);
    return d && d->Emulator && d->Running;
}

void ReloadDevices(const QString& Platform, bool)
{
    TDeviceTables& t = deviceTables();
    ++t.reloads;
    // A scan replaces the platform's whole list. Without a scanner the list stays as it is, though
    // the reload is still counted.
    if (const auto scan = t.scanners.value(Platform)) t.devices.insert(Platform, scan());
}

} // namespace ExternalDeviceManager

namespace kx {
void setExternalDevices(const QString& Platform, const QList<ExternalDeviceManager::TExternalDevice>& Devices)
{
    ExternalDeviceManager::deviceTables().devices.insert(Platform, Devices);
}
void setExternalDeviceScanner(const QString& Platform,
                              std::function<QList<ExternalDeviceManager::TExternalDevice>()> Scanner)
{
    ExternalDeviceManager::deviceTables().scanners.insert(Platform, std::move(Scanner));
}
int externalDeviceReloadCount() { return ExternalDeviceManager::deviceTables().reloads; }
void resetExternalDevices()
{
    // Drops the scanners and the reload count together with the devices.
    ExternalDeviceManager::deviceTables() = {};
    ExternalDeviceManager::selected().clear();
}
} // namespace kx
