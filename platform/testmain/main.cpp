// Test entry point: a headless Qt application, a fixed time zone and a
// private home for every test case (settings store, user folders), so that
// no case sees another's files or environment, whether ctest runs it in a
// process of its own or together with the rest of its suite.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QtMessageHandler gQtHandler = nullptr;

// Qt's complaints about a timer (stopped after its object went, or from a
// thread not its own) come long before the damage they do to the heap shows:
// they are written with the stack that made them, so a run in which one
// appears says whose timer it was.
void traceTimerErrors(QtMsgType Type, const QMessageLogContext& Context, const QString& Message)
{
    if (Type == QtWarningMsg
        && (Message.startsWith(QLatin1String("QObject::killTimer"))
            || Message.startsWith(QLatin1String("QObject::startTimer"))
            || Message.startsWith(QLatin1String("QBasicTimer"))
            || Message.startsWith(QLatin1String("QObject::~QObject: Timers")))) {
        void* frames[64];
        const int n = backtrace(frames, 64);
        std::fprintf(stderr, "%s\nThe stack of the timer's use:\n", Message.toLocal8Bit().constData());
        backtrace_symbols_fd(frames, n, STDERR_FILENO);
    }
    if (gQtHandler) gQtHandler(Type, Context, Message);
    else std::fprintf(stderr, "%s\n", Message.toLocal8Bit().constData());
}

// The environment the build wrote for this program, one NAME=value per line
// in "<program>.env" beside it.
void loadProgramEnvironment()
{
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 5);
    if (n <= 0) return;
    std::strcpy(exe + n, ".env");
    std::FILE* f = std::fopen(exe, "r");
    if (!f) return;
    char line[8192];
    while (std::fgets(line, sizeof line, f)) {
        line[std::strcspn(line, "\n")] = 0;
        char* eq = std::strchr(line, '=');
        if (!eq || eq == line) continue;
        *eq = 0;
        setenv(line, eq + 1, 1);
    }
    std::fclose(f);
}

void setHome(const QByteArray& h)
{
    setenv("HOME", h.constData(), 1);
    setenv("XDG_CONFIG_HOME", (h + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (h + "/.local/share").constData(), 1);
    setenv("KPX_SETTINGS_FILE", (h + "/.config/Vantrel/KPX/20.0/settings.json").constData(), 1);
    setenv("KX_TEST_HOME", h.constData(), 1);
}

std::map<std::string, std::string> environment()
{
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) env.emplace(std::string(*e, std::size_t(eq - *e)), std::string(eq + 1));
    }
    return env;
}

// Puts the environment back as it was, touching only what changed.
void restoreEnvironment(const std::map<std::string, std::string>& saved)
{
    for (const auto& [name, value] : environment())
        if (!saved.count(name)) unsetenv(name.c_str());
    for (const auto& [name, value] : saved) {
        const char* now = getenv(name.c_str());
        if (!now || value != now) setenv(name.c_str(), value.c_str(), 1);
    }
}

// Tells every loaded library that keeps state read from the home (the
// host's settings store, ...) that the home changed: each may export
// `extern "C" void kxTestHomeChanged()`, which forgets that state.
void announceHomeChange()
{
    using Hook = void (*)();
    std::set<Hook> hooks;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            void* handle =
                dlopen(info->dlpi_name && *info->dlpi_name ? info->dlpi_name : nullptr, RTLD_LAZY | RTLD_NOLOAD);
            if (!handle) return 0;
            if (void* f = dlsym(handle, "kxTestHomeChanged"))
                static_cast<std::set<Hook>*>(data)->insert(reinterpret_cast<Hook>(f));
            dlclose(handle);
            return 0;
        },
        &hooks);
    for (Hook h : hooks) h();
}

// Gives each test case a fresh home and puts the environment back after it.
class PrivateHomes : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        saved_ = environment();
        home_ = std::make_unique<QTemporaryDir>();
        if (!home_->isValid()) {
            std::fprintf(stderr, "no private home: %s\n", qPrintable(home_->errorString()));
            std::abort();
        }
        setHome(home_->path().toUtf8());
        announceHomeChange();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        restoreEnvironment(saved_);
        announceHomeChange();
        home_.reset();
    }

private:
    std::map<std::string, std::string> saved_;
    std::unique_ptr<QTemporaryDir> home_;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the cases (ctest's discovery) needs no application.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    loadProgramEnvironment();
    setenv("TZ", "UTC", 1);
    tzset();
    // Off-screen unless a test runs itself again on another platform (a
    // private X display, say) and says so.
    const char* platform = getenv("KX_TEST_QPA_PLATFORM");
    setenv("QT_QPA_PLATFORM", platform && *platform ? platform : "offscreen", 1);
    // A home for the process as well, for what runs outside the cases.
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    setHome(home.path().toUtf8());
    const QByteArray runtime = home.path().toUtf8() + "/run";
    if (mkdir(runtime.constData(), 0700) == 0) setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    gQtHandler = qInstallMessageHandler(traceTimerErrors);
    QApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PrivateHomes);
    return RUN_ALL_TESTS();
}
