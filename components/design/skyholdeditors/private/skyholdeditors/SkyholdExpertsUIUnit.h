// The user side of the Skyhold wizards: the feature list of the endpoints
// page, the package and resource pages (their choices, validation, info
// texts), which pages are enabled, and the options the wizards hand to the
// generator.
//
//     TFleetcoreExpertsUIModule ui;               // Get, GetItem, APIDoc
//     ui.PackageFrame().SetCreateModule(true);
//     ui.ResourceFrame().EditResourceName = "orders";
//     ui.EnablePages();                           // Resource, Endpoints, Database on
//     TResourceModuleOptions o = ui.ResourceModuleOptions();
#pragma once

#include "skyholdeditors/Export.h"
#include "skyholdeditors/SkyholdExpertsDBEndpointsFrame.h"
#include "skyholdeditors/SkyholdExpertsFeatures.h"

#include <QList>
#include <QString>

#include <memory>

namespace SkyholdExpertsUIUnit {

using namespace SkyholdExpertsFeatures;
using SkyholdExpertsDBEndpointsFrame::TFleetcoreDBEndpointsFrame;

// The features of the endpoints page, in the order shown.
SKYHOLDEDITORS_EXPORT const QList<TFeatureDescription>& FeatureDescriptions();
// The features checked when a wizard starts: Get, GetItem, APIDoc.
SKYHOLDEDITORS_EXPORT TFeatures DefaultResourceFeatures();
// The generator's options for a feature set (EndPoints maps to nothing).
SKYHOLDEDITORS_EXPORT TResourceModuleOptions::TResourceOptions ResourceOptionsOf(TFeatures Features);

// "Create empty package" / "Create package with resource".
class SKYHOLDEDITORS_EXPORT TFleetcorePackageFrame {
public:
    bool CreateModule() const { return FWithResource; }
    void SetCreateModule(bool WithResource) { FWithResource = WithResource; }
    bool Validate() const { return true; }
    bool IsComplete() const { return true; }
    QString GetInfo() const;

private:
    bool FWithResource = false; // "Create empty package" checked at start
};

// The resource name and its file type ("Data Module" checked at start).
class SKYHOLDEDITORS_EXPORT TFleetcoreResourceFrame {
public:
    QString EditResourceName;
    TResourceFileType ResourceFileType = TResourceFileType::DataModuleFile;

    bool IsComplete() const;
    // Shows "A resource name is required." in an error box when incomplete.
    bool Validate() const;
    QString GetInfo() const;
};

enum class TWizardKind { Package, Module };

// The pages of both wizards and which of them are enabled.
struct TPageStates {
    bool Package = true;
    bool Resource = true;
    bool Endpoints = true;
    bool Database = true;
};

// The wizards' shared data: the features, the frames made so far and the
// pages they enable.
class SKYHOLDEDITORS_EXPORT TFleetcoreExpertsUIModule {
public:
    explicit TFleetcoreExpertsUIModule(TWizardKind Kind = TWizardKind::Package);

    TWizardKind Kind() const { return FKind; }
    TFeatures ResourceFeatures() const { return FResourceFeatures; }
    // A feature's check box changed: the set is rebuilt from the list's
    // check boxes and the pages enabled again.
    void SetFeatureChecked(TFeature Feature, bool Checked);
    bool FeatureChecked(TFeature Feature) const { return (FResourceFeatures & featureBit(Feature)) != 0; }

    // The frames, made the first time a page asks (the package frame only
    // in the package wizard).
    TFleetcorePackageFrame& PackageFrame();
    TFleetcoreResourceFrame& ResourceFrame();
    // The database frame; its table selection enables the pages again.
    TFleetcoreDBEndpointsFrame& DBEndpointsFrame();
    bool HasPackageFrame() const { return FPackageFrame != nullptr; }
    bool HasResourceFrame() const { return FResourceFrame != nullptr; }

    void EnablePages();
    const TPageStates& Pages() const { return FPages; }

    // Every enabled page complete (a resource or database page without
    // frame is not).
    bool WizardCanFinish() const;

    QString GetFrameWorkType() const { return QStringLiteral("None"); }
    TResourceModuleOptions ResourceModuleOptions();
    TFleetcorePackageOptions FleetcorePackageOptions() const;

private:
    TWizardKind FKind;
    TFeatures FResourceFeatures;
    std::unique_ptr<TFleetcorePackageFrame> FPackageFrame;
    std::unique_ptr<TFleetcoreResourceFrame> FResourceFrame;
    std::unique_ptr<TFleetcoreDBEndpointsFrame> FDBFrame;
    TPageStates FPages;
};

} // namespace SkyholdExpertsUIUnit
