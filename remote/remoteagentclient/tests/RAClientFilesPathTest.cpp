// The path forms of file transfer: the mirror form on the agent (drive
// letters and local POSIX paths), the removal form, the local mirror
// place of a remote path and the checks that keep it inside the mirror.
#include "RAClientFilesTestSupport.h"

using namespace filetest;

TEST(RAClientPaths, MirrorFormOnTheAgent)
{
    struct Case {
        const char* path;
        bool local;
        const char* mirror;
    };
    const Case cases[] = {
        {"C:\\Work\\app", true, "c__drive\\Work\\app"},
        {"C:/Work/app", true, "c__drive\\Work\\app"},
        {"d:\\x", false, "d__drive\\x"},
        // A local POSIX path never names an absolute path on the agent.
        {"/home/u/a.txt", true, "root__drive\\home\\u\\a.txt"},
        {"\\home\\u\\", true, "root__drive\\home\\u\\"},
        {"rel/x", true, "rel\\x"},
        // A remote POSIX path keeps its form (its mirror lies below the
        // system root at the same relative place).
        {"/usr/include", false, "\\usr\\include"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(TRAClient::FixupDestinationDir(QString::fromUtf8(c.path), c.local), QString::fromUtf8(c.mirror));
    }
    EXPECT_EQ(TRAClient::GetDestinationDir("C:\\p\\a.txt"), "c__drive\\p\\");
    EXPECT_EQ(TRAClient::GetDestinationDir("/home/u/p/a.txt"), "root__drive\\home\\u\\p\\");
    EXPECT_EQ(TRAClient::GetDestinationDir("/home/u/p/../q/a.txt"), "root__drive\\home\\u\\q\\");
}

TEST(RAClientPaths, RemovalForm)
{
    struct Case {
        const char* path;
        const char* form;
    };
    const Case cases[] = {
        {".\\C:\\a\\b.txt", ".\\c__drive\\a\\b.txt"},
        {"./C:/a/b.txt", ".\\c__drive\\a\\b.txt"},
        {".\\C:\\", ".\\C:\\"}, // five characters: left alone
        {".\\/home/u/a.txt", ".\\root__drive\\home\\u\\a.txt"},
        {"c__drive\\a", "c__drive\\a"},
        {"..\\x", "..\\x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(TRAClient::FixupPathNameAndDrive(QString::fromUtf8(c.path)), QString::fromUtf8(c.form));
    }
    // The removal form of ".\" + a local path is where its upload landed.
    EXPECT_EQ(TRAClient::FixupPathNameAndDrive(".\\/home/u/p/a.txt"),
              ".\\" + TRAClient::GetDestinationDir("/home/u/p/a.txt") + "a.txt");
}

TEST(RAClientPaths, NamesOfFolderAndTextStubs)
{
    EXPECT_EQ(TRAClient::FixupDirectoryName("a/b"), "a\\b\\");
    EXPECT_EQ(TRAClient::FixupDirectoryName("a\\b\\"), "a\\b\\");
    EXPECT_EQ(TRAClient::FixupTbdExtension("/m/usr/lib/libz.tbd", false), "/m/usr/lib/libz.dylib");
    EXPECT_EQ(TRAClient::FixupTbdExtension("/m/Foo.framework/Foo.tbd", true), "/m/Foo.framework/Foo");
    EXPECT_EQ(TRAClient::FixupTbdExtension("/m/LIBC.TBD", false), "/m/LIBC.dylib");
    EXPECT_EQ(TRAClient::FixupTbdExtension("/m/a.h", false), "/m/a.h");
    EXPECT_EQ(TRAClient::FixupTbdExtension("/m/a.tbd.h", true), "/m/a.tbd.h");
}

TEST(RAClientPaths, FileSetSyntaxThroughTheClient)
{
    QString dir;
    bool sub = true;
    std::optional<QJsonArray> list;
    EXPECT_TRUE(TRAClient::HasFileFilter("C:\\p\\**\\*.*", dir, sub, list));
    EXPECT_EQ(dir, "C:\\p\\");
    EXPECT_TRUE(sub);
    EXPECT_FALSE(list.has_value());
    EXPECT_TRUE(TRAClient::HasFileFilter("/home/u/p/*.txt", dir, sub, list));
    EXPECT_EQ(dir, "\\home\\u\\p\\");
    EXPECT_FALSE(sub);
    EXPECT_EQ(list, QJsonArray{"*.txt"});
    EXPECT_FALSE(TRAClient::HasFileFilter("*.txt", dir, sub, list));
    QString name;
    bool all = false;
    EXPECT_TRUE(TRAClient::HasFrameworkFilter("/S/Frameworks/Foo,*", dir, name, all));
    EXPECT_EQ(dir, "\\S\\Frameworks\\");
    EXPECT_EQ(name, "Foo");
    EXPECT_TRUE(all);
}

TEST(RAClientPaths, LocalPlaceOfARemotePath)
{
    Dirs d;
    const QString root = QFileInfo(d.path("mirror")).absoluteFilePath();
    TRAClient client("box");
    client.SetSysRoot(root);
    const QString mirror = QFileInfo(root).canonicalFilePath();
    EXPECT_EQ(client.FormFileName("\\usr\\include\\a.h"), mirror + "/usr/include/a.h");
    EXPECT_EQ(client.FormFileName("c__drive\\Work\\a.h"), mirror + "/c__drive/Work/a.h");
    EXPECT_EQ(client.FormFileName("\\usr\\include\\"), mirror + "/usr/include/");
    // The SDK's own path is not repeated below the root.
    client.SetSDKPath("/Users/jo/SDKs/MacOSX.sdk", "MacOSX");
    EXPECT_EQ(client.FormFileName("\\Users\\jo\\SDKs\\MacOSX.sdk\\usr\\lib\\libz.dylib"),
              mirror + "/usr/lib/libz.dylib");
    // Nothing outside the root: "..", empty parts, a link in the mirror
    // that leads out.
    EXPECT_EQ(client.FormFileName("\\usr\\..\\..\\etc\\passwd"), QString());
    EXPECT_EQ(client.FormFileName("\\usr\\\\x"), QString());
    ASSERT_TRUE(QFile::link(d.path("outside"), root + "/out"));
    QDir().mkpath(d.path("outside"));
    EXPECT_EQ(client.FormFileName("\\out\\x.h"), QString());

    // Destination folders: relative and "\"-rooted ones below the root,
    // POSIX absolute ones as they stand.
    EXPECT_EQ(client.FixupRelativePathIfNeeded("inc/"), QFileInfo(root).absoluteFilePath() + "/inc/");
    EXPECT_EQ(client.FixupRelativePathIfNeeded("\\usr\\inc"), QFileInfo(root).absoluteFilePath() + "/usr/inc");
    EXPECT_EQ(client.FixupRelativePathIfNeeded(d.path("dest")), d.path("dest"));
    EXPECT_EQ(client.FixupRelativePathIfNeeded(QString()), QString());
}

TEST(RAClientPaths, DisconnectedClientDoesNothingAndKeepsTheLastError)
{
    Dirs d;
    Write(d.path("a.txt"), "a");
    TRAClient client("box");
    client.SetSysRoot(d.path("mirror"));
    EXPECT_FALSE(client.PutFile(d.path("a.txt"), 0, QString(), nullptr));
    EXPECT_FALSE(client.PutFiles(d.path(""), true, nullptr, nullptr));
    EXPECT_FALSE(client.GetFile("/x/a.txt", nullptr));
    EXPECT_FALSE(client.GetFiles("/x", true, QString(), nullptr, nullptr));
    EXPECT_FALSE(client.RemoveRemoteFile("a.txt", nullptr));
    EXPECT_TRUE(client.ListFiles("/", 0x10, true).isEmpty());
    TDateTime t = 1;
    std::int64_t size = 1;
    EXPECT_FALSE(client.FileExists("/x", t, size));
    EXPECT_EQ(client.GetLastErrNo(), 0);
    EXPECT_TRUE(client.GetLastError().isEmpty());
    // An empty framework name is refused before anything else.
    EXPECT_FALSE(client.GetFrameworkFiles("/S", "", false, nullptr, nullptr));
    EXPECT_EQ(client.GetLastErrNo(), 15);
    EXPECT_EQ(client.GetLastError(), "Invalid framework");
    // Local information works in every state; milliseconds are dropped
    // for targets other than Win32/Win64.
    SetTime(d.path("a.txt"), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 500)));
    EXPECT_TRUE(client.GetFileInfo(d.path("a.txt"), t, size));
    EXPECT_EQ(size, 1);
    EXPECT_EQ(kx::toQDateTime(t), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    client.SetPlatform("Win64");
    EXPECT_TRUE(client.GetFileInfo(d.path("a.txt"), t, size));
    EXPECT_EQ(kx::toQDateTime(t), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 500)));
    EXPECT_FALSE(client.GetFileInfo(d.path("none"), t, size));
}
