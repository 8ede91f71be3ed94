// The import options dialog: its controls and the option each stands for,
// the "Import Options" section read and written, options no control shows.
#include "webserviceeditors/ImportOptDlg.h"
#include "SchemaTestSupport.h"
#include "webserviceeditors/WSDLImpWriter.h"

#include "rtl/IniFiles.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using F = WSDLGenFlags;

// A missing section and an empty one differ: without the section the defaults apply, but once it
// exists a missing key means the option is off, so an empty section gives an empty set.
TEST(ImportOptions, ReadFromIniFile)
{
    TMemIniFile ini;
    EXPECT_EQ(GetOptionsFromIniFile(ini), Default_WSDLGenFlags);
    ini.SetText("[Import Options]\n");
    EXPECT_EQ(GetOptionsFromIniFile(ini), TWSDLGenFlags{});
    // "TRUE", "true" and "True" all switch an option on, while "yes" does not, so GenLitTypes adds
    // nothing. QuietMode adds nothing either, although its value is "True". Six keys therefore
    // give four flags.
    ini.SetText("[Import Options]\nGenServerImpl=TRUE\nVerboseMode=true\nGenLitTypes=yes\nDeclaredNamespace=True\n"
                "UseClassForAttr=True\nQuietMode=True\n");
    EXPECT_EQ(GetOptionsFromIniFile(ini),
              (TWSDLGenFlags{F::wfServer, F::wfVerbose, F::wfTypesInNamespace, F::wfUseSerializerClassForAttrs}));
}

TEST(ImportOptions, DialogShowsAndReturnsTheOptionsItHasControlsFor)
{
    TImportOptDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Import Options");
    EXPECT_EQ(dlg.Password->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dlg.GenerateNamespaceCB->isEnabled());
    const TWSDLGenFlags given{F::wfServer,    F::wfVerbose, F::wfForceSOAP12,
                              F::wfQuietMode, F::wfDebug,   F::wfTypesInNamespace};
    dlg.SetWSDLGenFlags(given);
    // The second call checks that filling the list again does not add its rows twice; the count
    // must stay at 18.
    dlg.SetWSDLGenFlags(given);
    ASSERT_EQ(dlg.CheckListBox1->count(), 18);
    EXPECT_EQ(dlg.CheckListBox1->item(0)->text(), "Generate &verbose information about types and interfaces");
    EXPECT_EQ(dlg.CheckListBox1->item(17)->text(), "Generate alias for the element of pure collections");
    EXPECT_EQ(dlg.CheckListBox1->item(0)->checkState(), Qt::Checked);
    // Row 16 stands for wfForceSOAP12, which is in the given set; unchecking it below removes that
    // flag from the result.
    EXPECT_EQ(dlg.CheckListBox1->item(16)->checkState(), Qt::Checked);
    EXPECT_TRUE(dlg.GenServerImplCB->isChecked());
    EXPECT_FALSE(dlg.MapStringToWideStringCb->isChecked());
    EXPECT_TRUE(dlg.GenerateNamespaceCB->isChecked());

    dlg.AutoDestroyCb->setChecked(true);
    dlg.CheckListBox1->item(16)->setCheckState(Qt::Unchecked);
    // Row 3 stands for wfSkipUnusedTypes, which was not given, so the flag in the result can come
    // only from this check mark.
    dlg.CheckListBox1->item(3)->setCheckState(Qt::Checked);
    // The changed check marks become the new flag set here, which GenFlags then returns.
    dlg.OKBtnClick();
    // wfQuietMode and wfDebug have no control: they are gone after OK.
    EXPECT_EQ(dlg.GenFlags(), (TWSDLGenFlags{F::wfServer, F::wfVerbose, F::wfTypesInNamespace, F::wfAutoDestroyMembers,
                                             F::wfSkipUnusedTypes}));
}

TEST(ImportOptions, DefaultWritesTheSectionAndLoadReadsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("WSDLImp.ini");
    TMemIniFile ini(file);
    {
        TImportOptDlg dlg;
        dlg.SetImportIniFile(&ini);
        dlg.SetWSDLGenFlags({F::wfServer});
        dlg.OKBtnClick();
        // Both the file and the section in memory are checked, so a write that was merely not
        // saved yet would be noticed too.
        EXPECT_FALSE(QFile::exists(file)) << "OK without Default writes nothing";
        EXPECT_FALSE(ini.SectionExists(sImportOptionsSection));
    }
    {
        TImportOptDlg dlg;
        dlg.SetImportIniFile(&ini);
        dlg.SetWSDLGenFlags({F::wfServer, F::wfProcessHeaders});
        dlg.MakeOptionsDefaultCb->setChecked(true);
        dlg.OKBtnClick();
    }
    // A second object reads the file from disk, which shows that OK saved the section and did not
    // just change the first object's memory.
    TMemIniFile reread(file);
    EXPECT_EQ(reread.ReadString(sImportOptionsSection, "GenServerImpl", ""), "True");
    // Options that are off are written as "False" and not left out; the empty default given here
    // would reveal a missing key.
    EXPECT_EQ(reread.ReadString(sImportOptionsSection, "VerboseMode", ""), "False");
    EXPECT_EQ(reread.ReadString(sImportOptionsSection, "UseClassForAttr", ""), "False");
    EXPECT_EQ(GetOptionsFromIniFile(reread), (TWSDLGenFlags{F::wfServer, F::wfProcessHeaders}));

    TImportOptDlg loaded;
    loaded.SetImportIniFile(&reread);
    loaded.SetLoadOptions(true);
    // With loading switched on and the ini file set beforehand, the stored options win over the
    // flags passed in, so the result is the saved pair and not the defaults.
    loaded.SetWSDLGenFlags(Default_WSDLGenFlags);
    EXPECT_EQ(loaded.GenFlags(), (TWSDLGenFlags{F::wfServer, F::wfProcessHeaders}));
    EXPECT_TRUE(loaded.GenServerImplCB->isChecked());
    EXPECT_EQ(loaded.CheckListBox1->item(0)->checkState(), Qt::Unchecked);
}

} // namespace
