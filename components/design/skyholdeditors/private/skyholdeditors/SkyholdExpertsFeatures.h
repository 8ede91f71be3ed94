// The options of a new application-server package and resource module, as
// the Skyhold wizards fill them.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace SkyholdExpertsFeatures {

enum class TFeature { None, EndPoints, Get, GetItem, PutItem, Post, DeleteItem, DBEndPoints, APIDoc };
using TFeatures = std::uint32_t; // bit (1 << TFeature)
// None takes bit 0, so Get, the third enumerator, gives 1 << 2 = 4.
inline constexpr TFeatures featureBit(TFeature F) { return TFeatures(1) << unsigned(F); }

struct TFeatureDescription {
    TFeature Group = TFeature::None;
    TFeature Feature = TFeature::None;
    QString Name;
    QString Description;
};

enum class TResourceFileType { UnitFile, DataModuleFile };

struct TResourceModuleOptions {
    // The numbering is not TFeature's: Get is 0 here and 2 there, so bit(Get) is 1 while
    // featureBit(Get) is 4. A feature mask must therefore be translated, not copied, and a new
    // enumerator placed in the middle shifts the bits of those behind it.
    enum class TResourceOption { Get, GetItem, PutItem, Post, DeleteItem, DBEndPoints, APIDoc };
    using TResourceOptions = std::uint32_t; // bit (1 << TResourceOption)
    static constexpr TResourceOptions bit(TResourceOption O) { return TResourceOptions(1) << unsigned(O); }

    QString ResourceName;
    TResourceOptions ResourceOptions = 0;
    TResourceFileType ResourceFileType = TResourceFileType::DataModuleFile;
    QString ConnectionName;
    QStringList TableNames;
    QString DriverPackage;
    // Tests one option's bit, so further options in the mask do not disturb the answer.
    bool Has(TResourceOption O) const { return (ResourceOptions & bit(O)) != 0; }
};

struct TFleetcorePackageOptions {
    bool CreateModule = false;
};

} // namespace SkyholdExpertsFeatures
