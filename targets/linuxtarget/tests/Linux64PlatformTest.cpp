// The 64-bit Linux platform: tables, answers and Initialize.
#include "linuxtarget/Linux64Platform.h"

#include "hostdesign/PlatformCompilers.h"
#include "hostdesign/ProjectModel.h"

#include <gtest/gtest.h>

using namespace Linux64Platform;

namespace {
// A minimal adapter to register for "Linux64". The availability test needs only its presence in
// the manager.
class TAdapter : public TCompilerAdapter {
    TCompiler* CreateCompiler() override
    {
        return new TCompiler(QStringLiteral("pqclinux64.dll"), sOrnithPersonality, QStringLiteral("Linux64"), false);
    }
};
} // namespace

TEST(Linux64PlatformTest, TablesAndAnswers)
{
    IPtr<TLinux64Platform> p(new TLinux64Platform);
    EXPECT_EQ(p->GetId(), 128);
    EXPECT_EQ(p->GetImageIndex(), 2);
    EXPECT_EQ(p->GetOSFamily(), 4);
    EXPECT_EQ(p->GetDisplayName(), QStringLiteral("Linux 64-bit"));
    struct Row {
        const char* type;
        const char* ext;
        const char* prefix;
    };
    // A sample of both tables, checked together because they are filled separately.
    // "CppManagedDynamicLibrary" is the uneven case, with an extension but no prefix.
    for (const Row& r : {Row{"Application", "", ""}, Row{"Package", ".so", "kpl"}, Row{"Library", ".so", "lib"},
                         Row{"CppStaticLibrary", ".a", "lib"}, Row{"CppPackage", ".so", "kpl"},
                         Row{"ZuvGuiApplication", "", ""}, Row{"CppManagedDynamicLibrary", ".so", ""}}) {
        EXPECT_EQ(p->GetOutputExtension(QString::fromLatin1(r.type)), QString::fromLatin1(r.ext)) << r.type;
        EXPECT_EQ(p->GetOutputFilePrefix(QString::fromLatin1(r.type)), QString::fromLatin1(r.prefix)) << r.type;
    }
    // Here the index is the kind itself, so slot 0 is only padding. Slot 9 expects an empty text
    // for a kind that the platform never registered.
    const char* kinds[] = {"", "", ".so", ".so", ".a", ".kpi", ".o", ".ocu", ".so", ""};
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(p->GetFileExtension(k), QString::fromLatin1(kinds[k])) << k;
    // The sweep runs past 10, the highest supported operation, so that a wrongly widened answer
    // shows up too.
    for (int op = 0; op < 14; ++op) EXPECT_EQ(p->PlatformSupports(op), op == 0 || op == 8 || op == 10) << op;

    // Pascal compiles without a profile, C++ needs one, running always does.
    EXPECT_FALSE(p->IsRemoteProfileRequiredToCompile(sOrnithPersonality));
    // The personality is spelled out in lower case instead of taken from the constant, because the
    // platform compares it without regard to case.
    EXPECT_TRUE(p->IsRemoteProfileRequiredToCompile(QStringLiteral("corvane.personality")));
    EXPECT_TRUE(p->IsRemoteProfileRequiredToRun());
    EXPECT_TRUE(p->IsSDKRequiredToCompile());

    // The queries go through the interface pointer, as a host would make them, and so reach the
    // QueryInterface override that refuses 200 and 210.
    IPtr<IOTAPlatform> asPlatform(p.get());
    EXPECT_TRUE(Supports<IOTAPlatform190>(asPlatform));
    EXPECT_FALSE(Supports<IOTAPlatform200>(asPlatform));
    EXPECT_FALSE(Supports<IOTAPlatform210>(asPlatform));
    EXPECT_TRUE(Supports<IOTAPlatform>(asPlatform));

    // The display name joins both tables around the project name: prefix "kpl", then "Pkg", then
    // ".so".
    auto project = IPtr<TConfigurableProject>(new TConfigurableProject(QStringLiteral("Pkg")));
    project->SetApplicationType(QStringLiteral("Package"));
    EXPECT_EQ(p->GetProjectDisplayName(IPtr<IInterface>(static_cast<ICustomProject*>(project.get()))),
              QStringLiteral("kplPkg.so"));
}

TEST(Linux64PlatformTest, AvailableWhenTheCompilerIsRegistered)
{
    IPtr<TLinux64Platform> p(new TLinux64Platform);
    // This has to be asked before RegisterCompiler below, since the manager's state is what
    // decides the answer.
    EXPECT_FALSE(p->IsAvailable(sOrnithPersonality));
    PlatformManager().RegisterCompiler(QStringLiteral("Linux64"), sOrnithPersonality, IPtr<ICompiler>(new TAdapter));
    EXPECT_TRUE(p->IsAvailable(sOrnithPersonality));
    // Registration counts for the pair of platform and personality, so the other personality stays
    // unavailable.
    EXPECT_FALSE(p->IsAvailable(sCorvanePersonality));
}

TEST(Linux64PlatformTest, InitializeAddsOnlyWhenMissing)
{
    // First case: a platform of that name is already known, and Initialize must leave that very
    // object in place.
    kx::setKnownPlatforms({QStringLiteral("Linux64")});
    IPtr<IOTAPlatform> host = PlatformManager().GetPlatform(QStringLiteral("Linux64"));
    Initialize();
    EXPECT_EQ(PlatformManager().GetPlatform(QStringLiteral("Linux64")), host);
    // Second case: with the list emptied, the first Initialize adds the real platform and the
    // second must not add another.
    kx::setKnownPlatforms({});
    Initialize();
    Initialize();
    EXPECT_TRUE(dynamic_cast<TLinux64Platform*>(PlatformManager().GetPlatform(QStringLiteral("Linux64")).get()));
    EXPECT_EQ(PlatformManager().AllPlatforms(), QStringList{QStringLiteral("Linux64")});
}
