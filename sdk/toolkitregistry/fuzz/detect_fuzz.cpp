// libFuzzer harness of the files the SDK detection reads from an installed
// SDK: the first byte chooses what the rest is taken as.
//
//   0  an Android SDK's "tools/source.properties" (GetAndroidSDKVersion)
//   1  a Windows 10 SDK's "SDKManifest.xml" (GetWin10SDKVersion)
//
// Every run works in one private folder.
#include "toolkitregistry/AndroidSDKFinder.h"
#include "toolkitregistry/WindowsSDKUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* gDetectDir = nullptr;

void writeDetectFile(const QString& path, const uint8_t* data, size_t size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    if (!gDetectDir) gDetectDir = new QTemporaryDir;
    const QString root = gDetectDir->path();
    switch (data[0] % 2) {
    case 0: {
        writeDetectFile(root + "/sdk/tools/source.properties", data + 1, size - 1);
        QString version;
        if (!AndroidSDKFinder::TAndroidSDKFinder::GetAndroidSDKVersion(root + "/sdk", version)) std::abort();
        // The version is one line's text: it never holds a line break.
        if (version.contains(QLatin1Char('\n'))) std::abort();
        break;
    }
    case 1: {
        writeDetectFile(root + "/kit/SDKManifest.xml", data + 1, size - 1);
        const QString manifest = WindowsSDKUtils::FindWin10SDKManifestXMLFile(root + "/kit");
        if (manifest.isEmpty()) std::abort();
        const QString fromFile = WindowsSDKUtils::GetWin10SDKVersion(manifest);
        const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
        if (fromFile != WindowsSDKUtils::GetWin10SDKVersionFromData(bytes)) std::abort();
        break;
    }
    }
    return 0;
}
