// The workspace main window's translator packages, loaded through the
// host's package loader: from the settings, from the two defaults of the
// package folder, a missing one skipped, one loaded twice, a file that is
// not a package, the "Add..." dialog and the "Remove" items; and what the
// window writes back at destruction.
#include "translationkernel/PolyxMainForm.h"
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxStrs.h"

#include "hostcore/PackageLoader.h"
#include "hostcore/Settings.h"
#include "loom/Dialogs.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include "tests/KernelTestSupport.h"

#include <kxtest/QtPrinters.h>

using kx::DialogScript;

namespace {

// The translator packages the build made for these tests.
QString fixtureFile(const char* name, const char* suffix)
{
    // The folder comes from the environment. The suffix is a parameter because a translator is
    // named by its .kpl path, while the library copied or loaded on disk is the .so of the same
    // base name.
    return QStringLiteral("%1/%2%3").arg(qEnvironmentVariable("KX_TRANSLATOR_FIXTURES"), QLatin1String(name),
                                         QLatin1String(suffix));
}

QString fixtureTranslator(const char* name) { return fixtureFile(name, ".kpl"); }

// The process's host loader, with this package loaded as the host would
// have it before any translator.  It stays for the process: unloading it
// would finalize the units the other cases use.
kx::PackageLoader& hostLoader()
{
    // Built once, on the first call, and deliberately not deleted. The lambda lets the package be
    // loaded as part of that single initialization; load errors are kept in the loader and checked
    // in SetUp.
    static kx::PackageLoader* loader = [] {
        auto* l = new kx::PackageLoader;
        l->loadFiles({qEnvironmentVariable("KX_TRANSLATIONKERNEL_FILE")});
        return l;
    }();
    return *loader;
}

// The list pointer may be null, so it is tested first. The cases use this to see whether a
// package's registrations are in effect, apart from the window's own list.
bool fileTypeRegistered(const QString& name) { return PolyxFileTypes && PolyxFileTypes->IndexOf(name) >= 0; }

// Fixture for windows that load real packages. The loader is shared by the whole process, while
// the package folder and the dialog script are set up afresh for a case. A case must store its
// settings before it builds a window, because the window reads them during construction.
class MainFormTranslators : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // This call has to come before the comparison, since the loader does not exist until the
        // first use.
        kx::PackageLoader* loader = &hostLoader(); // made on first use
        ASSERT_EQ(kx::PackageLoader::host(), loader);
        ASSERT_TRUE(hostLoader().errors().isEmpty()) << hostLoader().errors().join(QLatin1Char('\n')).toStdString();
        // An empty package folder unless a case fills it.
        qputenv("KPX_PACKAGE_DIR", dir_.path().toLocal8Bit());
        DialogScript::clear();
    }
    void TearDown() override
    {
        DialogScript::clear();
        qunsetenv("KPX_PACKAGE_DIR");
    }
    static void store(const QString& name, const QVariant& value)
    {
        // Writes one value under the base key, creating the key if needed. An int is stored as an
        // integer and anything else as a string, matching the ReadInteger and ReadString calls
        // used on these names. A failed ASSERT leaves only this helper, not the case that called
        // it.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(PolyxBaseRegKey(), true));
        if (value.typeId() == QMetaType::Int) reg.WriteInteger(name, value.toInt());
        else reg.WriteString(name, value.toString());
    }
    static QStringList removeCaptions(const TPolyxfrmMain& form)
    {
        QStringList l;
        for (QAction* a : form.RemoveMenu->actions()) l << a->text();
        return l;
    }
    QTemporaryDir dir_;
};

TEST_F(MainFormTranslators, FromTheSettingsAMissingOneSkippedQuietlyAndWrittenBackAtDestruction)
{
    const QString a = fixtureTranslator("fxtranslatora");
    // Three entries, of which only the middle one can be loaded: the first names a file that is
    // not there and the last is no package path.
    store(QStringLiteral("TranslatorCount"), 3);
    store(QStringLiteral("Translator0"), dir_.filePath(QStringLiteral("gone.kpl")));
    store(QStringLiteral("Translator1"), a);
    store(QStringLiteral("Translator2"), QStringLiteral("stale"));
    // The defaults are not tried when the settings name translators.
    ASSERT_TRUE(
        QFile::copy(fixtureFile("fxtranslatorb", ".so"), dir_.filePath(QStringLiteral("formfiletranslator.so"))));
    {
        TPolyxfrmMain form;
        EXPECT_EQ(form.TranslatorList(), QStringList{a});
        EXPECT_NE(form.TranslatorHandle(0), 0u);
        EXPECT_TRUE(fileTypeRegistered(QStringLiteral("FxTypeA")));
        EXPECT_FALSE(fileTypeRegistered(QStringLiteral("FxTypeB")));
        // The item shows the description, not the path. The path is in the tooltip.
        EXPECT_EQ(removeCaptions(form), QStringList{QStringLiteral("Fixture A files")});
        EXPECT_EQ(form.RemoveMenu->actions().first()->toolTip(), a);
        EXPECT_TRUE(form.RemoveMenu->isEnabled());
        EXPECT_TRUE(DialogScript::asked().isEmpty()) << "a missing translator is skipped without a message";
        // Gives the window a history entry too, so that the destructor has both lists to write
        // back.
        form.AddReopenItem(QStringLiteral("/w/one.kpxproj"));
    }
    EXPECT_FALSE(fileTypeRegistered(QStringLiteral("FxTypeA"))) << "unloaded at destruction";
    EXPECT_EQ(hostLoader().find(QStringLiteral("fxtranslatora")), nullptr);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(PolyxBaseRegKey(), false));
    // The list is written back without gaps: the one loaded translator moves from Translator1 to
    // Translator0, and the count drops from 3 to 1.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("TranslatorCount")), 1);
    EXPECT_EQ(reg.ReadString(QStringLiteral("Translator0")), a);
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Translator2"))) << "old entries below the old count go";
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("FileHistoryCount")), 1);
    EXPECT_EQ(reg.ReadString(QStringLiteral("FileHistory0")), QStringLiteral("/w/one.kpxproj"));

    // The next window reads both back.
    TPolyxfrmMain again;
    EXPECT_EQ(again.TranslatorList(), QStringList{a});
    EXPECT_EQ(again.FileHistory(), QStringList{QStringLiteral("/w/one.kpxproj")});
}

TEST_F(MainFormTranslators, WithoutACountTheTwoDefaultsOfThePackageFolderThatExist)
{
    struct Case {
        QStringList present; // default names given a package file
    } cases[] = {{{}},
                 {{QStringLiteral("resscripttranslator")}},
                 {{QStringLiteral("formfiletranslator"), QStringLiteral("resscripttranslator")}}};
    for (const Case& c : cases) {
        // Declared before the form, so the window is destroyed and its packages are unloaded
        // before the folder is deleted.
        QTemporaryDir pkg;
        ASSERT_TRUE(pkg.isValid());
        qputenv("KPX_PACKAGE_DIR", pkg.path().toLocal8Bit());
        const char* fixtures[] = {"fxtranslatora", "fxtranslatorb"};
        QStringList expected;
        // Fixtures are handed out by position, so in the second case fxtranslatora stands under
        // the name resscripttranslator. In the third case the two names get different packages.
        // The copies are .so files, but the window is expected to list them as .kpl.
        for (int i = 0; i < c.present.size(); ++i) {
            ASSERT_TRUE(
                QFile::copy(fixtureFile(fixtures[i], ".so"), pkg.filePath(c.present[i] + QStringLiteral(".so"))));
            expected << pkg.filePath(c.present[i] + QStringLiteral(".kpl"));
        }
        // The window of the previous pass wrote its own translators back when it was destroyed.
        // Without this reset the next window would load those instead of trying the defaults.
        store(QStringLiteral("TranslatorCount"), 0);
        TPolyxfrmMain form;
        EXPECT_EQ(form.TranslatorList(), expected) << c.present.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(form.RemoveMenu->actions().size(), expected.size());
        EXPECT_EQ(form.RemoveMenu->isEnabled(), !expected.isEmpty());
        EXPECT_TRUE(DialogScript::asked().isEmpty());
    }
}

TEST_F(MainFormTranslators, LoadedTwiceOrNotAPackageIsReportedAndChangesNothing)
{
    TPolyxfrmMain form;
    // The package folder is empty here, so the window starts without translators and the counts
    // below come from this case alone.
    ASSERT_TRUE(form.TranslatorList().isEmpty());
    const QString a = fixtureTranslator("fxtranslatora");
    form.ProcessLoadTranslator(a);
    ASSERT_EQ(form.TranslatorList(), QStringList{a});
    DialogScript::clearAsked();
    // The list is looked up without regard to case.
    const QString again = a.left(a.size() - 4) + QStringLiteral(".KPL");
    form.ProcessLoadTranslator(again);
    ASSERT_EQ(DialogScript::asked().size(), 1);
    EXPECT_EQ(DialogScript::asked().last().text, QStringLiteral("Library is already loaded: \"%1\"").arg(again));
    EXPECT_EQ(form.RemoveMenu->actions().size(), 1) << "no second item";

    QFile junk(dir_.filePath(QStringLiteral("junk.so")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a shared library at all");
    // Closing flushes the buffered text, so the loader finds the content on disk.
    junk.close();
    const QString junkKpl = dir_.filePath(QStringLiteral("junk.kpl"));
    DialogScript::clearAsked();
    // The .kpl path leads to junk.so. That is why the box names junk.kpl, while the detailed error
    // kept by the window names the library.
    form.ProcessLoadTranslator(junkKpl);
    ASSERT_EQ(DialogScript::asked().size(), 1);
    EXPECT_EQ(DialogScript::asked().last().text,
              QStringLiteral("Translator load failed. LoadPackage can not load %1").arg(junkKpl));
    EXPECT_EQ(DialogScript::asked().last().type, mtError);
    EXPECT_TRUE(form.LastTranslatorError().contains(QStringLiteral("junk.so: not a shared library")))
        << form.LastTranslatorError().toStdString();
    // A failed load must leave neither a list entry nor a menu item, so both still show the first
    // translator alone.
    EXPECT_EQ(form.TranslatorList(), QStringList{a});
    EXPECT_EQ(form.RemoveMenu->actions().size(), 1);
}

TEST_F(MainFormTranslators, AddLoadsTheChosenFilesThatExistAndRemoveUnloadsOne)
{
    TPolyxfrmMain form;
    const QString a = fixtureTranslator("fxtranslatora");
    const QString b = fixtureTranslator("fxtranslatorb");
    // One answer for a dialog in which several files are chosen. The absent file stands in the
    // middle, to show that the loop goes on to the file after it.
    DialogScript::pushFiles({a, dir_.filePath(QStringLiteral("absent.kpl")), b});
    form.FileTypeAddExecute();
    EXPECT_EQ(DialogScript::asked().first().kind, kx::DialogKind::OpenFile);
    EXPECT_EQ(DialogScript::asked().first().caption, QStringLiteral("Open"));
    EXPECT_EQ(form.TranslatorList(), (QStringList{a, b}));
    // The one dialog asked is the file dialog itself, so no message was shown for the absent file.
    EXPECT_EQ(DialogScript::asked().size(), 1) << "an absent file is passed over";
    EXPECT_TRUE(fileTypeRegistered(QStringLiteral("FxTypeA")));
    EXPECT_TRUE(fileTypeRegistered(QStringLiteral("FxTypeB")));

    // Removal goes by the package handle, not by the position in the list. Afterwards b moves up
    // to index 0, so a position noted earlier would point at the wrong translator.
    form.RemoveFileTypeClick(form.TranslatorHandle(0));
    EXPECT_EQ(form.TranslatorList(), QStringList{b});
    EXPECT_EQ(removeCaptions(form), QStringList{QStringLiteral("Fixture B files")});
    EXPECT_FALSE(fileTypeRegistered(QStringLiteral("FxTypeA")));
    EXPECT_TRUE(fileTypeRegistered(QStringLiteral("FxTypeB")));
    // The package is gone from the host loader as well, so it was really unloaded and not just
    // dropped from the window's list.
    EXPECT_EQ(hostLoader().find(QStringLiteral("fxtranslatora")), nullptr);
    // Loaded again after its removal: a new item.
    form.ProcessLoadTranslator(a);
    // A reloaded translator goes to the end and does not return to its old place, so the order is
    // now b, a.
    EXPECT_EQ(form.TranslatorList(), (QStringList{b, a}));
    EXPECT_EQ(form.RemoveMenu->actions().size(), 2);
}

} // namespace
