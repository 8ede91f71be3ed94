// Device profiles, their names and the device images.
#include "mdformdesigner/ZuvDeviceDesignerTypes.h"

#include "MdFormDesignerLog.h"

#include "loom/Graphics.h"
#include "zuv/Graphics.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

namespace ZuvDeviceDesignerTypes {

const QString sDesktopFormFactor = QStringLiteral("Desktop");
const QString sFullScreenFormFactor = QStringLiteral("Full Screen");
const QString sPhoneFormFactor = QStringLiteral("Phone");
const QString sTabletFormFactor = QStringLiteral("Tablet");
const QString sMediaPlayerFormFactor = QStringLiteral("Media Player");
const QString sAutomotiveFormFactor = QStringLiteral("Automotive");
const QString sIndustrialFormFactor = QStringLiteral("Industrial");
const QString sEmbeddedFormFactor = QStringLiteral("Embedded");
const QString sWatchFormFactor = QStringLiteral("Watch");
const QString sGlassesFormFactor = QStringLiteral("Glasses");
const QString sWindowsPlatformName = QStringLiteral("Windows");
const QString sOSXPlatformName = QStringLiteral("macOS");
const QString siOSPlatformName = QStringLiteral("iOS");
const QString sAndroidPlatformName = QStringLiteral("Android");
const QString sLinuxPlatformName = QStringLiteral("Linux");

// Empty until initialization() has run, and again after finalization().
QStringList sDeviceFormFactors;

// Assigns the whole list, so a second call does not add duplicates. The order counts for code that
// uses positions: Desktop is 0, Phone is 2.
void initialization()
{
    sDeviceFormFactors = {sDesktopFormFactor,     sFullScreenFormFactor, sPhoneFormFactor,      sTabletFormFactor,
                          sMediaPlayerFormFactor, sAutomotiveFormFactor, sIndustrialFormFactor, sEmbeddedFormFactor,
                          sWatchFormFactor,       sGlassesFormFactor};
}

void finalization() { sDeviceFormFactors.clear(); }

// The internal name doubles as the display name until PopulateDevice() brings the device's own.
TDeviceFeatures::TDeviceFeatures(const QString& internalName) : DisplayName(internalName), internalName_(internalName)
{}

// An orientation outside 0 to 3 gives a default layout instead of reading past the array.
TOTADeviceLayout TDeviceFeatures::GetDeviceLayout(TOTADeviceOrientation orientation) const
{
    const int i = int(orientation);
    return i >= 0 && i < 4 ? layouts_[std::size_t(i)] : TOTADeviceLayout();
}

// An orientation outside 0 to 3 is dropped without an error.
void TDeviceFeatures::SetDeviceLayout(TOTADeviceOrientation orientation, const TOTADeviceLayout& value)
{
    const int i = int(orientation);
    if (i >= 0 && i < 4) layouts_[std::size_t(i)] = value;
}

// XOR with a fixed value undoes itself, so one function both scrambles and unscrambles. The data
// is a copy, and the caller's bytes stay as they were.
QByteArray ScrambleCpng(QByteArray data)
{
    for (char& c : data) c = char(static_cast<unsigned char>(c) ^ kCpngScramble);
    return data;
}

namespace {

bool isCpng(const QString& fileName)
{
    // Looks at the last suffix alone, in any letter case: "phone.CPNG" matches, "phone.cpng.png"
    // does not.
    return QFileInfo(fileName).suffix().compare(QLatin1String("cpng"), Qt::CaseInsensitive) == 0;
}

// The unscrambled bytes of a ".cpng" file; EFOpenError when it cannot be read.
QByteArray readCpng(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) throw EFOpenError(QStringLiteral("Cannot open file \"%1\"").arg(fileName));
    return ScrambleCpng(f.readAll());
}

} // namespace

namespace {

// The rule of both loaders: false for a null target or a missing file; a
// ".cpng" file unscrambled into loadPng, any other through loadFile.
template <class Target, class LoadFile, class LoadPng>
bool loadDeviceImage(Target* target, const QString& fileName, LoadFile loadFile, LoadPng loadPng)
{
    // isFile() is also false for a directory, so a folder path gives false as well.
    if (!target || !QFileInfo(fileName).isFile()) return false;
    if (!isCpng(fileName)) {
        loadFile(*target);
        return true;
    }
    // A file that exists but cannot be opened ends in EFOpenError, not in false; callers have to
    // expect both.
    QByteArray png = readCpng(fileName);
    // The buffer reads from png without a copy of its own, so png must live until loadPng returns.
    QBuffer stream(&png);
    stream.open(QIODevice::ReadOnly);
    loadPng(*target, stream);
    qCDebug(lcMdFormDesigner) << "device image" << fileName << "loaded";
    return true;
}

} // namespace

bool LoadEncryptedImage(TPicture* picture, const QString& fileName)
{
    return loadDeviceImage(
        picture, fileName, [&](TPicture& p) { p.LoadFromFile(fileName); },
        [](TPicture& p, QIODevice& stream) {
            // Decoded into a local image first; the picture is assigned after the load has
            // returned, so an exception there leaves its old content.
            TPngImage image;
            image.LoadFromStream(stream);
            p.Png() = image;
        });
}

bool LoadEncryptedImage(Zuv::TBitmap* bitmap, const QString& fileName)
{
    return loadDeviceImage(
        bitmap, fileName, [&](Zuv::TBitmap& b) { b.LoadFromFile(fileName); },
        [](Zuv::TBitmap& b, QIODevice& stream) { b.LoadFromStream(stream); });
}

// Refills an existing profile in place, so pointers to it stay valid, as the one
// TFormContainerForm gives its sizer does. The internal name is not touched, which lets the same
// device be looked up again later.
void PopulateDevice(IOTADesignerDevice& device, TDeviceFeatures& features)
{
    features.DisplayName = device.GetDisplayName();
    features.Default = device.GetDefault();
    features.UserData = device.GetUserData();
    features.SetFormFactor(device.GetFormFactor());
    features.SetOSFamily(device.GetOSFamily());
    features.SetListOrder(device.GetListOrder());
    // Emptied, so that no version from an earlier fill remains.
    features.SetOSVersion(QString());
    // Covers 0 to 3, the full range SetDeviceLayout() accepts, so no layout of an earlier fill is
    // left over.
    for (int o = 0; o < 4; ++o)
        features.SetDeviceLayout(TOTADeviceOrientation(o), device.GetLayout(TOTADeviceOrientation(o)));
}

} // namespace ZuvDeviceDesignerTypes
