// Test entry point: a headless Qt application and a private home for the
// settings store and the user folders, so that no test sees another's state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>

#include <ctime>
#include <cstring>

extern const char* const kxTestEnv[]; // generated per test executable

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 0; kxTestEnv[i]; ++i) {
        const char* eq = std::strchr(kxTestEnv[i], '=');
        if (!eq) continue;
        setenv(std::string(kxTestEnv[i], eq).c_str(), eq + 1, 1);
    }
    setenv("TZ", "UTC", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    const QByteArray h = home.path().toUtf8();
    setenv("HOME", h.constData(), 1);
    setenv("XDG_CONFIG_HOME", (h + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (h + "/.local/share").constData(), 1);
    setenv("KPX_SETTINGS_FILE", (h + "/.config/Vantrel/KPX/20.0/settings.json").constData(), 1);
    setenv("KX_TEST_HOME", h.constData(), 1);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
