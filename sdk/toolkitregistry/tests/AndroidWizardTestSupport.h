// Fixtures of the Android SDK wizard and options frame tests: SDK, NDK and
// JDK trees of our own, the stand-in android tool answering "list targets
// -c" through the local agent, and waiting for the wizard's threads.
#pragma once

#include "SDKTestSupport.h"

#include "../AndroidSDKWizardPages.h"

#include "hostcore/RegistryView.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace wizardtest {

using namespace AndroidSDKWizard;

inline void touch(const QString& path, const QByteArray& bytes = QByteArray("x"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    f.write(bytes);
}

// An SDK: version file, the Linux tools in their default places when
// `defaults`, else deeper down (found only by a search); the android tool
// is the stand-in with the given target output and delay.
inline void makeSDK(const QString& sdk, bool defaults, const QByteArray& targets = "android-21\nandroid-26\n",
                    int sleepMs = 0)
{
    touch(sdk + "/tools/source.properties", "Pkg.Revision=25.2.5\n");
    const QString tools = defaults ? sdk + "/tools/" : sdk + "/build-tools/26.0.1/";
    const QString platformTools = defaults ? sdk + "/platform-tools/" : sdk + "/build-tools/26.0.1/";
    touch(tools + "zipalign");
    touch(platformTools + "adb");
    touch(platformTools + "aapt");
    QDir().mkpath(sdk + "/tools");
    const QString tool = sdk + "/tools/android";
    ASSERT_TRUE(QFile::link(QFile::decodeName(qgetenv("KX_FAKESDKTOOL")), tool));
    QJsonObject rule{{"args", QJsonArray{"list", "targets", "-c"}}, {"stdout", QString::fromUtf8(targets)}};
    if (sleepMs > 0) rule.insert("sleepMs", sleepMs);
    touch(tool + ".json", QJsonDocument(QJsonObject{{"rules", QJsonArray{rule}}}).toJson());
}

// An NDK: two toolchains (4.8 and 4.9), three API levels, two STL
// versions, two gdbservers of which only one is the ARM one.
inline void makeNDK(const QString& ndk)
{
    touch(ndk + "/build/core/init.mk");
    for (const char* v : {"4.8", "4.9"}) {
        const QString bin = ndk + "/toolchains/arm-linux-androideabi-" + v + "/prebuilt/linux-x86_64/bin/";
        touch(bin + "arm-linux-androideabi-ld");
        touch(bin + "arm-linux-androideabi-strip");
    }
    for (const char* level : {"android-9", "android-19", "android-21"})
        for (const char* arch : {"arch-arm", "arch-x86"})
            touch(ndk + "/platforms/" + level + "/" + arch + "/usr/lib/crtbegin_so.o");
    touch(ndk + "/platforms/android-19/arch-arm/usr/lib/libandroid.so");
    for (const char* v : {"4.8", "4.9"})
        touch(ndk + "/sources/cxx-stl/gnu-libstdc++/" + v + "/libs/armeabi-v7a/libgnustl_static.a");
    touch(ndk + "/prebuilt/a-x86/gdbserver", "<architecture>i386</architecture>");
    touch(ndk + "/prebuilt/android-arm/gdbserver/gdbserver", "gdbserver <architecture>arm</architecture>");
}

inline void makeJDK(const QString& jdk)
{
    touch(jdk + "/bin/keytool");
    touch(jdk + "/bin/jarsigner");
}

// Runs the event loop until `done` holds (at most a minute).
inline bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 60000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

inline bool pageSettled(TAndroidSDKWizardPage2* p) { return !p->SearchesRunning() && !p->ListingRunning(); }

class AndroidWizardTest : public SDKTest {
protected:
    void SetUp() override
    {
        SDKTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        qunsetenv("JAVA_HOME");
        TMachineRegistry(rv64).DeleteKey("SOFTWARE");
        TMachineRegistry(rv32).DeleteKey("SOFTWARE");
        AndroidSDKWizard::initialization();
    }
    void TearDown() override
    {
        AndroidSDKWizard::finalization();
        qunsetenv("JAVA_HOME");
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        SDKTest::TearDown();
    }
    QString path(const QString& sub) const { return tmp.filePath(sub); }

    // A wizard with its roots, and its page 2 created (not shown).
    static IPtr<TAndroidPlatformSDKWizard> wizardWithRoots(const QString& sdk, const QString& ndk, const QString& jdk)
    {
        IPtr<TAndroidPlatformSDKWizard> w(new TAndroidPlatformSDKWizard);
        w->SetSDKBasePath(sdk);
        w->SetNDKBasePath(ndk);
        w->SetJavaBasePath(jdk);
        w->GetNextPage(w->GetFirstPage());
        return w;
    }

    QTemporaryDir tmp;
};

} // namespace wizardtest
