/*
 * Holds the state behind the wizards: a table of selectable features, the set of those checked,
 * and the page frames, each made on first access. Changing a feature or creating the package frame
 * makes EnablePages work out again which pages are on, and WizardCanFinish then asks the frames
 * behind the enabled pages whether they are complete. At the end the frames and the checked
 * features are gathered into plain option structures for the generator. A frame that was never
 * made simply contributes nothing to those structures.
 */
#include "skyholdeditors/SkyholdExpertsUIUnit.h"

#include "loom/Dialogs.h"

#include <stdexcept>

namespace SkyholdExpertsUIUnit {

namespace {

const QString SResourceNameRequired = QStringLiteral("A resource name is required.");

} // namespace

// Each row gives the parent, the feature, its caption and its description; a parent of None marks
// a top-level row. SetFeatureChecked and ResourceOptionsOf both walk this list, so a feature
// without a row can be neither kept as checked nor turned into an option. The list is built on the
// first call and lives until the program ends, so references to it stay valid.
const QList<TFeatureDescription>& FeatureDescriptions()
{
    using F = TFeature;
    static const QList<TFeatureDescription> list{
        {F::None, F::EndPoints, QStringLiteral("Sample EndPoints"), QStringLiteral("Choose sample Resource EndPoints")},
        {F::EndPoints, F::Get, QStringLiteral("Get"), QStringLiteral("The Get endpoint is called using HTTP GET.")},
        {F::EndPoints, F::GetItem, QStringLiteral("GetItem"),
         QStringLiteral("The GetItem endpoint is called using HTTP GET.  A segment at the end of the URL identifies "
                        "the item to get.")},
        {F::EndPoints, F::Post, QStringLiteral("Post"), QStringLiteral("The Post endpoint is called using HTTP POST.")},
        {F::EndPoints, F::PutItem, QStringLiteral("PutItem"),
         QStringLiteral("The PutItem endpoint is called using HTTP PUT.  A segment at the end of the URL identifies "
                        "the item to put.")},
        {F::EndPoints, F::DeleteItem, QStringLiteral("DeleteItem"),
         QStringLiteral("The DeleteItem endpoint is called using HTTP DELETE.  A segment at the end of the URL "
                        "identifies the item to delete.")},
        {F::None, F::DBEndPoints, QStringLiteral("Database EndPoints"),
         QStringLiteral("Create resource endpoints publishing or modifying database tables using REST API. "
                        "Supported only for data module resources.")},
        {F::None, F::APIDoc, QStringLiteral("API Documentation"),
         QStringLiteral("API Documentation enables support for JAML / JSON endpoint documentation output used by "
                        "Swagger tool.")},
    };
    return list;
}

// DBEndPoints is left out, which keeps the database page off until the user checks that feature.
TFeatures DefaultResourceFeatures()
{
    return featureBit(TFeature::Get) | featureBit(TFeature::GetItem) | featureBit(TFeature::APIDoc);
}

// Translates the checked features into the generator's option bits, which are a separate
// enumeration. The default features, for example, give Get, GetItem and APIDoc, while a set
// holding only EndPoints gives 0.
TResourceModuleOptions::TResourceOptions ResourceOptionsOf(TFeatures Features)
{
    using O = TResourceModuleOptions::TResourceOption;
    TResourceModuleOptions::TResourceOptions result = 0;
    for (const TFeatureDescription& d : FeatureDescriptions()) {
        if ((Features & featureBit(d.Feature)) == 0) continue;
        switch (d.Feature) {
        case TFeature::Get: result |= TResourceModuleOptions::bit(O::Get); break;
        case TFeature::GetItem: result |= TResourceModuleOptions::bit(O::GetItem); break;
        case TFeature::PutItem: result |= TResourceModuleOptions::bit(O::PutItem); break;
        case TFeature::Post: result |= TResourceModuleOptions::bit(O::Post); break;
        case TFeature::DeleteItem: result |= TResourceModuleOptions::bit(O::DeleteItem); break;
        case TFeature::DBEndPoints: result |= TResourceModuleOptions::bit(O::DBEndPoints); break;
        case TFeature::APIDoc: result |= TResourceModuleOptions::bit(O::APIDoc); break;
        // EndPoints is just the parent of the five HTTP rows and has no option of its own.
        case TFeature::EndPoints:
        case TFeature::None: break;
        }
    }
    return result;
}

QString TFleetcorePackageFrame::GetInfo() const
{
    return FWithResource
               ? QStringLiteral("Create a package with resource.  A resource extends the REST API of the Skyhold.")
               : QStringLiteral("Create an empty package.  An empty package does not register a resource.  Choose this "
                                "option when you will add resource(s) later.");
}

// A name of spaces alone counts as missing. The trimming serves this test only: the text itself
// keeps its spaces and reaches the options with them.
bool TFleetcoreResourceFrame::IsComplete() const { return !EditResourceName.trimmed().isEmpty(); }

// Makes the same test as IsComplete but reports a failure in a dialog. WizardCanFinish uses
// IsComplete instead, so it can be asked repeatedly without a message popping up.
bool TFleetcoreResourceFrame::Validate() const
{
    if (IsComplete()) return true;
    MessageDlg(SResourceNameRequired, mtError, mbOK);
    return false;
}

QString TFleetcoreResourceFrame::GetInfo() const
{
    return ResourceFileType == TResourceFileType::UnitFile
               ? QStringLiteral("Create a resource unit.  A resource unit is for implementing a resource in code.")
               : QStringLiteral("Create a resource data module.  A resource data module is for implementing a resource "
                                "using a designer and components.");
}

// The kind and the features must be set before EnablePages reads them. No frame exists yet, so in
// a package wizard that call returns early, and in a module wizard it turns the database page off.
TFleetcoreExpertsUIModule::TFleetcoreExpertsUIModule(TWizardKind Kind)
    : FKind(Kind), FResourceFeatures(DefaultResourceFeatures())
{
    FPages.Package = FKind == TWizardKind::Package;
    EnablePages();
}

// Builds the new set aside and stores it after the loop, so that the other rows are judged by the
// state before the change. The pages follow last, because DBEndPoints may just have been switched.
void TFleetcoreExpertsUIModule::SetFeatureChecked(TFeature Feature, bool Checked)
{
    TFeatures rebuilt = 0;
    for (const TFeatureDescription& d : FeatureDescriptions()) {
        const bool on = d.Feature == Feature ? Checked : FeatureChecked(d.Feature);
        if (on) rebuilt |= featureBit(d.Feature);
    }
    FResourceFeatures = rebuilt;
    EnablePages();
}

// Throws for a module wizard, so callers must know the kind first.
TFleetcorePackageFrame& TFleetcoreExpertsUIModule::PackageFrame()
{
    if (FKind != TWizardKind::Package) throw std::logic_error("the module wizard has no package page");
    if (!FPackageFrame) {
        FPackageFrame = std::make_unique<TFleetcorePackageFrame>();
        // From here on EnablePages gets past its check for the package frame, so the resource and
        // endpoint pages take their first state from the frame's initial choice.
        EnablePages();
    }
    return *FPackageFrame;
}

TFleetcoreResourceFrame& TFleetcoreExpertsUIModule::ResourceFrame()
{
    if (!FResourceFrame) FResourceFrame = std::make_unique<TFleetcoreResourceFrame>();
    return *FResourceFrame;
}

// The database page needs the DBEndPoints feature and a data module, and in a package wizard also
// a package with a resource. For example, a package with a resource, DBEndPoints checked and a
// unit file gets the resource and endpoint pages but no database page.
void TFleetcoreExpertsUIModule::EnablePages()
{
    // Without a resource frame there is no file type to read, and the answer is no data module.
    const bool dataModule = FResourceFrame && FResourceFrame->ResourceFileType == TResourceFileType::DataModuleFile;
    const bool dbFeature = FeatureChecked(TFeature::DBEndPoints);
    if (FKind == TWizardKind::Package) {
        if (!FPackageFrame) return; // the package page decides once it has its frame
        const bool withResource = FPackageFrame->CreateModule();
        FPages.Resource = withResource;
        FPages.Endpoints = withResource;
        FPages.Database = dbFeature && withResource && dataModule;
    } else {
        // A module wizard has a fixed set of other pages, so only this one is recomputed.
        FPages.Database = dbFeature && dataModule;
    }
}

// A package page whose frame was never made does not hold up finishing, but an enabled resource or
// database page does, since its input has no usable default.
bool TFleetcoreExpertsUIModule::WizardCanFinish() const
{
    if (FKind == TWizardKind::Package && FPages.Package && FPackageFrame && !FPackageFrame->IsComplete()) return false;
    if (FPages.Resource && !(FResourceFrame && FResourceFrame->IsComplete())) return false;
    if (FPages.Database && !(FDBFrame && FDBFrame->IsComplete())) return false;
    return true;
}

TFleetcoreDBEndpointsFrame& TFleetcoreExpertsUIModule::DBEndpointsFrame()
{
    if (!FDBFrame) {
        FDBFrame = std::make_unique<TFleetcoreDBEndpointsFrame>();
        // The callback keeps a bare pointer to this module. The module owns the frame, so it must
        // stay at the same address for as long as the frame exists.
        FDBFrame->OnTableNamesChange = [this] { EnablePages(); };
    }
    return *FDBFrame;
}

// Fields whose frame was never made keep the defaults of the options structure; the feature bits
// are filled in either way.
TResourceModuleOptions TFleetcoreExpertsUIModule::ResourceModuleOptions()
{
    TResourceModuleOptions o;
    if (FResourceFrame) {
        o.ResourceName = FResourceFrame->EditResourceName;
        o.ResourceFileType = FResourceFrame->ResourceFileType;
    }
    o.ResourceOptions = ResourceOptionsOf(FResourceFeatures);
    if (FDBFrame) {
        o.ConnectionName = FDBFrame->ConnectionName();
        o.TableNames = FDBFrame->TableNames();
        o.DriverPackage = FDBFrame->DriverPackage();
    }
    return o;
}

// Without a package frame, as in a module wizard, no module is requested.
TFleetcorePackageOptions TFleetcoreExpertsUIModule::FleetcorePackageOptions() const
{
    TFleetcorePackageOptions p;
    p.CreateModule = FPackageFrame && FPackageFrame->CreateModule();
    return p;
}

} // namespace SkyholdExpertsUIUnit
