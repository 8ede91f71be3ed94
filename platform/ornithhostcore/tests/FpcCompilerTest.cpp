// The Linux 64 Pascal compiler over Debian's Free Pascal: fpc's messages
// read, the dotted unit names mapped, and real compiles of a small project
// (a program, an error with its file and line, a unit fpc does not have).
#include "ornithhostcore/FpcCompiler.h"
#include "ornithhostcore/BaseOrnithProject.h"
#include "rtl/SourceCopies.h"

#include "hostcore/MessageView.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

TEST(FpcCompilerTest, ReadsFpcMessages)
{
    struct Case {
        QString line;
        bool isMessage;
        QString file;
        int lineNo, column;
        QString kind, text;
    };
    const Case cases[] = {
        {u"/w/Hello.opr(3,2) Note: APPTYPE is not supported by the target OS"_s, true, u"/w/Hello.opr"_s, 3, 2,
         u"Note"_s, u"APPTYPE is not supported by the target OS"_s},
        {u"Bad2.opr(6) Fatal: There were 2 errors compiling module, stopping"_s, true, u"/base/Bad2.opr"_s, 6, 0,
         u"Fatal"_s, u"There were 2 errors compiling module, stopping"_s},
        {u"/w/a b/U1.pas(12,7) Error: Identifier not found \"foo\""_s, true, u"/w/a b/U1.pas"_s, 12, 7, u"Error"_s,
         u"Identifier not found \"foo\""_s},
        {u"Fatal: Compilation aborted"_s, true, QString(), 0, 0, u"Fatal"_s, u"Compilation aborted"_s},
        {u"Compiling Hello.opr"_s, false, {}, 0, 0, {}, {}},
        {u"Linking out/Hello"_s, false, {}, 0, 0, {}, {}},
        {u"x.pas(1,1) Remark: not a kind"_s, false, {}, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        const auto m = kx::parseFpcMessage(c.line, u"/base"_s);
        ASSERT_EQ(m.has_value(), c.isMessage) << qPrintable(c.line);
        if (!m) continue;
        EXPECT_EQ(m->fileName, c.file) << qPrintable(c.line);
        EXPECT_EQ(m->line, c.lineNo);
        EXPECT_EQ(m->column, c.column);
        EXPECT_EQ(m->kind, c.kind);
        EXPECT_EQ(m->text, c.text);
    }
}

TEST(FpcCompilerTest, MapsDottedUnitNamesOutsideCommentsAndStrings)
{
    const QPair<QString, QString> cases[] = {
        {u"uses\n  System.SysUtils, System.Classes,\n  system.generics.collections;"_s,
         u"uses\n  SysUtils, Classes,\n  Generics.Collections;"_s},
        // A qualified reference keeps its member; a member named like a unit stays.
        {u"S := System.SysUtils.Format('%d', [1]); X.System.Types := 1;"_s,
         u"S := SysUtils.Format('%d', [1]); X.System.Types := 1;"_s},
        // Comments, strings and longer names stay.
        {u"{ System.Classes } (* Data.DB *) // System.Math\n'System.Types' System.Typesx Data.DBX"_s,
         u"{ System.Classes } (* Data.DB *) // System.Math\n'System.Types' System.Typesx Data.DBX"_s},
        // Units fpc does not have stay for fpc to name.
        {u"uses Winapi.Windows, System.UITypes, Data.DB;"_s, u"uses Winapi.Windows, System.UITypes, DB;"_s},
    };
    for (const auto& [in, expected] : cases) {
        bool changed = false;
        EXPECT_EQ(kx::mapDottedUnitNames(in, &changed), expected);
        EXPECT_EQ(changed, in != expected) << qPrintable(in);
    }
}

class FpcCompileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (kx::fpcProgram().isEmpty()) GTEST_SKIP() << "fpc is not installed (Debian package fp-compiler)";
        ASSERT_TRUE(dir.isValid());
        kx::MessageView().ClearAllMessages();
    }
    QString write(const QString& name, const QString& text)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }
    IPtr<TBaseOrnithProject> project(const QString& main, const QStringList& units)
    {
        IPtr<TBaseOrnithProject> p(new TBaseOrnithProject(dir.filePath(u"Demo.oproj"_s), u"Console"_s));
        p->SetMainSource(main);
        for (const QString& u : units) p->AddFile(u);
        return p;
    }
    QList<kx::HostMessage> problems() const
    {
        QList<kx::HostMessage> found;
        for (const auto& m : kx::MessageView().Messages())
            if (m.prefix == QLatin1String("Error") || m.prefix == QLatin1String("Fatal")) found << m;
        return found;
    }
    bool compile(const IPtr<TBaseOrnithProject>& p, int mode = 0)
    {
        kx::TFpcCompiler c(u"pqclinux64.dll"_s, u"Ornith"_s, u"Linux64"_s, false);
        return c.Compile(IPtr<IInterface>(static_cast<IOTAProject*>(p.get())), mode);
    }
    QTemporaryDir dir;
};

TEST_F(FpcCompileTest, AConsoleProgramWithDottedUnitNamesRuns)
{
    const QString unit =
        write(u"Greet.pas"_s, u"unit Greet;\n\ninterface\n\nuses\n  System.SysUtils;\n\nfunction Greeting: string;\n\n"
                              "implementation\n\nfunction Greeting: string;\nbegin\n  Result := "
                              "System.SysUtils.Format('%s %d', ['hello', 42]);\n"
                              "end;\n\nend.\n"_s);
    const QString main = write(
        u"Demo.opr"_s,
        u"program Demo;\n\n{$APPTYPE CONSOLE}\n\nuses\n  System.SysUtils, Greet;\n\nbegin\n  Writeln(Greeting);\nend.\n"_s);
    const auto p = project(main, {unit});
    ASSERT_TRUE(compile(p)) << qPrintable(kx::MessageView().Messages().isEmpty()
                                              ? QString()
                                              : kx::TMessageView::Format(kx::MessageView().Messages().last()));
    EXPECT_TRUE(problems().isEmpty());
    // The program is where the project's options put it.
    const QString target = p->GetOptions()->GetTargetName();
    ASSERT_TRUE(QFileInfo(target).isFile()) << qPrintable(target);
    QProcess run;
    run.start(target, {});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.readAllStandardOutput().trimmed(), QByteArray("hello 42"));
    // The sources themselves are left as they were.
    QFile f(unit);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("System.SysUtils.Format"));
    // The program's debug information names the copies; the copy folder is
    // recorded as standing for the sources' folder, for the debugger.
    const auto copies = kx::sourceCopies(target);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(QDir(copies.first().first).filePath(u"Greet.pas"_s)))
        << qPrintable(copies.first().first);
    EXPECT_EQ(copies.first().second, QFileInfo(unit).absolutePath());
    // Compiled again without any name to map, nothing is recorded.
    write(u"Greet.pas"_s, u"unit Greet;\n\ninterface\n\nfunction Greeting: string;\n\nimplementation\n\n"
                          "function Greeting: string;\nbegin\n  Result := 'hello';\nend;\n\nend.\n"_s);
    write(u"Demo.opr"_s, u"program Demo;\n\nuses\n  Greet;\n\nbegin\n  Writeln(Greeting);\nend.\n"_s);
    ASSERT_TRUE(compile(p));
    EXPECT_TRUE(kx::sourceCopies(target).isEmpty());
}

TEST_F(FpcCompileTest, ErrorsNameTheOriginalFileAndLine)
{
    // The unit is compiled from a mapped copy: its error still names it,
    // beside the main source or in a folder of its own, and no message
    // names a copy.
    for (const QString& name : {u"Broken.pas"_s, u"lib/Broken.pas"_s}) {
        SCOPED_TRACE(qPrintable(name));
        kx::MessageView().ClearAllMessages();
        const QString unit = write(name, u"unit Broken;\n\ninterface\n\nuses System.Classes;\n\nimplementation\n\n"
                                         "procedure P;\nbegin\n  Undeclared := 1;\nend;\n\nend.\n"_s);
        const QString main = write(u"Demo.opr"_s, u"program Demo;\nuses Broken;\nbegin\nend.\n"_s);
        EXPECT_FALSE(compile(project(main, {unit})));
        const auto found = problems();
        ASSERT_FALSE(found.isEmpty());
        EXPECT_EQ(found.first().fileName, unit);
        EXPECT_EQ(found.first().line, 11);
        EXPECT_EQ(found.first().column, 3);
        EXPECT_TRUE(found.first().text.contains(u"Undeclared"_s)) << qPrintable(found.first().text);
        for (const auto& m : kx::MessageView().Messages())
            EXPECT_FALSE(m.fileName.contains(u"fpc-mapped"_s)) << qPrintable(kx::TMessageView::Format(m));
        QFile::remove(unit);
    }
}

// A unit in a folder of its own: its copy keeps that folder below the copy
// folder, which stands for the folder the sources share, so one
// substitution names every original.
TEST_F(FpcCompileTest, ACopyKeepsItsUnitsFolderBelowTheCopyFolder)
{
    const QString unit = write(u"lib/Greet.pas"_s, u"unit Greet;\n\ninterface\n\nuses\n  System.SysUtils;\n\n"
                                                   "function Greeting: string;\n\nimplementation\n\n"
                                                   "function Greeting: string;\nbegin\n  Result := "
                                                   "IntToStr(42);\nend;\n\nend.\n"_s);
    const QString main = write(u"Demo.opr"_s, u"program Demo;\nuses Greet;\nbegin\n  Writeln(Greeting);\nend.\n"_s);
    const auto p = project(main, {unit});
    ASSERT_TRUE(compile(p));
    const QString target = p->GetOptions()->GetTargetName();
    const auto copies = kx::sourceCopies(target);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies.first().second, QDir::cleanPath(dir.path()));
    EXPECT_TRUE(QFileInfo::exists(QDir(copies.first().first).filePath(u"lib/Greet.pas"_s)));
    EXPECT_TRUE(QFileInfo::exists(QDir(copies.first().first).filePath(u"Demo.opr"_s)));
}

TEST_F(FpcCompileTest, AUnitFpcDoesNotHaveEndsWithTheCompilersOwnError)
{
    const QString main = write(u"Demo.opr"_s, u"program Demo;\nuses\n  Winapi.Windows;\nbegin\nend.\n"_s);
    EXPECT_FALSE(compile(project(main, {}), 1));
    const auto found = problems();
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found.first().prefix, u"Fatal"_s);
    EXPECT_EQ(found.first().fileName, main);
    EXPECT_EQ(found.first().line, 3);
    EXPECT_EQ(found.first().text, u"Can't find unit Winapi.Windows used by Demo"_s);
}

} // namespace
