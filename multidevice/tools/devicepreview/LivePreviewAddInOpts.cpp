/*
 * Holds the one set of stored live preview options and registers the add-in object that brings
 * their page into the environment options dialog. LivePreviewOpts creates and loads the set on
 * first use; the add-in hands out the same object, so callers share its values until finalization.
 */
#include "devicepreview/LivePreviewAddInOpts.h"

#include "hostcore/Settings.h"
#include "hostdesign/RegistrationHandles.h"

namespace LivePreviewAddInOpts {

TLivePreviewAddInOptions* LivePreviewAddInOptions = nullptr;

namespace {
std::unique_ptr<TLivePreviewOptions> gOptions;
kx::RegistrationHandle gAddIn;
} // namespace

TLivePreviewOptions::TLivePreviewOptions()
    : TRegistryPropSet(QStringLiteral("LivePreviewOpts"), 1, rkBaseRegKey + QStringLiteral("\\LivePreview")),
      LivePreviewBroadcast(this, QStringLiteral("LivePreviewBroadcast"), QStringLiteral("LivePreviewBroadcast"), true),
      LivePreviewServiceName(this, QStringLiteral("LivePreviewServiceName"), QStringLiteral("LivePreviewServiceName"),
                             {}),
      LivePreviewServicePassword(this, QStringLiteral("LivePreviewServicePassword"),
                                 QStringLiteral("LivePreviewServicePassword"), {})
{}

TLivePreviewOptions& LivePreviewOpts()
{
    if (!gOptions) {
        gOptions = std::make_unique<TLivePreviewOptions>();
        gOptions->Load();
    }
    return *gOptions;
}

TLivePreviewAddInOptions::~TLivePreviewAddInOptions() { TEnvironmentOptions::AddInDestroyed(this); }

void TLivePreviewAddInOptions::CustomizeDialog(QStringList& PropertySheets)
{
    const QString page = QStringLiteral("TLivePreviewOptionsPageSheet");
    // The check keeps a repeated call from listing the page twice.
    if (!PropertySheets.contains(page)) PropertySheets << page;
}

TLivePreviewOptions& TLivePreviewAddInOptions::LivePreviewOpts() { return LivePreviewAddInOpts::LivePreviewOpts(); }

void initialization()
{
    gAddIn = kx::addAddInOptions(QStringLiteral("TLivePreviewAddInOptions"), &LivePreviewAddInOptions);
}

void finalization()
{
    // The add-in goes first because it hands out references to the options freed next. A later
    // call of LivePreviewOpts would create and load a new set.
    gAddIn.reset();
    gOptions.reset();
}

} // namespace LivePreviewAddInOpts
