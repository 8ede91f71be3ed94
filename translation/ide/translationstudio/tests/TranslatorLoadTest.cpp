// Loading the translator packages on demand: a missing one is skipped
// without a message, they load once, and a file that is not a package
// fails with the loader's cause and is tried again next time.
#include "translationstudio/PolyxTranslatorManager.h"

#include "hostcore/MessageView.h"
#include "hostcore/PackageLoader.h"

#include "StudioTestSupport.h"

namespace {

class TranslatorLoadTest : public StudioTest {
protected:
    void SetUp() override
    {
        packages_ = qEnvironmentVariable("KX_BUILD_DIR") + QStringLiteral("/bin/packages/");
        QString error;
        // The kernel the translators require, as the host has it loaded.
        ASSERT_NE(loader_.loadPackage(packages_ + QStringLiteral("translationkernel.so"), &error), 0u)
            << qUtf8Printable(error);
        SetPolyxTranslatorFolder(path(QStringLiteral("pkgs")));
        QDir().mkpath(path(QStringLiteral("pkgs")));
        kx::MessageView().ClearAllMessages();
    }
    void TearDown() override
    {
        SetPolyxTranslatorFolder(QString());
        StudioTest::TearDown();
    }
    void install(const QString& name)
    {
        ASSERT_TRUE(
            QFile::link(packages_ + name + QStringLiteral(".so"), path(QStringLiteral("pkgs/%1.so").arg(name))));
    }
    QString packages_;
    kx::PackageLoader loader_;
};

TEST_F(TranslatorLoadTest, OnlyTheInstalledTranslatorsLoadAndOnlyOnce)
{
    install(QStringLiteral("formfiletranslator"));
    ASSERT_FALSE(TranslatorsLoaded());
    LoadTranslators();
    EXPECT_TRUE(TranslatorsLoaded());
    EXPECT_NE(loader_.handleOf(QStringLiteral("formfiletranslator")), 0u);
    EXPECT_EQ(loader_.handleOf(QStringLiteral("resscripttranslator")), 0u);
    EXPECT_TRUE(kx::MessageView().Messages().isEmpty());
    const int loaded = int(loader_.packages().size());
    install(QStringLiteral("resscripttranslator"));
    LoadTranslators(); // marked loaded: nothing more
    EXPECT_EQ(int(loader_.packages().size()), loaded);
    EXPECT_EQ(AddTranslator(path(QStringLiteral("pkgs/missing.kpl"))), 0u);
}

TEST_F(TranslatorLoadTest, AFileThatIsNoPackageFailsAndIsTriedAgain)
{
    install(QStringLiteral("formfiletranslator"));
    writeFile(path(QStringLiteral("pkgs/resscripttranslator.so")), "not a package");
    try {
        LoadTranslators();
        ADD_FAILURE() << "loaded";
    } catch (const EPolyxTranslatorLoadError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("resscripttranslator"))) << qUtf8Printable(e.Message());
    }
    EXPECT_FALSE(TranslatorsLoaded());
    EXPECT_NE(loader_.handleOf(QStringLiteral("formfiletranslator")), 0u);

    QFile::remove(path(QStringLiteral("pkgs/resscripttranslator.so")));
    install(QStringLiteral("resscripttranslator"));
    LoadTranslators();
    EXPECT_TRUE(TranslatorsLoaded());
    EXPECT_NE(loader_.handleOf(QStringLiteral("resscripttranslator")), 0u);
}

} // namespace
