// The search for a built Android service's files over real folders: the
// library, archive, project and data-module unit of a service; one leading
// "lib" taken from the file name only; registered services passed over; a
// link loop that ends; project files that are not read (malformed, with a
// document type, naming no service class) and units outside the project's
// folder.
#include "ornithandroidsvc/ServiceFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

using namespace AndroidServiceFiles;

namespace {

// Parent folders are made first because QFile does not create them. The default text leaves an
// empty file, enough where only the name counts. A failed ASSERT_TRUE returns from this helper
// alone, so the calling test runs on.
void sfWrite(const QString& Path, const QByteArray& Text = QByteArray())
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(Path);
    f.write(Text);
}

// Include and DesignClass go in as raw XML, so neither may hold markup characters. The reference
// to Other.pas has no DesignClass, which catches a reader that simply takes the first reference.
QByteArray sfProject(const QByteArray& Include, const QByteArray& DesignClass = "TAndroidService")
{
    return "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\n"
           "  <PropertyGroup><ProjectGuid>{1}</ProjectGuid></PropertyGroup>\n"
           "  <ItemGroup>\n"
           "    <PQCReference Include=\"Other.pas\"><Form>Other</Form></PQCReference>\n"
           "    <PQCReference Include=\""
           + Include + "\"><Form>SvcDM</Form><DesignClass>" + DesignClass
           + "</DesignClass></PQCReference>\n"
             "  </ItemGroup>\n"
             "</Project>\n";
}

class ServiceFilesTest : public ::testing::Test {
protected:
    // Results are compared with these paths as plain strings, so the search has to answer with
    // forward slashes under the folder it was given.
    QString path(const QString& Name) const { return QDir(dir_.path()).filePath(Name); }
    QTemporaryDir dir_;
};

TEST_F(ServiceFilesTest, FindsTheLibraryArchiveProjectAndUnitOfAService)
{
    sfWrite(path(QStringLiteral("Android/Debug/libSvc.so")));
    sfWrite(path(QStringLiteral("Android/Debug/Svc.jar")));
    sfWrite(path(QStringLiteral("Svc.oproj")), sfProject("Units\\SvcDM.pas"));
    // SvcDM.pas was never written: a unit inside the project's folder is named even if it is not
    // on disk. With {} in place of the callback no service is passed over.
    const TServiceFiles f = FindServiceFiles(dir_.path(), {});
    EXPECT_TRUE(f.Found);
    EXPECT_EQ(f.SOFile, path(QStringLiteral("Android/Debug/libSvc.so")));
    EXPECT_EQ(f.JarFile, path(QStringLiteral("Android/Debug/Svc.jar")));
    EXPECT_EQ(f.ServiceFileName, path(QStringLiteral("Svc.oproj")));
    EXPECT_EQ(f.PasFile, path(QStringLiteral("Units/SvcDM.pas")));
}

TEST_F(ServiceFilesTest, OnlyOneLeadingLibOfTheFileNameIsTaken)
{
    // "lib" inside the name or in a folder's name stays.
    struct Case {
        const char* file;
        const char* service;
    } cases[] = {
        {"/out/calibration/libcalibrate.so", "calibrate"},
        {"/out/libliblib.so", "liblib"},
        {"/out/Svc.jar", "Svc"},
        {"/out/LibSvc.so", "LibSvc"},
        {"/out/lib.so", ""},
    };
    // libliblib.so loses its ending and one lib, leaving liblib; lib.so leaves an empty name.
    // LibSvc keeps its capital Lib, as the prefix is matched by case.
    for (const Case& c : cases)
        EXPECT_EQ(ServiceNameOf(QString::fromUtf8(c.file)), QString::fromUtf8(c.service)) << c.file;

    sfWrite(path(QStringLiteral("calibration/libcalibrate.so")));
    sfWrite(path(QStringLiteral("calibration/calibrate.jar")));
    // The folder calibration also holds "lib", so cutting it from the whole path would lose the
    // archive. The design class is a second accepted one, spelt in lower case.
    sfWrite(path(QStringLiteral("calibrate.oproj")), sfProject("calibrateDM.pas", "tandroidintentservice"));
    const TServiceFiles f = FindServiceFiles(dir_.path(), {});
    EXPECT_TRUE(f.Found);
    EXPECT_EQ(f.ServiceFileName, path(QStringLiteral("calibrate.oproj")));
    EXPECT_EQ(f.JarFile, path(QStringLiteral("calibration/calibrate.jar")));
    EXPECT_EQ(f.PasFile, path(QStringLiteral("calibrateDM.pas")));
}

TEST_F(ServiceFilesTest, RegisteredServicesArePassedOver)
{
    sfWrite(path(QStringLiteral("a/libAlpha.so")));
    sfWrite(path(QStringLiteral("b/libBeta.so")));
    QStringList asked;
    // The callback gets the service name without its lib, and true sends the search on to the next
    // library.
    const TServiceFiles f = FindServiceFiles(dir_.path(), [&](const QString& Service) {
        asked << Service;
        return Service.compare(QLatin1String("ALPHA"), Qt::CaseInsensitive) == 0;
    });
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    // SOFile is filled in although Found stays false, so a caller has to look at Found to know
    // that the service is complete.
    EXPECT_EQ(f.SOFile, path(QStringLiteral("b/libBeta.so")));
    EXPECT_FALSE(f.Found) << "no archive and no project";
    EXPECT_TRUE(FindServiceFiles(dir_.path(), [](const QString&) { return true; }).SOFile.isEmpty());
}

TEST_F(ServiceFilesTest, FolderLinksAreNotFollowedSoALoopEnds)
{
    sfWrite(path(QStringLiteral("x/libSvc.so")));
    sfWrite(path(QStringLiteral("x/y/Other.SO")));
    // The link leads back to x, two levels up. Following it would list x/y/back/libSvc.so, then
    // x/y/back/y/back/libSvc.so and so on.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("x")), path(QStringLiteral("x/y/back"))));
    QStringList names{QStringLiteral("kept")};
    // Names are added after what the list already holds, and Other.SO matches .so in spite of its
    // case.
    EXPECT_TRUE(GetFileNamesFromDir(dir_.path(), QStringLiteral(".so"), names));
    EXPECT_EQ(names, (QStringList{QStringLiteral("kept"), path(QStringLiteral("x/libSvc.so")),
                                  path(QStringLiteral("x/y/Other.SO"))}));
    QStringList none;
    // False means that nothing matched, whether the folder is missing or merely has no such file.
    EXPECT_FALSE(GetFileNamesFromDir(path(QStringLiteral("missing")), QStringLiteral(".so"), none));
    EXPECT_FALSE(GetFileNamesFromDir(dir_.path(), QStringLiteral(".jar"), none));
}

TEST_F(ServiceFilesTest, ProjectsThatNameNoUsableUnitGiveNone)
{
    sfWrite(path(QStringLiteral("outside/Far.pas")));
    struct Case {
        const char* what;
        QByteArray text;
        QString expected;
    } cases[] = {
        {"not well-formed", "<Project><ItemGroup><PQCReference Include=\"A.pas\">", QString()},
        {"document type with an entity",
         "<!DOCTYPE Project [<!ENTITY u \"A.pas\">]>\n<Project><ItemGroup><PQCReference Include=\"&u;\">"
         "<DesignClass>TAndroidService</DesignClass></PQCReference></ItemGroup></Project>",
         QString()},
        {"no service class", sfProject("A.pas", "TDataModule"), QString()},
        {"outside, missing", sfProject("..\\..\\nowhere\\B.pas"), QString()},
        {"outside, there", sfProject("../outside/Far.pas"), path(QStringLiteral("outside/Far.pas"))},
        {"inside, normalised", sfProject("Units\\..\\Units\\.\\C.pas"), path(QStringLiteral("svc/Units/C.pas"))},
    };
    // The folder svc is never created, so C.pas is accepted on its path alone. A unit outside svc
    // has to exist, which is why Far.pas is given and B.pas is not.
    for (const Case& c : cases)
        EXPECT_EQ(ServicePasFileFromXml(c.text, path(QStringLiteral("svc"))), c.expected) << c.what;

    sfWrite(path(QStringLiteral("libSvc.so")));
    sfWrite(path(QStringLiteral("Svc.jar")));
    // The library and archive are both there, so only the project's text, the one with the
    // document type, can keep Found false.
    sfWrite(path(QStringLiteral("Svc.oproj")), cases[1].text);
    const TServiceFiles f = FindServiceFiles(dir_.path(), {});
    EXPECT_FALSE(f.Found);
    EXPECT_TRUE(f.PasFile.isEmpty());
    EXPECT_EQ(ServicePasFile(path(QStringLiteral("NoSuch.oproj"))), QString());
}

} // namespace
