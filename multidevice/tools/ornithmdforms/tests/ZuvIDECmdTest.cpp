// The ZUV frame item and inherited-form template: what the registration
// puts into the gallery and takes away again, the generated frame and form
// units against golden files and the Pascal parser, and the units compiled
// by Debian's fpc over the ZUV stub units.
#include "ornithmdforms/ZuvIDECmd.h"

#include "hostcore/Registrations.h"
#include "hostdesign/FrameworkServices.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/ProjectModel.h"
#include "ornithhostcore/CommonPasReg.h"
#include "ornithhostcore/PascalHostHooks.h"
#include "ornithhostcore/PascalUnit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/FpcSource.h"
#include "kxtest/PackageUnits.h"
#include "kxtest/QtPrinters.h"

using namespace ZuvIDECmd;

namespace {

// Compares Text with the golden file Name; with KX_UPDATE_GOLDEN set the
// file is written instead.
void zcExpectGolden(const QString& Name, const QString& Text)
{
    // A failed ASSERT leaves only this helper, not the test that called it, so a missing variable
    // is reported for each golden file and the checks after the call still run.
    const QString dir = qEnvironmentVariable("KX_ZUV_GOLDEN");
    ASSERT_FALSE(dir.isEmpty()) << "KX_ZUV_GOLDEN is not set";
    QFile f(QDir(dir).filePath(Name));
    // The variable only has to exist; an empty value or "0" also switches to writing. Nothing is
    // compared in that mode.
    if (qEnvironmentVariableIsSet("KX_UPDATE_GOLDEN")) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(Name);
        f.write(Text.toUtf8());
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(Name);
    // The file is opened without QIODevice::Text, so line endings count: a golden file checked out
    // with CRLF would differ from text generated with LF.
    EXPECT_EQ(Text, QString::fromUtf8(f.readAll())) << qPrintable(Name);
}

// Structural check through the product's own Pascal parser: the kind and name of the module, no
// block left open, no type left without its end. EXPECT is used throughout so one bad unit reports
// every fault.
void zcExpectParses(const QString& Text, const QString& Name, TPasModuleKind Kind = TPasModuleKind::Unit)
{
    const TPasUnit u = ParsePascalUnit(Text);
    EXPECT_EQ(u.Kind, Kind) << qPrintable(Text);
    EXPECT_EQ(u.Name, Name);
    EXPECT_EQ(u.UnclosedBlocks, 0) << qPrintable(Text);
    for (const TPasType& t : u.Types) EXPECT_FALSE(t.Unterminated) << qPrintable(t.Name);
}

// Gives a copy of the registered item, or a default-constructed one when the id is not found. A
// missing item therefore shows as an empty id, which the check after finalization relies on.
TNewItemInfo zcItem(const QString& Id)
{
    for (const TNewItemInfo& i : RegisteredNewItems())
        if (i.id == Id) return i;
    return {};
}

// Runs every test against an empty gallery with the package freshly registered. GoogleTest builds
// a new fixture object for each test, so the temporary folder is new each time as well.
class ZuvIDECmdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The startup folder is set before the reset and the registration, so that both run with
        // the temporary folder in place.
        qputenv("KPX_STARTUP_DIR", dir_.path().toUtf8());
        kx::resetGallery();
        IDERegister();
    }
    void TearDown() override
    {
        // One test has already called finalization itself by now, so it has to bear a second call.
        finalization();
        kx::resetGallery();
        qunsetenv("KPX_STARTUP_DIR");
    }
    // Only builds the path; nothing is created on disk.
    QString file(const QString& Name) const { return QDir(dir_.path()).filePath(Name); }
    // Deleted with the fixture object, which happens after TearDown.
    QTemporaryDir dir_;
};

TEST_F(ZuvIDECmdTest, RegistersTheFrameItemAndTheInheritedFormTemplateAndTakesThemAway)
{
    const TNewItemInfo frame = zcItem(QStringLiteral("NewOrnithZuvFrame"));
    EXPECT_EQ(frame.caption, QStringLiteral("VozaRurevo Frame"));
    EXPECT_EQ(frame.icon, QStringLiteral("NEWZUVFRAME"));
    EXPECT_EQ(frame.categories, QStringList{QStringLiteral("Kestrix.Ornith.IndividualFiles")});
    EXPECT_TRUE(frame.usesOperations);
    // The value is a bit set: 4 is 1 shifted left by 2, so only the third bit is on.
    EXPECT_EQ(frame.operations, 4u) << "only the third operation";
    EXPECT_EQ(frame.description,
              QStringLiteral("A set of UI controls in their own container, which can be reused by placing "
                             "them on another form or frame"));
    const auto files = GalleryCategoryManager()->FindCategory(QStringLiteral("Kestrix.Ornith.IndividualFiles"));
    ASSERT_TRUE(files);
    ASSERT_TRUE(files->GetParent());
    EXPECT_EQ(files->GetParent()->GetIDString(), QStringLiteral("Kestrix.Ornith.New"));

    QStringList zuvClasses;
    // The filter asks for classes registered under TZuvObject. The list is cleared before its
    // second use below, so the negative check cannot see names from this call.
    GetRegisteredComponentsUtil(zuvClasses, {QStringLiteral("TZuvObject")});
    EXPECT_TRUE(zuvClasses.contains(QStringLiteral("TNewZuvInheritedProjectModule")))
        << qPrintable(zuvClasses.join(' '));

    // Only ZUV projects are offered ZUV forms to inherit from.
    EXPECT_FALSE(CreateProjFormTemplate(sOrnithPersonality, QStringLiteral("Loom")));
    auto tmpl = CreateProjFormTemplate(sOrnithPersonality, QStringLiteral("ZUV"));
    ASSERT_TRUE(tmpl);
    auto* zuvTmpl = dynamic_cast<TNewZuvInheritedProjectModule*>(tmpl.get());
    ASSERT_TRUE(zuvTmpl);
    EXPECT_EQ(zuvTmpl->GetFrameworks(), QStringList{QStringLiteral("ZUV")});
    // The form name set here becomes the ancestor of the new form: BaseForm gives
    // class(TBaseForm), while the new form gets its own name, Form1.
    tmpl->FormName = QStringLiteral("BaseForm");
    IPtr<IOTAModuleCreator> inherited = tmpl->GetModuleCreator();
    ASSERT_TRUE(dynamic_cast<TPascalZuvFormCreator*>(inherited.get()));
    const QString inheritedText = inherited->NewImplSource({}, {}, {});
    EXPECT_TRUE(inheritedText.contains(QStringLiteral("  TForm1 = class(TBaseForm)"))) << qPrintable(inheritedText);
    EXPECT_TRUE(inheritedText.contains(QStringLiteral("  Form1: TForm1;"))) << qPrintable(inheritedText);

    finalization();
    EXPECT_TRUE(zcItem(QStringLiteral("NewOrnithZuvFrame")).id.isEmpty());
    EXPECT_FALSE(CreateProjFormTemplate(sOrnithPersonality, QStringLiteral("ZUV")));
    // The source templates go away with the registration, so generating from ZuvTemplate needs
    // IDERegister to have run first.
    EXPECT_TRUE(ZuvTemplate(0).isEmpty());
    EXPECT_TRUE(FrameworkComponentCreators(QStringLiteral("ZUV"), sOrnithPersonality).isEmpty());
    zuvClasses.clear();
    GetRegisteredComponentsUtil(zuvClasses, {QStringLiteral("TZuvObject")});
    EXPECT_FALSE(zuvClasses.contains(QStringLiteral("TNewZuvInheritedProjectModule")));
}

TEST_F(ZuvIDECmdTest, AFrameHasNoVariableAndTakesItsNameFromFrameAFormHasOne)
{
    TNewZuvFrame item;
    EXPECT_EQ(item.GetFrameworks(), QStringList{QStringLiteral("ZUV")});
    IPtr<ISourceCreator> frame = item.CreateFormModule(item.DefaultAncestor());
    ASSERT_TRUE(frame);
    auto* frameCreator = dynamic_cast<TPascalZuvFrameCreator*>(frame->GetCreator().get());
    ASSERT_TRUE(frameCreator);
    EXPECT_EQ(frameCreator->FormIdent(), QStringLiteral("Frame1"));
    EXPECT_EQ(frameCreator->FormFileExtension(), QStringLiteral(".zuv"));
    const QString frameText = frameCreator->NewImplSource({}, {}, {});
    // The form below is checked for "var" followed by a bare line feed, so the same spelling is
    // the right one to look for here.
    EXPECT_FALSE(frameText.contains(QStringLiteral("var\n"))) << "a frame has no variable";
    zcExpectGolden(QStringLiteral("zuvframe.pas"), frameText);
    zcExpectParses(frameText, QStringLiteral("Unit1"));

    // The unit name in the source comes from the file name: Unit1.pas gives Unit1.
    TPascalZuvFormCreator form(file(QStringLiteral("Unit1.pas")), QStringLiteral("Form1"), QStringLiteral("Form"));
    EXPECT_EQ(form.FormFileExtension(), QStringLiteral(".zuv"));
    const QString formText = form.NewImplSource({}, {}, {});
    EXPECT_TRUE(formText.contains(QStringLiteral("var\n  Form1: TForm1;"))) << qPrintable(formText);
    zcExpectGolden(QStringLiteral("zuvform.pas"), formText);
    zcExpectParses(formText, QStringLiteral("Unit1"));

    // The program template the package loads with the units.
    const QString program = FormatSource(ZuvTemplate(1), {QStringLiteral("Project1")});
    zcExpectGolden(QStringLiteral("zuvprogram.opr"), program);
    zcExpectParses(program, QStringLiteral("Project1"), TPasModuleKind::Program);
}

TEST_F(ZuvIDECmdTest, NamesThatAreNoIdentifiersMakeNoUnit)
{
    // Each row spoils one name: a space in the form, a quote in the ancestor, a space in the unit
    // file, and a reserved word as the form.
    struct Case {
        const char* unit;
        const char* form;
        const char* ancestor;
    } cases[] = {
        {"Unit1.pas", "My Frame", "Frame"},
        {"Unit1.pas", "Frame1", "Fr'ame"},
        {"My Unit.pas", "Frame1", "Frame"},
        {"Unit1.pas", "begin", "Frame"},
    };
    for (const Case& c : cases) {
        TPascalZuvFrameCreator frame(file(QString::fromUtf8(c.unit)), QString::fromUtf8(c.form),
                                     QString::fromUtf8(c.ancestor));
        // Only NewImplSource may throw. The creator is built outside the macro, so its constructor
        // has to accept the bad names without complaint.
        EXPECT_THROW(frame.NewImplSource({}, {}, {}), EInvalidIdent) << c.unit << " " << c.form << " " << c.ancestor;
    }
}

// Writes the bytes unchanged. The QFile closes at the end of the function, so the contents are
// flushed before a compiler reads them.
void zcWrite(const QString& Path, const QByteArray& Text)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(Path);
    f.write(Text);
}

// An empty compiled resource file, for the units' "{$R *.zuv}" and the
// program's "{$R *.res}".
QByteArray zcEmptyResource()
{
    QByteArray res(32, '\0');
    res[4] = 0x20;
    res[8] = res[9] = res[12] = res[13] = char(0xFF);
    return res;
}

TEST_F(ZuvIDECmdTest, GeneratedFrameFormAndProgramCompileOverTheZuvStubs)
{
    // Without the compiler the test is skipped, but a wrong stub folder further down is a failure.
    if (QStandardPaths::findExecutable(QStringLiteral("fpc")).isEmpty())
        GTEST_SKIP() << "needs fpc (Debian package fp-compiler)";
    const QDir stubs(qEnvironmentVariable("KX_ZUV_STUBS"));
    // An unset variable gives an empty path, which QDir takes as the current folder, so the test
    // looks for a known stub unit instead of trusting the path.
    ASSERT_TRUE(stubs.exists(QStringLiteral("ZUV.Forms.pas"))) << "KX_ZUV_STUBS: " << qPrintable(stubs.path());
    const QDir d(dir_.path());
    // The stubs are copied beside the generated units so that everything compiles from one folder
    // that is thrown away afterwards.
    for (const QString& f : stubs.entryList({QStringLiteral("*.pas")}, QDir::Files))
        QFile::copy(stubs.filePath(f), d.filePath(f));

    // The form and the frame get different unit and type names because they are compiled together
    // in one folder.
    TPascalZuvFormCreator form(d.filePath(QStringLiteral("Unit1.pas")), QStringLiteral("Form1"),
                               QStringLiteral("Form"));
    zcWrite(d.filePath(QStringLiteral("Unit1.pas")), form.NewImplSource({}, {}, {}).toUtf8());
    TPascalZuvFrameCreator frame(d.filePath(QStringLiteral("Unit2.pas")), QStringLiteral("Frame2"),
                                 QStringLiteral("Frame"));
    zcWrite(d.filePath(QStringLiteral("Unit2.pas")), frame.NewImplSource({}, {}, {}).toUtf8());
    // These files must exist before the compiler starts, because the resource directives in the
    // units and the program name them.
    for (const char* n : {"Unit1.zuv", "Unit2.zuv", "Project1.res"})
        zcWrite(d.filePath(QLatin1String(n)), zcEmptyResource());
    EXPECT_EQ(kxtest::fpcCompileAndRun(dir_.path(), QStringLiteral("ZuvFrameHarness.pas")), QStringLiteral("OK"));

    // Template 1 is still loaded here, since SetUp registered the package and finalization runs
    // only in TearDown.
    zcWrite(d.filePath(QStringLiteral("Project1.opr")),
            FormatSource(ZuvTemplate(1), {QStringLiteral("Project1")}).toUtf8());
    EXPECT_EQ(kxtest::fpcCompileAndRun(dir_.path(), QStringLiteral("Project1.opr")), QStringLiteral("run"));
}

} // namespace
