// The designer's device profiles: its copy of a host designer device
// (TDeviceFeatures), the per-view display settings, the OS version record,
// the names of form factors and platforms, and the loading of device
// images, which may be stored scrambled (".cpng").
//
// ".cpng": a PNG file with every byte combined with kCpngScramble by
// exclusive or; no header, the same length.  Every reader and writer of the
// format uses that one constant.
#pragma once

#include "mdformdesigner/Export.h"

#include "hostdesign/DesignerDevicesIntf.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class TPicture;
namespace Zuv {
class TBitmap;
}

namespace ZuvDeviceDesignerTypes {

// The one scramble byte of ".cpng" files.
inline constexpr unsigned char kCpngScramble = 0x5A;

class MDFORMDESIGNER_EXPORT TDeviceFeatures {
public:
    explicit TDeviceFeatures(const QString& internalName);
    TDeviceFeatures(const TDeviceFeatures&) = delete;
    TDeviceFeatures& operator=(const TDeviceFeatures&) = delete;

    QString InternalName() const { return internalName_; }
    QString DisplayName;
    bool Default = false;
    bool UserData = true;
    bool Modified = false;
    QString Thumbnail;
    TOTADeviceFormFactor FormFactor = dffDesktop;
    TOTAOSFamily OSFamily = osfWindows;
    int ListOrder = 0;
    QString OSVersion;

    // The setters only store the value; none of them sets Modified.
    void SetFormFactor(TOTADeviceFormFactor value) { FormFactor = value; }
    void SetOSFamily(TOTAOSFamily value) { OSFamily = value; }
    void SetListOrder(int value) { ListOrder = value; }
    void SetModified(bool value) { Modified = value; }
    void SetOSVersion(const QString& value) { OSVersion = value; }
    void SetThumbnail(const QString& value) { Thumbnail = value; }
    // A copy of that orientation's layout; orientations outside 0..3 give
    // and take nothing.
    TOTADeviceLayout GetDeviceLayout(TOTADeviceOrientation orientation) const;
    void SetDeviceLayout(TOTADeviceOrientation orientation, const TOTADeviceLayout& value);

private:
    QString internalName_;
    std::array<TOTADeviceLayout, 4> layouts_{};
};

// The per-view display settings of a form container.
class MDFORMDESIGNER_EXPORT TDeviceSettings {
public:
    TOTADeviceOrientation Orientation = doPortrait;
    bool Background = true;
    bool Statusbar = false;
};

class MDFORMDESIGNER_EXPORT TOSVersionFeatures {
public:
    TOSVersionFeatures(const QString& osVersion, TOTAOSFamily platform) : osVersion_(osVersion), osFamily_(platform) {}
    QString OSVersion() const { return osVersion_; }
    TOTAOSFamily OSFamily() const { return osFamily_; }

private:
    QString osVersion_;
    TOTAOSFamily osFamily_;
};

using TDeviceNotifyEvent = std::function<void(TDeviceFeatures* deviceFeatures)>;

// The unit's names.
MDFORMDESIGNER_EXPORT extern const QString sDesktopFormFactor, sFullScreenFormFactor, sPhoneFormFactor,
    sTabletFormFactor, sMediaPlayerFormFactor, sAutomotiveFormFactor, sIndustrialFormFactor, sEmbeddedFormFactor,
    sWatchFormFactor, sGlassesFormFactor;
MDFORMDESIGNER_EXPORT extern const QString sWindowsPlatformName, sOSXPlatformName, siOSPlatformName,
    sAndroidPlatformName, sLinuxPlatformName;
// The ten form-factor names by form factor, filled by the unit's
// initialization and emptied by its finalization.
MDFORMDESIGNER_EXPORT extern QStringList sDeviceFormFactors;

// Scrambles or unscrambles ".cpng" bytes (the operation is its own inverse).
MDFORMDESIGNER_EXPORT QByteArray ScrambleCpng(QByteArray data);
// Loads a device image into a Loom picture: false for a null picture or a
// missing file (a directory counts as missing); ".cpng" (any case) is
// unscrambled into a PNG graphic, any other file goes to the picture by its
// extension.  Errors of reading or decoding propagate.
MDFORMDESIGNER_EXPORT bool LoadEncryptedImage(TPicture* picture, const QString& fileName);
// The same rule for a ZUV bitmap (the device frame's).
MDFORMDESIGNER_EXPORT bool LoadEncryptedImage(Zuv::TBitmap* bitmap, const QString& fileName);
// Copies a host device into a profile: display name, default and user
// flags, form factor, OS family and list order; the OS version is cleared;
// then the four layouts.  The internal name stays.
MDFORMDESIGNER_EXPORT void PopulateDevice(IOTADesignerDevice& device, TDeviceFeatures& features);

void initialization();
void finalization();

} // namespace ZuvDeviceDesignerTypes
