// The classic database explorer's package and its object-definition file:
// the package loads beside its own "RuD.DbI" in the build's package folder;
// in a folder where that file is missing or of another version the host
// shows the explorer's message, reports the package as failed with the
// cause, and the other packages of the folder still load.
#include "HostApp.h"
#include "JourneyHost.h"

#include "hostcore/PackageLoader.h"
#include "loom/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace journeys {
namespace {

// Picks the errors that start with the package name and a colon. The colon keeps a package whose
// name merely begins the same way from matching.
QStringList failuresOf(const QStringList& errors, const QString& package)
{
    QStringList found;
    for (const QString& e : errors)
        if (e.startsWith(package + QLatin1Char(':'))) found << e;
    return found;
}

TEST(Journey, TheClassicExplorerLoadsBesideItsDefinitionFile)
{
    // Checks the precondition first, so a build without the definition file fails here and not as
    // a puzzling load error further down.
    ASSERT_TRUE(QFile::exists(QDir(JourneyHost::packageFolder()).filePath(QStringLiteral("RuD.DbI"))));
    kx::DialogScript::clear();
    JourneyHost host;
    EXPECT_TRUE(failuresOf(host.errors(), QStringLiteral("classicdbbrowser")).isEmpty())
        << qPrintable(host.errors().join('\n'));
    const kx::PackageStatus* status = kx::PackageLoader::host()->find(QStringLiteral("classicdbbrowser"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->state, kx::PackageState::Registered);
    // A package could register and still have complained, so the recorded dialogs are searched for
    // the file's name as well.
    for (const kx::DialogRecord& d : kx::DialogScript::asked())
        EXPECT_FALSE(d.text.contains(QStringLiteral("RuD.DbI"))) << qPrintable(d.text);
}

TEST(Journey, WithoutItsDefinitionFileTheClassicExplorerFailsAndTheOthersLoad)
{
    // Each case pairs the content of the definition file with the exact message expected. In the
    // second, RuDVersion=2.00 in the file comes back as "found 2.00" against the expected 3.00.
    struct Case {
        const char* name;
        QByteArray definitions; // empty: no file
        QString message;
    } cases[] = {
        {"missing", QByteArray(),
         QStringLiteral("RuD.DbI was not found or identified.  It is needed to explore databases")},
        {"other version", "[Version]\nRuDVersion=2.00\n",
         QStringLiteral("RuD.DbI version mismatch: expecting 3.00, found 2.00")},
    };
    const QDir built(JourneyHost::packageFolder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // The second package is the control: it has to load from the same folder although the
        // explorer fails.
        for (const char* package : {"classicdbbrowser.so", "comserverbase.so"})
            ASSERT_TRUE(
                QFile::copy(built.filePath(QString::fromLatin1(package)), dir.filePath(QString::fromLatin1(package))));
        if (!c.definitions.isEmpty()) {
            // The block closes the file, which flushes it to disk before the host starts and reads
            // the folder.
            QFile f(dir.filePath(QStringLiteral("RuD.DbI")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.definitions);
        }
        // Drops dialogs recorded by the previous case, so that the list compared below holds this
        // run's messages alone.
        kx::DialogScript::clear();
        // Declared after the temporary folder and so destroyed before it, which keeps the folder
        // in place for as long as the host exists.
        kx::HostApp app;
        app.start(dir.path());
        const QStringList failures = failuresOf(app.errors(), QStringLiteral("classicdbbrowser"));
        ASSERT_EQ(failures.size(), 1) << qPrintable(app.errors().join('\n'));
        // The single failure line has to name both the unit that raised the error and the
        // exception class.
        EXPECT_TRUE(failures.first().contains(QStringLiteral("RudCtrl"))) << qPrintable(failures.first());
        EXPECT_TRUE(failures.first().contains(QStringLiteral("EAbort"))) << qPrintable(failures.first());
        EXPECT_TRUE(failuresOf(app.errors(), QStringLiteral("comserverbase")).isEmpty());
        const kx::PackageStatus* other = kx::PackageLoader::host()->find(QStringLiteral("comserverbase"));
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->state, kx::PackageState::Registered);
        QStringList shown;
        for (const kx::DialogRecord& d : kx::DialogScript::asked())
            if (d.type == mtError) shown << d.text;
        // Comparing whole lists also proves that the error was shown once and that no other error
        // dialog appeared.
        EXPECT_EQ(shown, QStringList{c.message});
        app.stop();
    }
}

} // namespace
} // namespace journeys
