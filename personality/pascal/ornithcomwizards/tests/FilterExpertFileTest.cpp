// Tests of FilterExpertFile: a template of the Win32 template folder
// through the expert filter, and a missing template.
#include "ComTestSupport.h"

#include "ornithcomwizards/PasProCrtrs.h"

#include <QTemporaryDir>

namespace {

// KPX_TEMPLATE_DIR points at the temporary folder, and the template has to lie in its OrnithWin32
// subfolder to be found by its bare name.
TEST(FilterExpertFileTest, FiltersTheTemplateIntoANewFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("OrnithWin32")));
    QFile t(dir.filePath(QStringLiteral("OrnithWin32/page.asp")));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // With ClassName set to Page1 and Events to FALSE, the first line becomes "<%= Page1 %>", the
    // lines from [!if] to [!endif] vanish together with their line ends, and "done" follows
    // directly.
    t.write("<%= [!ClassName] %>\n[!if=(Events)]\nevents\n[!endif]\ndone\n");
    // Closing flushes the buffered text to disk before the filter reads the file.
    t.close();
    qputenv("KPX_TEMPLATE_DIR", dir.path().toUtf8());
    IPtr<IExpertFilter> filter = CoExpertFilter::Create();
    filter->SetVariable(QStringLiteral("ClassName"), QStringLiteral("Page1"));
    filter->SetVariable(QStringLiteral("Events"), QStringLiteral("FALSE"));
    IPtr<IOTAFile> f = PasComExpertCodegen::FilterExpertFile(filter, QStringLiteral("page.asp"),
                                                             QStringLiteral("/w/Unit1.pas"), QStringLiteral(".asp"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetSource(), QStringLiteral("<%= Page1 %>\ndone\n"));
    // The cast relies on the returned file being a TStringFile; its name is the unit's path with
    // .pas replaced by .asp.
    EXPECT_EQ(static_cast<TStringFile*>(f.get())->FileName(), QStringLiteral("/w/Unit1.asp"));
    qunsetenv("KPX_TEMPLATE_DIR");
}

TEST(FilterExpertFileTest, AMissingTemplateRaisesWithItsPathAndMakesNoFile)
{
    QTemporaryDir dir;
    qputenv("KPX_TEMPLATE_DIR", dir.path().toUtf8());
    const QString expected = dir.filePath(QStringLiteral("OrnithWin32/none.asp"));
    try {
        PasComExpertCodegen::FilterExpertFile(CoExpertFilter::Create(), QStringLiteral("none.asp"),
                                              dir.filePath(QStringLiteral("Unit1.pas")), QStringLiteral(".asp"));
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Wizard template file %1 not found").arg(expected));
    }
    // The unit path lies in the temporary folder, so an output file written despite the exception
    // would show up here.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Unit1.asp"))));
    qunsetenv("KPX_TEMPLATE_DIR");
}

} // namespace
