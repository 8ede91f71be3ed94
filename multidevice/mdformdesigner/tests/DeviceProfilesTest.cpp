// Device profiles: defaults, setters that leave Modified alone, the copy of
// a host device, the names, and device images: PNG icons of the Adwaita
// theme scrambled to ".cpng" load back as the same picture (ImageMagick's
// compare finds no differing pixel, pngcheck accepts the picture saved
// again), and the refusals.
#include "mdformdesigner/ZuvDeviceDesignerTypes.h"

#include "loom/Graphics.h"
#include "zuv/Graphics.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/PackageUnits.h"
#include "kxtest/QtPrinters.h"

using namespace ZuvDeviceDesignerTypes;

namespace {

// A host device with fixed answers. Apart from the name, they differ from what a new profile
// starts with (Default is true, UserData is false, a phone instead of a desktop), so a field that
// PopulateDevice fails to copy shows up in the comparison.
class FakeDevice : public TInterfacedObject, public IOTADesignerDevice {
public:
    KX_INTERFACES(IOTADesignerDevice)
    QString GetName() override { return QStringLiteral("MyPhone"); }
    QString GetDisplayName() override { return QStringLiteral("My Phone 5\""); }
    bool GetDefault() override { return true; }
    bool GetUserData() override { return false; }
    TOTADeviceFormFactor GetFormFactor() override { return dffPhone; }
    TOTAOSFamily GetOSFamily() override { return osfAndroid; }
    int GetListOrder() override { return 7; }
    // The answer depends on the orientation, so layouts stored under the wrong one are noticed:
    // value 2 gives Left 20, status bar position 2 and an image name ending in phone2.cpng.
    TOTADeviceLayout GetLayout(TOTADeviceOrientation o) override
    {
        TOTADeviceLayout l;
        l.Enabled = o != doUpsideDown;
        l.BackgroundImage = QStringLiteral("$(BDS)/devices/phone%1.cpng").arg(int(o));
        l.Left = 10 * int(o);
        l.Width = 360;
        l.Height = 640;
        l.StatusBarSize = 24;
        l.StatusBarPosition = static_cast<unsigned char>(o);
        return l;
    }
};

TEST(DeviceProfilesTest, NewProfilesSettersAndTheCopyOfAHostDevice)
{
    // The single constructor argument fills both the internal and the display name; the display
    // name can change later while the internal one stays.
    TDeviceFeatures f(QStringLiteral("MyPhone"));
    EXPECT_EQ(f.InternalName(), QStringLiteral("MyPhone"));
    EXPECT_EQ(f.DisplayName, QStringLiteral("MyPhone"));
    EXPECT_TRUE(f.UserData);
    EXPECT_FALSE(f.Default);
    EXPECT_FALSE(f.Modified);
    EXPECT_EQ(f.FormFactor, dffDesktop);
    // A layout that was never set reads as a default-constructed one.
    EXPECT_EQ(f.GetDeviceLayout(doLandscapeLeft), TOTADeviceLayout());

    f.SetFormFactor(dffTablet);
    f.SetOSFamily(osfiOS);
    f.SetListOrder(3);
    f.SetThumbnail(QStringLiteral("t.cpng"));
    f.SetOSVersion(QStringLiteral("17.2"));
    EXPECT_FALSE(f.Modified); // no setter marks the profile modified
    f.SetModified(true);
    EXPECT_TRUE(f.Modified);

    TOTADeviceLayout l;
    l.Width = 5;
    f.SetDeviceLayout(doUpsideDown, l);
    l.Width = 6; // the profile keeps a copy
    EXPECT_EQ(f.GetDeviceLayout(doUpsideDown).Width, 5);
    f.SetDeviceLayout(TOTADeviceOrientation(7), l); // outside 0..3: nothing
    // Reading outside the range gives a default layout, not the one with Width 6 just offered, and
    // touches no stored orientation.
    EXPECT_EQ(f.GetDeviceLayout(TOTADeviceOrientation(7)), TOTADeviceLayout());

    FakeDevice device;
    // The profile still holds the values set above (tablet, iOS, list order 3, version 17.2), so
    // the checks below can tell copied, cleared and untouched fields apart.
    PopulateDevice(device, f);
    EXPECT_EQ(f.InternalName(), QStringLiteral("MyPhone"));
    EXPECT_EQ(f.DisplayName, QStringLiteral("My Phone 5\""));
    EXPECT_TRUE(f.Default);
    EXPECT_FALSE(f.UserData);
    EXPECT_EQ(f.FormFactor, dffPhone);
    EXPECT_EQ(f.OSFamily, osfAndroid);
    EXPECT_EQ(f.ListOrder, 7);
    EXPECT_TRUE(f.OSVersion.isEmpty());               // cleared
    EXPECT_EQ(f.Thumbnail, QStringLiteral("t.cpng")); // not the device's
    // All four orientations are compared, including the upside-down one, whose earlier Width of 5
    // must have been replaced.
    for (int o = 0; o < 4; ++o)
        EXPECT_EQ(f.GetDeviceLayout(TOTADeviceOrientation(o)), device.GetLayout(TOTADeviceOrientation(o))) << o;

    TDeviceSettings s;
    EXPECT_EQ(s.Orientation, doPortrait);
    EXPECT_TRUE(s.Background);
    EXPECT_FALSE(s.Statusbar);
    TOSVersionFeatures v(QStringLiteral("14"), osfAndroid);
    EXPECT_EQ(v.OSVersion(), QStringLiteral("14"));
    EXPECT_EQ(v.OSFamily(), osfAndroid);
}

TEST(DeviceProfilesTest, FormFactorNames)
{
    // The order is part of the contract: the list is indexed by the form factor's value, so a name
    // inserted in the middle would shift the names of those after it.
    EXPECT_EQ(sDeviceFormFactors, (QStringList{"Desktop", "Full Screen", "Phone", "Tablet", "Media Player",
                                               "Automotive", "Industrial", "Embedded", "Watch", "Glasses"}));
    EXPECT_EQ(sDeviceFormFactors[dffWatch], sWatchFormFactor);
    EXPECT_EQ(sOSXPlatformName, QStringLiteral("macOS"));
    EXPECT_EQ(siOSPlatformName, QStringLiteral("iOS"));
    EXPECT_EQ(sLinuxPlatformName, QStringLiteral("Linux"));
}

// Gives an empty array when the file can't be opened, so a caller can't tell that from an empty
// file.
QByteArray readAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a void function and leaves only this one: the calling test goes on after a
// failure. The file is closed on return, so the bytes are written out before the test loads them.
void writeAll(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Failures come in two kinds: no readable file or no target returns false, while a file that is
// read but can't be decoded throws.
TEST(DeviceProfilesTest, ScrambledImagesRefusalsAndTheScrambleByte)
{
    QTemporaryDir dir;
    QImage img(4, 3, QImage::Format_ARGB32);
    // A translucent fill with one opaque pixel off the edge makes a lost alpha channel or shifted
    // rows visible. ARGB32 isn't premultiplied, so PNG keeps these values exactly.
    img.fill(QColor(1, 2, 3, 200));
    img.setPixel(1, 1, qRgba(250, 0, 0, 255));
    const QString png = dir.filePath(QStringLiteral("phone.png"));
    ASSERT_TRUE(img.save(png, "PNG"));
    const QByteArray bytes = readAll(png);
    // One byte, the same length, its own inverse.
    const QByteArray scrambled = ScrambleCpng(bytes);
    EXPECT_EQ(scrambled.size(), bytes.size());
    // The casts matter: a PNG starts with 0x89, which is negative where char is signed and would
    // be sign-extended before the XOR and the comparison.
    EXPECT_EQ(quint8(scrambled[0]), quint8(bytes[0]) ^ kCpngScramble);
    // XOR with the same byte twice restores the input, so one function both scrambles and
    // unscrambles.
    EXPECT_EQ(ScrambleCpng(scrambled), bytes);
    const QString cpng = dir.filePath(QStringLiteral("phone.CPNG")); // the extension in any case
    writeAll(cpng, scrambled);

    Zuv::TBitmap bitmap;
    ASSERT_TRUE(LoadEncryptedImage(&bitmap, cpng));
    // QImage's comparison also looks at the pixel format, so the loaded image is converted to the
    // format of the original first.
    EXPECT_EQ(bitmap.Image().convertToFormat(QImage::Format_ARGB32), img);
    ASSERT_TRUE(LoadEncryptedImage(&bitmap, png)); // a plain PNG loads unchanged
    EXPECT_EQ(bitmap.Image().convertToFormat(QImage::Format_ARGB32), img);
    TPicture picture;
    ASSERT_TRUE(LoadEncryptedImage(&picture, cpng));
    // The kind is PNG although the file name ends in ".CPNG".
    EXPECT_EQ(picture.Graphic(), TPicture::pkPng);
    EXPECT_EQ(picture.Image()->convertToFormat(QImage::Format_ARGB32), img);

    // Missing files, directories named like images and nil targets: false.
    const QString missing = dir.filePath(QStringLiteral("none.cpng"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.cpng")));
    for (const QString& name : {missing, dir.filePath(QStringLiteral("folder.cpng")), QString()}) {
        EXPECT_FALSE(LoadEncryptedImage(&bitmap, name)) << name.toStdString();
        EXPECT_FALSE(LoadEncryptedImage(&picture, name)) << name.toStdString();
    }
    // The casts choose the overload; a bare nullptr would be ambiguous.
    EXPECT_FALSE(LoadEncryptedImage(static_cast<Zuv::TBitmap*>(nullptr), cpng));
    EXPECT_FALSE(LoadEncryptedImage(static_cast<TPicture*>(nullptr), cpng));

    // A damaged picture raises the graphic library's error.
    const QString damaged = dir.filePath(QStringLiteral("damaged.cpng"));
    // The bytes are cut first and scrambled afterwards, so unscrambling yields a proper PNG
    // beginning whose data breaks off halfway.
    writeAll(damaged, ScrambleCpng(bytes.left(bytes.size() / 2)));
    EXPECT_THROW(LoadEncryptedImage(&bitmap, damaged), Zuv::EBitmapLoadingFailed);
    // The error type depends on the target: a bitmap and a picture throw different exceptions for
    // the same file.
    EXPECT_THROW(LoadEncryptedImage(&picture, damaged), EInvalidGraphic);
    // Unscrambled PNG bytes under ".cpng" are no picture either.
    const QString plain = dir.filePath(QStringLiteral("plain.cpng"));
    // The extension alone decides about unscrambling: real PNG bytes under this name are XORed as
    // well and lose their signature.
    writeAll(plain, bytes);
    EXPECT_THROW(LoadEncryptedImage(&bitmap, plain), Zuv::EBitmapLoadingFailed);
}

// Runs a program; its exit code and output.
int run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    // A program that can't be started, runs longer than 60 seconds or crashes gives -1, which no
    // check here takes for success. In the first two cases out keeps its old content.
    if (!p.waitForFinished(60000)) return -1;
    // Both streams are collected because compare prints its metric to standard error.
    if (out) *out = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TEST(DeviceProfilesTest, AdwaitaIconsThroughCpngCheckedByPngcheckAndImageMagick)
{
    const QString pngcheck = QStandardPaths::findExecutable(QStringLiteral("pngcheck"));
    const QString compare = QStandardPaths::findExecutable(QStringLiteral("compare"));
    if (pngcheck.isEmpty() || compare.isEmpty()) GTEST_SKIP() << "pngcheck or ImageMagick is not installed";
    QStringList icons;
    // At most two icons of each size, so six at most; a size without a folder adds none.
    for (const char* size : {"16x16", "48x48", "256x256"}) {
        QDirIterator it(QStringLiteral("/usr/share/icons/Adwaita/%1").arg(QLatin1String(size)),
                        {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
        for (int i = 0; i < 2 && it.hasNext(); ++i) icons << it.next();
    }
    if (icons.isEmpty()) GTEST_SKIP() << "adwaita-icon-theme has no PNG icons here";
    QTemporaryDir dir;
    for (const QString& icon : std::as_const(icons)) {
        SCOPED_TRACE(icon.toStdString());
        // Each pass reuses the same file names; opening for writing truncates what the previous
        // icon left.
        const QString cpng = dir.filePath(QStringLiteral("icon.cpng"));
        writeAll(cpng, ScrambleCpng(readAll(icon)));
        Zuv::TBitmap bitmap;
        ASSERT_TRUE(LoadEncryptedImage(&bitmap, cpng));
        const QString saved = dir.filePath(QStringLiteral("saved.png"));
        // Saving encodes the picture anew, so the file may differ from the icon byte for byte;
        // hence the comparison by pixels below.
        bitmap.SaveToFile(saved);
        QByteArray out;
        EXPECT_EQ(run(pngcheck, {QStringLiteral("-q"), saved}, &out), 0) << out.constData();
        // "compare -metric AE" prints the number of differing pixels.
        const int rc = run(
            compare,
            {QStringLiteral("-metric"), QStringLiteral("AE"), icon, saved, dir.filePath(QStringLiteral("diff.png"))},
            &out);
        // compare exits with 0 for equal pictures, 1 for different ones and 2 for an error.
        EXPECT_EQ(rc, 0) << out.constData();
        EXPECT_EQ(out.trimmed(), QByteArray("0"));
    }
}

} // namespace
