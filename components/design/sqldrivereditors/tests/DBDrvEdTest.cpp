// The driver list over registry files of the test's own: the caption names
// the drivers file, one row per installed driver with its libraries; a
// damaged drivers file is reported, not listed.
#include "sqldrivereditors/DBDrvEd.h"
#include "sqldrivereditors/SqlPropertyEditors.h"

#include "loom/Dialogs.h"
#include "vevizeriv/Registry.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Points the driver registry at a temporary directory through environment variables, which are
// process-wide, and puts the previous values back after each test.
class DBDrvEdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Saved before anything is changed; qgetenv gives a null array for an unset variable,
        // which TearDown tells apart from one set to an empty value.
        for (const char* v : {"KPX_VEVIZERIV_DIR", "KPX_VEVIZERIV_CONNECTIONS", "KPX_VEVIZERIV_DRIVERS"})
            saved.append({v, qgetenv(v)});
        // Cleared so that file settings inherited from the environment cannot compete with the
        // test's directory.
        qunsetenv("KPX_VEVIZERIV_CONNECTIONS");
        qunsetenv("KPX_VEVIZERIV_DRIVERS");
        qputenv("KPX_VEVIZERIV_DIR", QFile::encodeName(dir.path()));
        write("connections.vvreg", "[ShopDB]\nDriverName=Sqlite\n");
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        kx::DialogScript::clear();
        for (const auto& [name, value] : saved) {
            if (value.isNull()) qunsetenv(name);
            else qputenv(name, value);
        }
    }
    // The file is closed when f goes out of scope, so the text is on disk before the code under
    // test reads it. A failed open is a fatal failure that leaves only this helper, not the
    // calling test.
    void write(const char* name, const QByteArray& text)
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir;
    // The names are string literals, so the stored pointers stay valid until TearDown.
    QList<QPair<const char*, QByteArray>> saved;
};

} // namespace

TEST_F(DBDrvEdTest, TheInstalledDriversAreListedWithTheirLibraries)
{
    // Old=0 counts as not installed and must be missing from the rows; Sqlite before Quillite
    // checks that file order is kept, as sorting would swap them.
    write("drivers.vvreg", "[Installed Drivers]\nSqlite=1\nOld=0\nQuillite=1\n"
                           "[Sqlite]\nLibraryName=libvvsqlite.so\nVendorLib=libsqlite3.so.0\n"
                           "[Quillite]\nLibraryName=libvvfb.so\nVendorLib=libfbclient.so.2\n");
    QString caption;
    QList<QStringList> shown;
    kx::DialogAnswer a;
    // Copies the texts out while the form exists, for checking after the call returns.
    a.onForm = [&](QWidget* form) {
        caption = form->windowTitle();
        auto* list = form->findChild<QTreeWidget*>(QStringLiteral("DriverList"));
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            shown << QStringList{item->text(0), item->text(1), item->text(2)};
        }
    };
    a.press = {QStringLiteral("OKBtn")};
    kx::DialogScript::push(a);
    DBDrvEd::EditDriverSettings(nullptr);
    EXPECT_EQ(caption, SDriverFormCaption + GetDriverRegistryFile(true));
    // The slash right after the caption text requires an absolute path.
    EXPECT_TRUE(caption.startsWith(QStringLiteral("veVizeriv Drivers /")));
    EXPECT_EQ(shown, (QList<QStringList>{{"Sqlite", "libvvsqlite.so", "libsqlite3.so.0"},
                                         {"Quillite", "libvvfb.so", "libfbclient.so.2"}}));
}

TEST_F(DBDrvEdTest, ADamagedDriversFileIsReported)
{
    write("drivers.vvreg", "no section here\n");
    DBDrvEd::EditDriverSettings(nullptr);
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    // Fatal on a mismatch, because asked[0] below needs a record.
    ASSERT_EQ(asked.size(), 1) << "an error box, no list";
    EXPECT_EQ(asked[0].type, mtError);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("drivers.vvreg"))) << asked[0].text.toStdString();
}
