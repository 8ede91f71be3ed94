// The C++ unit parser over the structure parser stand-in (libclang): the
// classes and methods of real headers, checked against universal-ctags on
// the same files, overload numbers and signatures, check states, and files
// that do not parse or are large.
#include "TestWizardsSupport.h"

#include "testwizards/CppParser.h"
#include "testwizards/CppParserImporter.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A plain copy of what the unit reports. The overload is 0 for a name that occurs once in its
// class; overloaded names count from 1.
struct Method {
    QString name, signature;
    int overload = 0;
    bool enabled = false;
};
// The scope is the full name, including the class itself, as in "geo::flat::Shape".
struct Class {
    QString name, scope;
    bool enabled = false;
    QList<Method> methods;
};

// Copies the whole unit into plain values, so the tests can compare lists and need no interface
// calls. UTCheck raises on a failing call and names it, so a broken collection stops the test at
// once and does not pass for an empty one.
QList<Class> readUnit(const IPtr<IUnitTestUnit>& Unit)
{
    QList<Class> out;
    IPtr<IClassDeclCollection> classes;
    UTCheck(Unit->Get_Classes(classes), "Get_Classes");
    int count = 0;
    UTCheck(classes->Get_Count(count), "Get_Count");
    for (int i = 0; i < count; ++i) {
        IPtr<IClassDecl> c;
        UTCheck(classes->Get_Item(i, c), "Get_Item");
        Class cls;
        // Name and check state belong to ITestableCodeObject, which classes and methods both
        // offer; the scope, signature and overload number come from their own interfaces.
        const auto t = Supports<ITestableCodeObject>(c);
        UTCheck(t->Get_Name(cls.name), "Get_Name");
        UTCheck(t->Get_Enabled(cls.enabled), "Get_Enabled");
        UTCheck(c->Get_ClassNamespace(cls.scope), "Get_ClassNamespace");
        IPtr<IMethodDeclCollection> methods;
        UTCheck(c->Get_Methods(methods), "Get_Methods");
        int n = 0;
        UTCheck(methods->Get_Count(n), "Get_Count");
        for (int k = 0; k < n; ++k) {
            IPtr<IMethodDecl> m;
            UTCheck(methods->Get_Item(k, m), "Get_Item");
            Method method;
            const auto mt = Supports<ITestableCodeObject>(m);
            UTCheck(mt->Get_Name(method.name), "Get_Name");
            UTCheck(mt->Get_Enabled(method.enabled), "Get_Enabled");
            UTCheck(m->Get_OverloadIndex(method.overload), "Get_OverloadIndex");
            UTCheck(m->Get_Signature(method.signature), "Get_Signature");
            cls.methods << method;
        }
        out << cls;
    }
    return out;
}

QList<Class> parse(const QString& File)
{
    const auto unit = CppParser::GetCppUnitParser()->ParseUnit(File);
    // A file without classes must still give a unit. A null unit is recorded as a failure, and the
    // empty list lets the caller go on.
    EXPECT_TRUE(unit);
    return unit ? readUnit(unit) : QList<Class>();
}

const Class* find(const QList<Class>& Classes, const QString& Name)
{
    // The result points into the caller's list, so that list must outlive it and stay unchanged.
    // With several classes of one name, the first is found.
    for (const auto& c : Classes)
        if (c.name == Name) return &c;
    return nullptr;
}

class CppUnitParserTest : public ::testing::Test {
protected:
    void TearDown() override { twtest::stopUnits(); }
};

TEST_F(CppUnitParserTest, ClassesInNestedNamespacesButNotInsideClasses)
{
    const auto classes = parse(twtest::fixture(QStringLiteral("shapes.h")));
    QStringList names;
    for (const auto& c : classes) names << c.name;
    // Depth first, in declaration order; Inner (inside Shape) and the
    // forward declaration are not classes to test.
    EXPECT_EQ(names, (QStringList{"Shape", "Point", "Hidden", "Top"}));
    // The expected text ends in the class's own name. The ctags comparison below uses this scope
    // as its key.
    EXPECT_EQ(find(classes, "Shape")->scope, "geo::flat::Shape");
    EXPECT_EQ(find(classes, "Hidden")->scope, "geo::Hidden");
}

TEST_F(CppUnitParserTest, OverloadsAreNumberedInDeclarationOrderAndCaseTellsNamesApart)
{
    const auto classes = parse(twtest::fixture(QStringLiteral("shapes.h")));
    const Class* shape = find(classes, "Shape");
    ASSERT_TRUE(shape);
    QStringList seen;
    // Written as "name:overload". The three grow methods get 1 to 3, while Reset and reset differ
    // in case, count as two names and both keep 0.
    for (const auto& m : shape->methods) seen << QStringLiteral("%1:%2").arg(m.name).arg(m.overload);
    EXPECT_EQ(seen, (QStringList{"Shape:0", "~Shape:0", "area:0", "grow:1", "grow:2", "grow:3", "Reset:0", "reset:0",
                                 "name:0"}));
    for (const auto& m : shape->methods) EXPECT_TRUE(m.enabled) << m.name.toStdString();
}

TEST_F(CppUnitParserTest, SignaturesAreReturnTypeNameAndParameters)
{
    const auto classes = parse(twtest::fixture(QStringLiteral("shapes.h")));
    const Class* shape = find(classes, "Shape");
    ASSERT_TRUE(shape);
    QMap<QString, QString> byName;
    // The number keeps overloads apart: the third grow is stored as "grow3". A missing key reads
    // as an empty text, so the comparison fails instead of crashing.
    for (const auto& m : shape->methods) byName.insert(m.name + QString::number(m.overload), m.signature);
    EXPECT_EQ(byName["area0"], "double area() const");
    EXPECT_EQ(byName["grow3"], "void grow(int step, double factor)");
    // A constructor has no return type: its signature begins with a blank.
    EXPECT_EQ(byName["Shape0"], " Shape()");
    const Class* point = find(classes, "Point");
    ASSERT_TRUE(point && point->methods.size() == 1);
    // Parameter types are spelled with their full scope, and a trailing const belongs to the
    // signature.
    EXPECT_EQ(point->methods[0].signature, "int manhattan(const geo::flat::Point & other) const");
}

TEST_F(CppUnitParserTest, AClassWithoutTestableMethodsIsListedUnchecked)
{
    const auto classes = parse(twtest::fixture(QStringLiteral("shapes.h")));
    const Class* hidden = find(classes, "Hidden");
    ASSERT_TRUE(hidden);
    // The class stays in the list so that it can be shown, but starts unchecked because it has no
    // methods to select.
    EXPECT_FALSE(hidden->enabled);
    EXPECT_TRUE(hidden->methods.isEmpty());
    EXPECT_TRUE(find(classes, "Shape")->enabled);
}

TEST_F(CppUnitParserTest, CheckStatesChangeAndItemsOutsideTheCollectionFail)
{
    const auto unit = CppParser::GetCppUnitParser()->ParseUnit(twtest::fixture(QStringLiteral("shapes.h")));
    IPtr<IClassDeclCollection> classes;
    ASSERT_EQ(unit->Get_Classes(classes), S_OK);
    IPtr<IClassDecl> c;
    ASSERT_EQ(classes->Get_Item(0, c), S_OK);
    const auto t = Supports<ITestableCodeObject>(c);
    // Starts as true, so the check below passes only if Get_Enabled really writes the false just
    // set.
    bool on = true;
    ASSERT_EQ(t->Set_Enabled(false), S_OK);
    ASSERT_EQ(t->Get_Enabled(on), S_OK);
    EXPECT_FALSE(on);
    int count = 0;
    classes->Get_Count(count);
    IPtr<IClassDecl> none;
    // Valid indexes run from 0 to count - 1. The count itself and -1 both give a negative result
    // code, which UTCheck turns into an exception.
    EXPECT_LT(classes->Get_Item(count, none), 0);
    EXPECT_LT(classes->Get_Item(-1, none), 0);
    EXPECT_THROW(UTCheck(classes->Get_Item(count, none), "Get_Item"), EUnitTestCallError);
    // The imports are always empty.
    IPtr<INamespaceImportCollection> imports;
    ASSERT_EQ(unit->Get_Imports(imports), S_OK);
    // The variable still holds the number of classes, 4 for shapes.h, so a 0 afterwards must come
    // from this call.
    ASSERT_EQ(imports->Get_Count(count), S_OK);
    EXPECT_EQ(count, 0);
}

TEST_F(CppUnitParserTest, FilesThatDoNotParseGiveNoClasses)
{
    // Garbage parses to an empty global scope; a missing file to none.
    EXPECT_TRUE(parse(twtest::fixture(QStringLiteral("broken.cpp"))).isEmpty());
    EXPECT_TRUE(parse(twtest::fixture(QStringLiteral("no-such-file.h"))).isEmpty());
    // ParseUnit hides the difference between the two cases by giving an empty unit for both, so
    // the missing file is also put to the parser directly.
    const auto parser =
        CppParserImporter::CoDefaultFactory::Create()->getcstructscan(twtest::fixture("no-such-file.h"));
    parser->parse();
    EXPECT_FALSE(parser->getSymbolManager()->getGlobalScope());
}

TEST_F(CppUnitParserTest, AVeryLargeHeaderIsReadWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.h"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    constexpr int kClasses = 3000;
    // One class per line, each in a namespace of its own, from n0::C0 to n2999::C2999. arg()
    // replaces both %1 marks.
    for (int i = 0; i < kClasses; ++i)
        f.write(QStringLiteral("namespace n%1 { class C%1 { public: int m(int a); int m(); }; }\n").arg(i).toUtf8());
    f.close();
    const auto classes = parse(path);
    ASSERT_EQ(classes.size(), kClasses);
    EXPECT_EQ(classes.last().name, QStringLiteral("C%1").arg(kClasses - 1));
    EXPECT_EQ(classes.last().methods.size(), 2);
    EXPECT_EQ(classes.last().methods[1].overload, 2);
}

TEST_F(CppUnitParserTest, AMissingLibraryIsNamedAndTheNextUseTriesAgain)
{
    QTemporaryDir empty;
    // Kept so that the variable can be restored below. A null value means that it was not set,
    // which differs from set but empty.
    const QByteArray bin = qgetenv("KPX_BIN_DIR");
    // The folder is changed before the library is released, so the next use has to load again and
    // looks in the empty folder.
    qputenv("KPX_BIN_DIR", QFile::encodeName(empty.path()));
    CppParserImporter::ReleaseLibrary();
    try {
        CppParser::GetCppUnitParser()->ParseUnit(twtest::fixture(QStringLiteral("shapes.h")));
        ADD_FAILURE() << "no error without the library";
    } catch (const ECStructScanError& e) {
        // The message must hold the full path, so that a user can see which file is missing and
        // where it was expected.
        EXPECT_TRUE(e.Message().contains(empty.path() + QStringLiteral("/cstructscan.so")))
            << e.Message().toStdString();
    }
    // The folder is restored without another ReleaseLibrary. The parse that follows succeeds only
    // if the failed load left nothing behind that blocks a new attempt.
    if (bin.isNull()) qunsetenv("KPX_BIN_DIR");
    else qputenv("KPX_BIN_DIR", bin);
    EXPECT_FALSE(parse(twtest::fixture(QStringLiteral("shapes.h"))).isEmpty());
}

// ---- universal-ctags as the peer ------------------------------------------------------

// Operators as one word: ctags writes "operator =", the library "operator=".
QString methodName(QString Name)
{
    // Removes every blank, so "operator bool" becomes "operatorbool". Both sides of the comparison
    // go through here, so such names still match.
    if (Name.startsWith(QLatin1String("operator"))) Name.remove(QLatin1Char(' '));
    return Name;
}

// The classes outside classes (file order) and the public methods by class
// scope, as ctags-universal lists them.
QMap<QString, QStringList> ctagsView(const QString& File, QStringList* Classes)
{
    QMap<QString, QStringList> methods;
    QProcess p;
    // The tags go to standard output in file order, limited to classes, structs, functions and
    // prototypes. The extra fields give access, long kind names and scope, and the language is
    // forced so that the file's extension does not decide it.
    p.start(QStringLiteral("ctags-universal"),
            {"-o", "-", "--sort=no", "--kinds-c++=csfp", "--fields=+aKs", "--language-force=C++", File});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList cols = line.split(QLatin1Char('\t'));
        // Name, file and search pattern come first, and the fields start at the fourth column.
        // Shorter lines carry no field to read.
        if (cols.size() < 4) continue;
        QString kind, scopeKind, scope, access;
        for (const QString& c : cols.mid(3)) {
            // The kind is a bare word, while the other fields are written as key and value.
            // "class" alone is thus a kind, but "class:geo::Hidden" is a scope.
            if (c == "class" || c == "struct" || c == "function" || c == "prototype") kind = c;
            else if (c.startsWith("access:")) access = c.mid(7);
            else if (const qsizetype colon = c.indexOf(':'); colon > 0 && !c.startsWith("typeref:")) {
                // Split at the first colon only, since the scope has colons itself:
                // "class:geo::flat::Shape" gives "class" and "geo::flat::Shape". The typeref field
                // has the same form and is kept out above.
                scopeKind = c.left(colon);
                scope = c.mid(colon + 1);
            }
        }
        // Classes at file or namespace scope; not those in classes or
        // functions.
        if ((kind == "class" || kind == "struct") && (scopeKind.isEmpty() || scopeKind == "namespace"))
            Classes->append(cols[0]);
        // Methods declared in a class are prototypes and those defined in it are functions, so
        // both kinds are needed.
        if ((kind == "function" || kind == "prototype") && (scopeKind == "class" || scopeKind == "struct")
            && access == "public")
            methods[scope].append(methodName(cols[0]));
    }
    return methods;
}

class CppCtagsPeerTest : public CppUnitParserTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CppCtagsPeerTest, ClassesAndPublicMethodsAgreeWithCtags)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ctags-universal")).isEmpty())
        GTEST_SKIP() << "ctags-universal (universal-ctags) is not installed";
    QString file = QString::fromUtf8(GetParam());
    // The prefix "fixture:" has 8 characters; the rest is a file name in the fixture folder. Other
    // parameters are absolute paths.
    if (file.startsWith(QLatin1String("fixture:"))) file = twtest::fixture(file.mid(8));
    if (!QFile::exists(file)) GTEST_SKIP() << file.toStdString() << " is missing (googletest's headers: libgtest-dev)";
    QFile source(file);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The source text is needed below to recognise destructors declared "override".
    const QString text = QString::fromUtf8(source.readAll());
    QStringList ctagsClasses;
    const auto ctagsMethods = ctagsView(file, &ctagsClasses);
    const auto classes = parse(file);
    QStringList ours;
    QMap<QString, QStringList> ourMethods; // a class and its specializations share a scope
    for (const auto& c : classes) {
        ours << c.name;
        for (const auto& m : c.methods) ourMethods[c.scope] << methodName(m.name);
    }
    EXPECT_EQ(ours, ctagsClasses);
    // Without this, two empty lists would agree and the test would prove nothing.
    EXPECT_FALSE(ours.isEmpty());
    for (auto it = ourMethods.begin(); it != ourMethods.end(); ++it) {
        QStringList names = it.value();
        // ctags passes over a destructor declared "override"; nothing else
        // may differ.
        const QStringList theirs = ctagsMethods.value(it.key());
        // A name is dropped only if three things hold: it is a destructor, ctags does not list it,
        // and the source has it followed by "() override". "~Foo" is dropped for "~Foo()
        // override;" but kept, and so reported, for a plain "~Foo();".
        names.removeIf([&](const QString& n) {
            return n.startsWith('~') && !theirs.contains(n)
                   && text.contains(QRegularExpression(QRegularExpression::escape(n) + "\\(\\)\\s*override"));
        });
        // The lists are compared in order, so a method out of declaration order fails as well as a
        // missing one.
        EXPECT_EQ(names, theirs) << it.key().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(CppHeaders, CppCtagsPeerTest,
                         ::testing::Values("fixture:shapes.h", "/usr/include/gtest/gtest.h",
                                           "/usr/include/gtest/gtest-test-part.h",
                                           "/usr/include/gtest/gtest-matchers.h"));

} // namespace
