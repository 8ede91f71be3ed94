// The platforms' design-time styles the package carries: registered with
// the style manager while the unit is there, each in the indexed format
// written from its text, loading to a style for its platform.
#include "mdformdesigner/ZuvIcons.h"

#include "zuv/Registration.h"
#include "zuv/Styles.h"

#include <gtest/gtest.h>

#include "rtl/PackageResources.h"

#include <QFile>

namespace {

// A file that cannot be opened gives an empty array, just like an empty file, so callers have to
// check for emptiness where it matters.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(PlatformStyles, TheFourStylesAreRegisteredWithTheirPlatformsAndReadBackToTheirTextAndBytes)
{
    Zuv::RegisterZuvClasses();
    ZuvIcons::initialization();
    QStringList listed;
    // Returning true keeps the enumeration going through all the entries.
    TStyleManager::EnumStyleResources([&](const QString& name, int platform) {
        listed << QStringLiteral("%1 %2").arg(name).arg(platform);
        return true;
    });
    // The whole list is compared, so the order of registration counts and no other style may be
    // present. Two styles share platform 1.
    EXPECT_EQ(listed, (QStringList{"ANDROIDSTYLE 3", "IOSSTYLE 2", "OSXSTYLE 1", "LIONSTYLE 1"}));

    const TSupportedPlatformHook before = TStyleStreaming::SupportedPlatformHook();
    // Every platform is accepted while the styles load, so all four can be checked whichever
    // platform runs the test. The earlier hook is put back after the loop.
    TStyleStreaming::SetSupportedPlatformHook([](int) { return true; });
    struct Case {
        const char* resource;
        const char* target;
        bool mobile;
        bool tabItemCustom;
    } cases[] = {{"ANDROIDSTYLE", "[ANDROID]", true, true},
                 {"IOSSTYLE", "[IOS]", true, true},
                 {"OSXSTYLE", "[MACOS]", false, false},
                 {"LIONSTYLE", "[MACOS]", false, false}};
    // If the variable is not set, the path has no folder, the text reads as empty and the ASSERT
    // on it fails, instead of an empty text being compared.
    const QString sources = qEnvironmentVariable("KX_PLATFORM_STYLE_SOURCES");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resource);
        const QString name = QString::fromLatin1(c.resource);
        std::unique_ptr<TZuvObject> style = TStyleManager::GetStyleResource(name);
        ASSERT_NE(style, nullptr);
        // The description is reached through the loaded style, which the unique_ptr owns, so it is
        // used only while that style lives. The cast gives null for a descriptor of another type.
        auto* description = dynamic_cast<Zuv::TStyleDescription*>(TStyleManager::FindStyleDescriptor(style.get()));
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->PlatformTarget, QString::fromLatin1(c.target));
        EXPECT_EQ(description->MobilePlatform, c.mobile);
        for (const char* element : {"backgroundstyle", "buttonstyle", "editstyle", "labelstyle", "listboxstyle",
                                    "listboxitemstyle", "tabitemstyle", "toolbarstyle", "toolbuttonstyle"})
            EXPECT_NE(style->FindStyleResource(QString::fromLatin1(element)), nullptr) << element;
        // Compared in both directions: the two mobile styles must have this element and the two
        // desktop ones must lack it.
        EXPECT_EQ(style->FindStyleResource(QStringLiteral("tabitemcustom")) != nullptr, c.tabItemCustom);
        // The resource is the indexed form of the text beside it, and both
        // read back to the same bytes.
        const QByteArray resource =
            readFile(kx::packageResourcePath(QStringLiteral("mdformdesigner"), QStringLiteral("RCDATA"), name));
        EXPECT_EQ(TStyleStreaming::DetectFormat(resource), TStyleFormat::Indexed);
        // Saving the loaded style must reproduce the resource byte for byte, so a change in the
        // writer's output shows up here even if the style still loads.
        EXPECT_EQ(TStyleStreaming::SaveToStream(*style, TStyleFormat::Indexed), resource);
        const QByteArray text = readFile(sources + QLatin1Char('/') + name + QStringLiteral(".style"));
        ASSERT_FALSE(text.isEmpty());
        // Only the saved side has its line ends reduced to a single newline, so the source text
        // must itself be stored with plain newlines.
        EXPECT_EQ(TStyleStreaming::SaveToStream(*style, TStyleFormat::Text).replace("\r\n", "\n"), text);
        std::unique_ptr<TZuvObject> fromText = TStyleStreaming::LoadFromStream(text);
        // Closes the circle: the text alone, loaded and saved as indexed, must give the same bytes
        // as the packaged resource.
        EXPECT_EQ(TStyleStreaming::SaveToStream(*fromText, TStyleFormat::Indexed), resource);
    }
    TStyleStreaming::SetSupportedPlatformHook(before);

    ZuvIcons::finalization();
    // The callback appends, so the names from the first pass must go before the list can show that
    // finalization left nothing registered.
    listed.clear();
    TStyleManager::EnumStyleResources([&](const QString& name, int) {
        listed << name;
        return true;
    });
    EXPECT_TRUE(listed.isEmpty());
}

} // namespace
