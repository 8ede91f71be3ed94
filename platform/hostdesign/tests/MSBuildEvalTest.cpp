// Evaluation of MSBuild project files: conditions, properties in document
// order with global ones fixed, imports with their conditions (each file
// once), and items taken after every property.
#include "hostdesign/MSBuildEval.h"

#include "hostcore/Folders.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// ASSERT_TRUE returns only from this helper and needs it to be void. If the file cannot be opened,
// the failure is recorded but the calling test carries on.
void writeText(const QString& path, const QString& text)
{
    // Creates missing folders first, so that names such as "sub/file.txt" work in a fresh
    // temporary directory.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// The body may hold percent escapes such as %3B. That is harmless, because arg() replaces the
// marker in the template and does not look through the text it inserts.
QString project(const QString& body)
{
    return QStringLiteral("<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\n%1\n</Project>\n")
        .arg(body);
}

class MSBuildEvalTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }
};

TEST_F(MSBuildEvalTest, Conditions)
{
    writeText(path("sub/file.txt"), "x");
    const QMap<QString, QString> props{{"platform", "Android"}, {"config", "Debug"}, {"sneaky", "x' Or 'a'=='a"}};
    // Names are lowered before the lookup, so the keys above must be lower case. An unknown name
    // gives an empty string, which is why '$(Unknown)'=='' holds.
    const auto lookup = [&](const QString& n) { return props.value(n.toLower()); };
    // The table fixes these rules: an empty condition holds, comparison ignores case, quotes may
    // be left off simple operands, a backslash in Exists separates folders, and a word such as
    // 'on' counts as true. Paths are relative to the directory passed in.
    const struct {
        const char* condition;
        bool holds;
    } cases[] = {
        {"", true},
        {"'$(Platform)'=='Android'", true},
        {"'$(Platform)'=='android'", true},
        {" '$(Platform)' == 'Android' ", true},
        {"'$(Platform)'=='Android' And '$(Config)'=='Release'", false},
        {"'$(Platform)'=='Android' and '$(Config)'=='Debug'", true},
        {"'$(Platform)'=='Win32' Or '$(Config)'=='debug'", true},
        {"'$(Platform)' != 'Android'", false},
        {"!('$(Platform)'=='Win32')", true},
        {"$(Platform)==Android", true},
        {"'$(Unknown)'==''", true},
        {"'$(Platform)$(Config)'=='AndroidDebug'", true},
        {"Exists('sub\\file.txt')", true},
        {"Exists('sub/file.txt') And !Exists('sub\\none.txt')", true},
        {"Exists('')", false},
        {"HasTrailingSlash('lib\\')", true},
        {"HasTrailingSlash('lib')", false},
        {"true And ('a'=='b' Or 'on')", true},
        {"false", false},
        // A value is never read as condition syntax.
        {"'$(Sneaky)'=='a'", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MSBuildConditionHolds(QString::fromLatin1(c.condition), lookup, dir_.path()), c.holds) << c.condition;

    // Malformed conditions must throw rather than count as false, or a typing error would silently
    // drop part of a project. Among them are an open quote, a missing operand, an unknown function
    // and text left over after a complete comparison.
    for (const char* bad : {"'a'=='b", "'a'==", "Foo('x')", "'a' < 'b'", "('a'=='a'", "maybe", "'a'=='a' junk",
                            "Exists('x'", "$(Platform", "==", "!"})
        EXPECT_THROW(MSBuildConditionHolds(QString::fromLatin1(bad), lookup, dir_.path()), EMSBuildError) << bad;
}

TEST_F(MSBuildEvalTest, ProjectWithImportsAndItems)
{
    // Document order matters here. Without globals Config becomes Release, Extra takes that value,
    // and only then does Config become Overridden. The last import names the deployment project by
    // its full path, so recognising a file already read depends on the resolved path and not on
    // the text.
    writeText(path("Game.oproj"), project(R"X(
  <PropertyGroup>
    <Config Condition="'$(Config)'==''">Release</Config>
    <Platform Condition="'$(Platform)'==''">Win32</Platform>
    <Extra>$(Config)-$(MSBuildProjectName)</Extra>
    <Config>Overridden</Config>
  </PropertyGroup>
  <ItemGroup Condition="'$(Flavor)'=='late'"><Late Include="late.txt"/></ItemGroup>
  <PropertyGroup><Flavor>late</Flavor></PropertyGroup>
  <Import Project="$(MSBuildProjectName).deployproj" Condition="Exists('$(MSBuildProjectName).deployproj')"/>
  <Import Project="missing.targets" Condition="Exists('missing.targets')"/>
  <Import Project="sub\more.targets"/>
  <Import Project="$(MSBuildProjectDirectory)/Game.deployproj" Condition="Exists('Game.deployproj')"/>)X"));
    // %3B is an escaped semicolon. The Include is split at plain semicolons first and unescaped
    // afterwards, so it gives two items, "res\a;b.png" and "res\c.png", and not three.
    writeText(path("Game.deployproj"), project(R"X(
  <ItemGroup Condition="'$(Platform)'=='Android'">
    <DeployFile Include="bin\$(Config)\libGame.so" Condition="'$(Config)'=='Debug'">
      <RemoteDir>library\lib\armeabi\</RemoteDir>
      <RemoteName>libGame.so</RemoteName>
    </DeployFile>
    <DeployFile Include="res\a%3Bb.png;res\c.png">
      <RemoteDir>res\</RemoteDir>
      <Overwrite Condition="'$(Platform)'=='Win32'">False</Overwrite>
      <Overwrite>True</Overwrite>
    </DeployFile>
    <DeployFile Remove="res\c.png"/>
  </ItemGroup>
  <ItemGroup Condition="'$(Platform)'=='Win32'"><DeployFile Include="win.exe"/></ItemGroup>)X"));
    // The two properties differ inside an import: the first is the folder of the file being read,
    // with a slash at its end, and the second is the folder of the project being evaluated,
    // without one.
    writeText(path("sub/more.targets"), project("<PropertyGroup><FromSub>$(MSBuildThisFileDirectory)</FromSub>"
                                                "<Root>$(MSBuildProjectDirectory)</Root></PropertyGroup>"));

    const TMSBuildEvaluation debug =
        TMSBuildEvaluation::Evaluate(path("Game.oproj"), {{"Config", "Debug"}, {"Platform", "Android"}});
    EXPECT_EQ(debug.Property("config"), "Debug") << "global properties stay";
    EXPECT_EQ(debug.Property("Extra"), "Debug-Game");
    EXPECT_EQ(debug.Property("FromSub"), QDir(dir_.path()).filePath("sub") + "/");
    EXPECT_EQ(debug.Property("Root"), QDir(dir_.path()).absolutePath());
    EXPECT_EQ(debug.Items("Late").size(), 1) << "items see properties set after them";
    // Lists imports in the order they are read. The project itself is not among them, the skipped
    // missing.targets is absent, and the deployment project appears once although two imports name
    // it.
    EXPECT_EQ(debug.ImportedFiles(), QStringList({QDir(dir_.path()).filePath("Game.deployproj"),
                                                  QDir(dir_.path()).filePath("sub/more.targets")}));
    // Item types are found whatever their case, as are the metadata names below.
    const QList<TEvaluatedItem> files = debug.Items("deployfile");
    QStringList includes;
    for (const TEvaluatedItem& i : files) includes << i.Include;
    EXPECT_EQ(includes, QStringList({"bin\\Debug\\libGame.so", "res\\a;b.png", "res\\c.png"}));
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0].GetMetadata("RemoteDir"), "library\\lib\\armeabi\\");
    EXPECT_EQ(files[0].GetMetadata("remotename"), "libGame.so");
    // The first Overwrite asks for Win32 and is passed over, so the second sets the value. Both
    // items of the split Include get the same metadata.
    EXPECT_EQ(files[2].GetMetadata("Overwrite"), "True");
    // RemoteDir and Overwrite; the element whose condition failed adds no entry of its own.
    EXPECT_EQ(files[2].Metadata.size(), 2);

    // With no globals the conditional defaults apply. Items see the final properties, so the
    // platform is Win32 and only win.exe is left.
    const TMSBuildEvaluation release = TMSBuildEvaluation::Evaluate(path("Game.oproj"), {});
    EXPECT_EQ(release.Property("Config"), "Overridden");
    EXPECT_EQ(release.Property("Platform"), "Win32");
    EXPECT_EQ(release.Property("Extra"), "Release-Game");
    ASSERT_EQ(release.Items("DeployFile").size(), 1);
    EXPECT_EQ(release.Items("DeployFile")[0].Include, "win.exe");

    // Without the deployment project its import is skipped.
    QFile::remove(path("Game.deployproj"));
    EXPECT_TRUE(
        TMSBuildEvaluation::Evaluate(path("Game.oproj"), {{"Platform", "Android"}}).Items("DeployFile").isEmpty());
}

TEST_F(MSBuildEvalTest, EnvironmentAndHostMacrosUnderTheFilesProperties)
{
    qputenv("KX_EVAL_ENV", "from-env");
    qputenv("KX_EVAL_OVER", "env");
    // Each property tests one source: A comes from the environment, B shows that the file wins
    // over the environment, C is a host macro, and D has no source and ends up empty.
    writeText(path("m.proj"), project("<PropertyGroup><KX_EVAL_OVER>file</KX_EVAL_OVER>"
                                      "<A>$(KX_EVAL_ENV)\\lib</A><B>$(KX_EVAL_OVER)</B><C>$(KPX)</C>"
                                      "<D>$(KX_EVAL_NOWHERE)</D></PropertyGroup>"
                                      "<ItemGroup><I Include=\"$(KX_EVAL_ENV)\\x.so\"/></ItemGroup>"));
    const TMSBuildEvaluation e = TMSBuildEvaluation::Evaluate(path("m.proj"), {});
    EXPECT_EQ(e.Property("A"), "from-env\\lib");
    EXPECT_EQ(e.Property("B"), "file");
    EXPECT_EQ(e.Property("C"), ExpandRootMacro("$(KPX)"));
    // Without this the comparison above would also pass if both sides were empty.
    EXPECT_FALSE(e.Property("C").isEmpty());
    EXPECT_EQ(e.Property("D"), "");
    ASSERT_EQ(e.Items("I").size(), 1);
    EXPECT_EQ(e.Items("I")[0].Include, "from-env\\x.so");
    // The environment belongs to the whole process, so the variables are removed again for the
    // tests that follow.
    qunsetenv("KX_EVAL_ENV");
    qunsetenv("KX_EVAL_OVER");
}

TEST_F(MSBuildEvalTest, BadImportsAreRefused)
{
    // An import that is not there, or not a project.
    writeText(path("a.proj"), project("<Import Project=\"gone.targets\"/>"));
    // An import without a condition must exist. A missing file raises the file error, while one
    // that opens but is not XML raises the evaluation error below.
    EXPECT_THROW(TMSBuildEvaluation::Evaluate(path("a.proj"), {}), EFOpenError);
    writeText(path("b.proj"), project("<Import Project=\"c.txt\"/>"));
    writeText(path("c.txt"), "not xml");
    EXPECT_THROW(TMSBuildEvaluation::Evaluate(path("b.proj"), {}), EMSBuildError);
    // A cycle: each file once.
    writeText(path("x.proj"), project("<Import Project=\"y.targets\"/><ItemGroup><I Include=\"x\"/></ItemGroup>"));
    // This file imports the project that is importing it and also itself. Both are already being
    // read, so both are skipped: one imported file, and one item from each of the two.
    writeText(path("y.targets"), project("<Import Project=\"x.proj\"/><Import Project=\"y.targets\"/>"
                                         "<ItemGroup><I Include=\"y\"/></ItemGroup>"));
    const TMSBuildEvaluation e = TMSBuildEvaluation::Evaluate(path("x.proj"), {});
    EXPECT_EQ(e.ImportedFiles().size(), 1);
    EXPECT_EQ(e.Items("I").size(), 2);
    // An invalid condition fails the evaluation.
    writeText(path("d.proj"), project("<ItemGroup Condition=\"'$(A)'=='\"><I Include=\"x\"/></ItemGroup>"));
    // The second operand has an opening quote but no closing one.
    EXPECT_THROW(TMSBuildEvaluation::Evaluate(path("d.proj"), {}), EMSBuildError);
}

// xbuild, a real MSBuild evaluator, reads the same files to the same
// properties and items.
TEST_F(MSBuildEvalTest, AgreesWithXbuild)
{
    const QString xbuild = QStandardPaths::findExecutable("xbuild");
    if (xbuild.isEmpty()) GTEST_SKIP() << "xbuild (mono-xbuild) is not installed";
    // The target prints the results between bars so that they can be cut out of the log. @(Late)
    // joins its items with semicolons, and the %(DeployFile...) references make the second message
    // run once for each distinct set of values.
    writeText(path("Game.oproj"), project(R"X(
  <PropertyGroup>
    <Config Condition="'$(Config)'==''">Release</Config>
    <Platform Condition="'$(Platform)'==''">Win32</Platform>
    <Extra>$(Config)-$(MSBuildProjectName)</Extra>
    <Config>Overridden</Config>
  </PropertyGroup>
  <ItemGroup Condition="'$(Flavor)'=='late' And Exists('sub\more.targets')"><Late Include="late.txt"/></ItemGroup>
  <PropertyGroup><Flavor>late</Flavor></PropertyGroup>
  <Import Project="$(MSBuildProjectName).deployproj" Condition="Exists('$(MSBuildProjectName).deployproj')"/>
  <Import Project="missing.targets" Condition="!Exists('sub\more.targets')"/>
  <Import Project="sub\more.targets"/>
  <Target Name="Show">
    <Message Importance="high" Text="PROPS|$(Config)|$(Extra)|$(FromSub)|$(Root)|@(Late)|"/>
    <Message Importance="high" Text="ITEM|%(DeployFile.Identity)|%(DeployFile.RemoteDir)|%(DeployFile.Overwrite)|"/>
  </Target>)X"));
    // Where Config is not given from outside, the items see its final value Overridden, so the
    // first DeployFile is then bin\Overridden\libGame.so. %20 stands for a space in the file name.
    writeText(path("Game.deployproj"), project(R"X(
  <ItemGroup Condition="'$(Platform)'=='Android'">
    <DeployFile Include="bin\$(Config)\libGame.so" Condition="'$(Config)'=='Debug' Or '$(Config)'=='Overridden'">
      <RemoteDir>library\lib\armeabi\</RemoteDir>
    </DeployFile>
    <DeployFile Include="res\a%20b.png;res\c.png">
      <Overwrite Condition="'$(Platform)'=='Win32'">False</Overwrite>
      <Overwrite>True</Overwrite>
    </DeployFile>
  </ItemGroup>
  <ItemGroup Condition="'$(Platform)'!='Android'"><DeployFile Include="win.exe"/></ItemGroup>)X"));
    writeText(path("sub/more.targets"), project("<PropertyGroup><FromSub>$(MSBuildThisFileDirectory)</FromSub>"
                                                "<Root>$(MSBuildProjectDirectory)</Root></PropertyGroup>"));
    // Takes its text by value because replace() changes it in place. Slashes are evened out before
    // comparing, as the two evaluators may write paths differently.
    const auto slashes = [](QString t) { return t.replace('\\', '/'); };
    // Three rounds: both properties given, none given, which leaves win.exe as the only
    // DeployFile, and only the platform given, where Config ends as Overridden.
    for (const QMap<QString, QString>& globals :
         {QMap<QString, QString>{{"Config", "Debug"}, {"Platform", "Android"}}, QMap<QString, QString>{},
          QMap<QString, QString>{{"Platform", "Android"}}}) {
        QStringList args{"/nologo", "/verbosity:minimal", "/t:Show"};
        for (auto it = globals.begin(); it != globals.end(); ++it) args << "/p:" + it.key() + "=" + it.value();
        QProcess p;
        // Error output joins the normal output, so a failed check below can print all that xbuild
        // said.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(xbuild, args << path("Game.oproj"));
        // Waits up to 120000 milliseconds, two minutes, for xbuild to finish.
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAll());
        ASSERT_EQ(p.exitCode(), 0) << qPrintable(out);
        // Each field may be empty but its bars must be there, so an empty property still leaves
        // the others in their places.
        const QRegularExpressionMatch props =
            QRegularExpression("PROPS\\|([^|]*)\\|([^|]*)\\|([^|]*)\\|([^|]*)\\|([^|]*)\\|").match(out);
        ASSERT_TRUE(props.hasMatch()) << qPrintable(out);
        QStringList xbuildItems;
        for (auto it = QRegularExpression("ITEM\\|([^|]*)\\|([^|]*)\\|([^|]*)\\|").globalMatch(out); it.hasNext();) {
            const auto m = it.next();
            // A message without an identity describes no item and is left out.
            if (!m.captured(1).isEmpty())
                xbuildItems << m.captured(1) + "|" + slashes(m.captured(2)) + "|" + m.captured(3);
        }

        const TMSBuildEvaluation e = TMSBuildEvaluation::Evaluate(path("Game.oproj"), globals);
        QStringList late;
        for (const TEvaluatedItem& i : e.Items("Late")) late << i.Include;
        EXPECT_EQ(QStringList({e.Property("Config"), e.Property("Extra"), e.Property("FromSub"), e.Property("Root"),
                               late.join(';')}),
                  QStringList(
                      {props.captured(1), props.captured(2), props.captured(3), props.captured(4), props.captured(5)}));
        QStringList ours;
        for (const TEvaluatedItem& i : e.Items("DeployFile"))
            ours << slashes(i.Include) + "|" + slashes(i.GetMetadata("RemoteDir")) + "|" + i.GetMetadata("Overwrite");
        // Batching need not print the items in document order, so both lists are sorted and only
        // their contents are compared.
        xbuildItems.sort();
        ours.sort();
        EXPECT_EQ(ours, xbuildItems) << qPrintable(out);
    }
}

} // namespace
