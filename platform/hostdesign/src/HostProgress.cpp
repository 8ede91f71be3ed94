// The host's progress form and monitor, and the external device manager's
// selected devices.
#include "hostdesign/ExternalDevices.h"
#include "hostdesign/HostProgress.h"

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
    ++FUpdates;
    if (TProgressForm* form = ProgressForm()) form->Refresh();
}

TProgressMonitor* ProgressMonitor()
{
    static TProgressMonitor monitor;
    return &monitor;
}

TProgressForm*& ProgressForm()
{
    static TProgressForm* form = nullptr;
    return form;
}

TProgressForm::TProgressForm() = default;

TProgressForm::~TProgressForm()
{
    delete FDialog;
    if (ProgressForm() == this) ProgressForm() = nullptr;
}

void TProgressForm::Refresh()
{
    if (!FDialog) return;
    FDialog->setWindowTitle(ProgressMonitor()->Title());
    FMessage->setText(ProgressMonitor()->Message());
    FFile->setText(ProgressMonitor()->FileName());
}

int TProgressForm::ShowModal()
{
    ++gShowCount;
    FCancelled = gCancelKnob.load();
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
    QObject::connect(cancel, &QPushButton::clicked, FDialog, [this] { FCancelled = true; });
    Refresh();
    // The work runs once the modal loop is up; its end closes the form.
    QTimer::singleShot(0, FDialog, [this] {
        if (WorkRoutine) WorkRoutine();
        FDialog->accept();
    });
    FDialog->exec();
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
QString keyOf(const IPtr<IOTAProject>& Project)
{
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
    if (DeviceId.isEmpty())
        selected().remove(keyOf(Project));
    else
        selected().insert(keyOf(Project), DeviceId);
}

} // namespace ExternalDeviceManager
