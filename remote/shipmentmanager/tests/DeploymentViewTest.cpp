// The deployment view's model without widgets: path joining, operation
// codes, platform membership, cell texts, the platform and configuration
// filters, the local half of the comparison cache, the Deploy rule and the
// header sort.
#include "DeploymentTestSupport.h"

#include "shipmentmanager/DeploymentView.h"

#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ToolsAPI.h"

namespace {

// Checks the rules of the deployment view's model by calling it directly, without an agent. Path
// joining, operation codes and platform membership are static functions fed with plain values or a
// single file entry. The other tests use an Android project that also supports Linux64 and Win32:
// they add entries to its deployment list, set the model's public fields to stand for the user's
// choices, and read back visible files, cell texts or cache entries. Remote states are put into
// the cache by hand.
TEST(DeploymentViewPaths, FixPathJoinsRelativeFoldersToTheBase)
{
    // An empty path yields the base, and a path starting with a tilde, a separator or a drive
    // ignores the base. The result ends in one separator, which is a slash where the text already
    // uses slashes and a backslash otherwise: "~/apps" becomes "~/apps/", but "~" becomes "~\".
    // Only an empty path with an empty base stays empty.
    struct Case {
        const char *path, *base, *expected;
    } const cases[] = {
        {"", "Project1", "Project1\\"},
        {"", "Project1\\", "Project1\\"},
        {"Contents\\MacOS\\", "Project1", "Project1\\Contents\\MacOS\\"},
        {"lib", "Project1\\", "Project1\\lib\\"},
        {"lib/x", "Project1/", "Project1/lib/x/"},
        {"~/apps", "Project1", "~/apps/"},
        {"~", "Project1", "~\\"},
        {"/opt/app", "Project1", "/opt/app/"},
        {"\\rooted", "Project1", "\\rooted\\"},
        {"C:\\x", "Project1", "C:\\x\\"},
        {"sub", "", "sub\\"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDeploymentViewModel::FixPath(c.path, c.base), c.expected) << c.path << " | " << c.base;
}

TEST(DeploymentViewPaths, OperationCodeOfAddedFiles)
{
    // The platform decides here, not the name: Linux64 gives 1 with or without a script extension,
    // and the other platforms give 6 even for "run.sh".
    struct Case {
        const char *platform, *name;
        int op;
    } const cases[] = {
        {"Win32", "run.sh", 6}, {"Win64", "tool", 6},     {"Linux64", "run.sh", 1}, {"Linux64", "RUN.SH", 1},
        {"Linux64", "tool", 1}, {"Android", "lib.so", 6}, {"OSX64", "a.txt", 6},    {"iOSDevice64", "x.shx", 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDeploymentViewModel::OperationFor(c.platform, c.name), c.op) << c.platform << " " << c.name;
}

class DeploymentViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::setKnownPlatforms(kx::standardPlatformNames());
        // With Android, which the project is created for, these make three project platforms.
        // iOSDevice64 and OSX64 are left out on purpose, for the tests that need a platform the
        // project lacks.
        platforms()->SetSupported(QStringLiteral("Linux64"), true);
        platforms()->SetSupported(QStringLiteral("Win32"), true);
        model.SetProject(p.project);
    }
    void TearDown() override
    {
        kx::closeAllProjects();
        kx::resetIDEServices();
    }
    IPtr<IOTAProjectPlatforms> platforms() const { return Supports<IOTAProjectPlatforms>(p.project); }
    // A file of the list for a configuration, in the platforms given.
    IPtr<IProjectDeploymentFile> file(const QString& local, const QString& configuration, const QStringList& in)
    {
        // The first platform given creates the entry, and value(0) yields an empty string instead
        // of failing when the list is empty. The loop below then enables every platform given, the
        // first included.
        const auto f = p.deployment()->CreateFile(configuration, in.value(0), local);
        f->SetDeploymentClass(QStringLiteral("File"));
        for (const QString& platform : in) f->SetEnabled(platform, true);
        return f;
    }
    // Keeps the order of the files, so comparing the result checks the order of the rows too.
    static QStringList names(const TDeploymentFiles& files)
    {
        QStringList r;
        for (const auto& f : files) r << f->GetLocalName();
        return r;
    }

    TDeployProject p{QStringLiteral("Android")};
    TDeploymentViewModel model;
};

TEST_F(DeploymentViewTest, StartsWithTheProjectsPlatformAndConfiguration)
{
    EXPECT_EQ(model.FActivePlatform, "Android");
    EXPECT_EQ(model.FConfiguration, p.project->GetCurrentConfiguration());
    EXPECT_FALSE(model.FConfiguration.isEmpty());
    EXPECT_TRUE(model.Deployment());
    EXPECT_EQ(model.ProjectPlatforms().size(), 3);
}

TEST_F(DeploymentViewTest, PlatformMembershipAndAddingAPlatform)
{
    const auto f = file(QStringLiteral("bin\\tool.sh"), QStringLiteral("Debug"), {QStringLiteral("Android")});
    // An empty platform and the host's text for all platforms both match whatever the file is
    // enabled for. Real platform names are compared without regard to case.
    EXPECT_TRUE(TDeploymentViewModel::IsInPlatform(QString(), f));
    EXPECT_TRUE(TDeploymentViewModel::IsInPlatform(sAllPlatforms, f));
    EXPECT_TRUE(TDeploymentViewModel::IsInPlatform(QStringLiteral("android"), f));
    EXPECT_FALSE(TDeploymentViewModel::IsInPlatform(QStringLiteral("Linux64"), f));
    // "all platforms" is not the host's text: it is matched as a platform.
    EXPECT_FALSE(TDeploymentViewModel::IsInPlatform(QStringLiteral("all platforms"), f));

    f->SetRemoteName(QStringLiteral("Android"), QStringLiteral("renamed.sh"));
    // The new platform gets its remote name from the local name without its folder, "bin\tool.sh"
    // giving "tool.sh". The name set for Android is not carried over.
    TDeploymentViewModel::AddPlatform(QStringLiteral("Linux64"), f);
    EXPECT_TRUE(TDeploymentViewModel::IsInPlatform(QStringLiteral("Linux64"), f));
    EXPECT_EQ(f->GetRemoteName(QStringLiteral("Linux64")), "tool.sh");
    // Already in it: the remote name stays.
    TDeploymentViewModel::AddPlatform(QStringLiteral("Android"), f);
    EXPECT_EQ(f->GetRemoteName(QStringLiteral("Android")), "renamed.sh");
}

TEST_F(DeploymentViewTest, CellTexts)
{
    // Linux64 is enabled first, yet the platforms cell reads "[Android,Linux64]", so the cell does
    // not follow the order of enabling.
    const auto f = file(QStringLiteral("bin\\Debug\\tool.sh"), QStringLiteral("Debug"),
                        {QStringLiteral("Linux64"), QStringLiteral("Android")});
    // Overwrite and the remote columns are kept per platform, and the cells show those of the
    // active one, here Android. The second file leaves the flag alone and reads "Always".
    f->SetOverwrite(QStringLiteral("Android"), false);
    const auto g = file(QStringLiteral("lib.so"), QString(), {QStringLiteral("Android")});
    g->SetRemoteDir(QStringLiteral("Android"), QStringLiteral("library\\lib\\armeabi\\"));
    g->SetRemoteName(QStringLiteral("Android"), QStringLiteral("libx.so"));

    // The first file has no remote folder or name set, so its cells fall back to ".\" and the
    // local file name. The second sets both and shows them as they are. An empty configuration
    // stays an empty cell.
    struct Case {
        IPtr<IProjectDeploymentFile> file;
        int column;
        const char* text;
    } const cases[] = {
        {f, colLocalPath, "bin\\Debug\\"},
        {f, colLocalName, "tool.sh"},
        {f, colType, "File"},
        {f, colConfiguration, "Debug"},
        {f, colPlatforms, "[Android,Linux64]"},
        {f, colRemotePath, ".\\"},
        {f, colRemoteName, "tool.sh"},
        {f, colRemoteStatus, "Not Connected"},
        {f, colOverwrite, "Never"},
        {g, colLocalPath, ""},
        {g, colConfiguration, ""},
        {g, colPlatforms, "[Android]"},
        {g, colRemotePath, "library\\lib\\armeabi\\"},
        {g, colRemoteName, "libx.so"},
        {g, colOverwrite, "Always"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.CellText(c.file, c.column), c.text) << qPrintable(c.file->GetLocalName()) << " " << c.column;
    // A new column needs a caption as well, or the two counts part.
    EXPECT_EQ(DeploymentColumnCaptions().size(), int(colCount));
}

TEST_F(DeploymentViewTest, RemoteStatusTextsFollowTheCacheWhileConnected)
{
    const auto f = file(QStringLiteral("a.txt"), QStringLiteral("Debug"), {QStringLiteral("Android")});
    model.FConnected = true;
    EXPECT_EQ(model.CellText(f, colRemoteStatus), "Unknown"); // no entry
    // 17 stands for a value outside the listed states; it must read "Unknown" just like an entry
    // that was not compared.
    const std::pair<int, const char*> states[] = {
        {rfsSame, "Same"},          {rfsNewer, "Newer"},         {rfsOlder, "Older"},
        {rfsNotFound, "Not Found"}, {rfsNotCompared, "Unknown"}, {17, "Unknown"},
    };
    for (const auto& [state, text] : states) {
        // The cache is keyed by local name, so each insert replaces the entry of the round before.
        model.FFileCache.insert(QStringLiteral("a.txt"), {state, true});
        EXPECT_EQ(model.CellText(f, colRemoteStatus), text) << state;
    }
    // The connected flag is still set here, so a connection being made takes precedence over it
    // and over the cached state.
    model.FConnecting = true;
    EXPECT_EQ(model.CellText(f, colRemoteStatus), "Not Connected");
}

TEST_F(DeploymentViewTest, PlatformFilterAndAllPlatforms)
{
    file(QStringLiteral("android.so"), QStringLiteral("Debug"), {QStringLiteral("Android")});
    file(QStringLiteral("linux.so"), QStringLiteral("Debug"), {QStringLiteral("Linux64")});
    file(QStringLiteral("ios.a"), QStringLiteral("Debug"), {QStringLiteral("iOSDevice64")}); // not a project platform
    model.FActivePlatform = QStringLiteral("Android");
    EXPECT_EQ(names(model.VisibleFiles(QStringLiteral("Debug"))), QStringList{"android.so"});
    // All platforms means those of the project, not every platform a file may name, which is why
    // "ios.a" stays hidden.
    model.FActivePlatform = sAllPlatforms;
    EXPECT_EQ(names(model.VisibleFiles(QStringLiteral("Debug"))), (QStringList{"android.so", "linux.so"}));
}

TEST_F(DeploymentViewTest, ConfigurationFilterWalksParentsBothWays)
{
    // A file without a configuration counts as belonging to Base.
    file(QStringLiteral("base.txt"), QString(), {QStringLiteral("Android")});
    file(QStringLiteral("debug.txt"), QStringLiteral("Debug"), {QStringLiteral("Android")});
    // Written in lower case to show that it still matches the project's "Release".
    file(QStringLiteral("release.txt"), QStringLiteral("release"), {QStringLiteral("Android")});
    file(QStringLiteral("other.txt"), QStringLiteral("Profiling"),
         {QStringLiteral("Android")}); // no such configuration
    // A selected configuration shows its own files, those of its parents and those of its
    // children, but not those of its siblings. Debug therefore brings in "base.txt" and leaves out
    // "release.txt", while Base shows all three. An unknown selection shows nothing, not even the
    // files of Base.
    struct Case {
        const char* selected;
        QStringList shown;
    } const cases[] = {
        {"Debug", {"base.txt", "debug.txt"}},
        {"Release", {"base.txt", "release.txt"}},
        {"Base", {"base.txt", "debug.txt", "release.txt"}},
        {"Nothing", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(names(model.VisibleFiles(c.selected)), c.shown) << c.selected;

    // A platform the project is not set up for lists nothing.
    model.FActivePlatform = QStringLiteral("OSX64");
    file(QStringLiteral("mac.txt"), QStringLiteral("Debug"), {QStringLiteral("OSX64")});
    EXPECT_TRUE(model.VisibleFiles(QStringLiteral("Debug")).isEmpty());
}

TEST_F(DeploymentViewTest, LocalHalfOfTheCacheGreyRowsAndTheDeployRule)
{
    // A local name with the platform and configuration macros, one plain
    // file and one missing file.
    const QString folder = QFileInfo(p.project->GetFileName()).absolutePath();
    writeText(folder + QStringLiteral("/Android/Debug/libP.so"), "so");
    writeText(folder + QStringLiteral("/readme.txt"), "text");
    // The macros expand with the model's configuration and active platform, so this has to be
    // Debug for the local name to lead to Android/Debug/libP.so.
    model.FConfiguration = QStringLiteral("Debug");
    const auto lib = file(QStringLiteral("$(Platform)\\$(Configuration)\\libP.so"), QStringLiteral("Debug"),
                          {QStringLiteral("Android")});
    const auto readme = file(QStringLiteral("readme.txt"), QStringLiteral("Debug"), {QStringLiteral("Android")});
    const auto missing = file(QStringLiteral("gone.txt"), QStringLiteral("Debug"), {QStringLiteral("Android")});
    const auto elsewhere = file(QStringLiteral("linux.txt"), QStringLiteral("Debug"), {QStringLiteral("Linux64")});

    EXPECT_EQ(model.ExpandedLocalPath(lib), folder + QStringLiteral("/Android/Debug/libP.so"));
    model.GatherInformation();
    // The key is the local name as written, macros included, not the expanded path. The second
    // value tells whether the local file exists.
    EXPECT_EQ(model.FFileCache.value(lib->GetLocalName()), (TFileState{rfsNotCompared, true}));
    EXPECT_EQ(model.FFileCache.value(readme->GetLocalName()), (TFileState{rfsNotCompared, true}));
    EXPECT_EQ(model.FFileCache.value(missing->GetLocalName()), (TFileState{rfsNotCompared, false}));
    EXPECT_FALSE(model.FFileCache.contains(elsewhere->GetLocalName())); // outside the platform shown
    EXPECT_FALSE(model.IsGreyed(lib));
    // A row is grey either because its entry says the local file is missing or because it has no
    // entry at all, as with the Linux64 file.
    EXPECT_TRUE(model.IsGreyed(missing));
    EXPECT_TRUE(model.IsGreyed(elsewhere));

    // One row that can be deployed is enough for the whole selection. Rows that are all grey, or
    // no rows, leave Deploy disabled.
    EXPECT_TRUE(model.DeployEnabled({missing, readme}));
    EXPECT_FALSE(model.DeployEnabled({missing, elsewhere}));
    EXPECT_FALSE(model.DeployEnabled({}));

    // Gathering again starts from an empty cache.
    QFile::remove(folder + QStringLiteral("/readme.txt"));
    model.GatherInformation();
    EXPECT_TRUE(model.IsGreyed(readme));
}

TEST_F(DeploymentViewTest, SortComparesTextsWithoutCaseAndOverwriteAsBooleanText)
{
    const auto a = file(QStringLiteral("Alpha.txt"), QStringLiteral("Debug"), {QStringLiteral("Android")});
    const auto b = file(QStringLiteral("beta.txt"), QStringLiteral("Debug"), {QStringLiteral("Android")});
    EXPECT_LT(model.CompareRows(a, b, colLocalName), 0);
    EXPECT_GT(model.CompareRows(b, a, colLocalName), 0);
    // Both files are in Debug; equal cells give zero, with no fallback to another column.
    EXPECT_EQ(model.CompareRows(a, b, colConfiguration), 0);
    // Only the first file is changed. The second keeps the flag set as it is on creation, so the
    // two rows differ.
    a->SetOverwrite(QStringLiteral("Android"), false);
    // A set flag ("Always") sorts before a clear one.
    EXPECT_GT(model.CompareRows(a, b, colOverwrite), 0);
    EXPECT_LT(model.CompareRows(b, a, colOverwrite), 0);
}

} // namespace
