// A style book's items as published rows (never written: the book's form
// keeps its "StyleItems" data as it was), and the style manager's active
// style of a control or scene: a provider's when one is set, else the
// registered style of the scene's platform, kept until its resource goes.
#include "zuv/Behaviors.h"
#include "zuv/Catalog.h"
#include "zuv/Forms.h"
#include "zuv/Registration.h"
#include "zuv/Shapes.h"
#include "zuv/Styles.h"

#include "rtl/ObjectStream.h"
#include "rtl/PackageResources.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace Zuv;

namespace {

QByteArray managerFixture(const char* name)
{
    QFile file(QStringLiteral(ZUV_STYLE_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QStringList propertyNames(TPersistentClass cls)
{
    QStringList names;
    for (const TPropInfo* p : cls->PropList()) names << QString::fromUtf8(p->Name);
    return names;
}

TEST(StyleBookItems, AreTheBooksPublishedStylesWithPlatformAndResourceRowsAndAreNeverWrittenAsSuch)
{
    RegisterZuvClasses();
    TStyleStreaming::SetSupportedPlatformHook([](int) { return true; });
    TStyleBook book;
    book.SetName(QStringLiteral("StyleBook1"));
    TStyleCollectionItem* base = book.AddStyleItem();
    base->LoadFromStream(managerFixture("plain.style"));
    TStyleCollectionItem* phone = book.AddStyleItem();
    phone->Platform = QStringLiteral("Android");
    phone->LoadFromStream(managerFixture("phone.style"));
    EXPECT_EQ(phone->Book(), &book);
    EXPECT_EQ(book.Styles().Item(1), phone);
    EXPECT_EQ(book.Styles().Item(2), nullptr);

    // The book's "Styles" row is its items.
    TPersistentClass bookClass = ClassOf(book);
    ASSERT_TRUE(bookClass);
    const TPropInfo* styles = bookClass->FindProperty("Styles");
    ASSERT_TRUE(styles);
    EXPECT_EQ(styles->Kind, pkClass);
    EXPECT_EQ(styles->TypeName, QByteArray("TStyleCollection"));
    EXPECT_EQ(styles->Object(book), &book.Styles());
    ASSERT_TRUE(ClassOf(book.Styles()));
    EXPECT_EQ(ClassOf(book.Styles())->ClassName, QByteArray("TStyleCollection"));

    // An item's rows: its platform and its style as object text.
    TPersistentClass itemClass = ClassOf(*phone);
    ASSERT_TRUE(itemClass);
    EXPECT_EQ(itemClass->ClassName, QByteArray("TStyleCollectionItem"));
    EXPECT_EQ(propertyNames(itemClass), (QStringList{"Platform", "Resource"}));
    const TPropInfo* platform = itemClass->FindProperty("Platform");
    const TPropInfo* resource = itemClass->FindProperty("Resource");
    EXPECT_EQ(platform->Get(*phone).toString(), QStringLiteral("Android"));
    platform->Set(*base, QStringLiteral("iOS"));
    EXPECT_EQ(base->DisplayName(), QStringLiteral("iOS"));
    const QString phoneText = resource->Get(*phone).toString();
    EXPECT_EQ(phoneText.toUtf8(), TStyleStreaming::SaveToStream(*phone->Style(), TStyleFormat::Text));
    EXPECT_TRUE(phoneText.startsWith(QStringLiteral("object "))) << qPrintable(phoneText.left(40));
    // Setting reads the text; text that does not read raises and keeps the style.
    resource->Set(*base, phoneText);
    EXPECT_NE(base->Style()->FindStyleResource(QStringLiteral("buttonstyle")), nullptr);
    const QByteArray kept = base->Binary();
    EXPECT_ANY_THROW(resource->Set(*base, QStringLiteral("object Broken: TNoSuchStyleClass\r\nend\r\n")));
    EXPECT_EQ(base->Binary(), kept);
    // A style this program may not load reads as empty text, and raises nothing.
    TStyleBook other;
    other.AddStyleItem()->Assign(*phone);
    TStyleStreaming::SetSupportedPlatformHook([](int p) { return p == ospWindows; });
    EXPECT_EQ(resource->Get(*other.StyleItem(0)).toString(), QString());
    TStyleStreaming::SetSupportedPlatformHook([](int) { return true; });

    // The book's form: only the "StyleItems" data, byte for byte as it is
    // read back.
    const QByteArray written = WriteRootComponent(book);
    const QByteArray text = ObjectBinaryToText(written);
    EXPECT_TRUE(text.startsWith("object StyleBook1: TStyleBook\r\n  StyleItems = {")) << text.left(80).constData();
    EXPECT_FALSE(text.contains("Styles")) << "the rows are not written";
    TStyleBook read;
    ReadRootComponent(written, 0, &read);
    ASSERT_EQ(read.StyleCount(), 2);
    EXPECT_EQ(read.StyleItem(0)->Platform, QStringLiteral("iOS"));
    EXPECT_EQ(WriteRootComponent(read), written);
    TStyleStreaming::SetSupportedPlatformHook({});
}

// The platform a scene is designed for, as the IDE's behaviours answer:
// Android for the phone form, Windows for anything else.
class TPlatformBehavior : public TInterfacedObject, public IDeviceBehavior {
public:
    KX_INTERFACES(IDeviceBehavior)
    explicit TPlatformBehavior(QObject* phone) : phone_(phone) {}
    void GetDeviceName(QObject*, QString&) override {}
    int GetDeviceClass(QObject*) override { return 0; }
    const TDeviceInfo* GetDevice(QObject*) override { return nullptr; }
    int GetOSPlatform(QObject* context) override
    {
        asked << context;
        return context == phone_ ? ospAndroid : ospWindows;
    }
    TDeviceDisplayMetrics GetDisplayMetrics(QObject*) override { return TDeviceInfos::DefaultDisplayMetrics(); }
    QList<QObject*> asked;

private:
    QObject* phone_;
};

class StyleManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterZuvClasses();
        QFile rcc(qEnvironmentVariable("ZUV_STYLE_TEST_RCC"));
        ASSERT_TRUE(rcc.open(QIODevice::ReadOnly)) << qPrintable(rcc.fileName());
        data_ = rcc.readAll();
        ASSERT_TRUE(kx::registerPackageResources(QStringLiteral("zuvmanagertests"),
                                                 reinterpret_cast<const uchar*>(data_.constData())));
    }
    void TearDown() override
    {
        TStyleManager::SetActiveStyleProvider({});
        TBehaviorServices::Current().RemoveBehaviorService(IDeviceBehavior::IID);
        for (const char* name : {"PHONESTYLE", "PLAINSTYLE", "NOSTYLE"})
            TStyleManager::UnregisterPlatformStyleResource(QString::fromLatin1(name));
        kx::unregisterPackageResources(QStringLiteral("zuvmanagertests"));
    }

    QByteArray data_;
};

TEST_F(StyleManagerTest, AControlsActiveStyleIsThatOfItsFormsPlatformReadOnceAndKept)
{
    TForm phone;
    auto* button = new TButton(&phone);
    button->SetParent(&phone);
    TForm desktop;
    IPtr<TPlatformBehavior> behavior(new TPlatformBehavior(&phone));
    TBehaviorServices::Current().AddBehaviorService(IDeviceBehavior::IID,
                                                    IPtr<IInterface>(static_cast<IDeviceBehavior*>(behavior.get())));
    // Loaded whatever the hook of the moment says: the resource is that
    // platform's style.
    TStyleStreaming::SetSupportedPlatformHook({});

    EXPECT_EQ(TStyleManager::ActiveStyle(button), nullptr) << "no style registered for Android yet";
    TStyleManager::RegisterPlatformStyleResource(ospWindows, QStringLiteral("PLAINSTYLE"));
    TStyleManager::RegisterPlatformStyleResource(ospAndroid, QStringLiteral("PHONESTYLE"));
    behavior->asked.clear();
    TZuvObject* style = TStyleManager::ActiveStyle(button);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(behavior->asked, QList<QObject*>{&phone}) << "the control's scene is asked for its platform";
    auto* description = dynamic_cast<TStyleDescription*>(TStyleManager::FindStyleDescriptor(style));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->PlatformTarget, QStringLiteral("[ANDROID]"));
    EXPECT_EQ(TStyleManager::ActiveStyleForScene(&phone), style) << "kept";
    EXPECT_EQ(TStyleManager::ActiveStyle(&phone), style);
    EXPECT_EQ(TStyleStreaming::SupportedPlatformHook(), nullptr) << "the hook is put back";
    TZuvObject* plain = TStyleManager::ActiveStyle(&desktop);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain, style);
    EXPECT_EQ(TStyleManager::FindStyleDescriptor(plain), nullptr);

    // A provider answers for every context.
    TStyleContainer provided;
    TStyleManager::SetActiveStyleProvider([&](QObject*) { return &provided; });
    EXPECT_EQ(TStyleManager::ActiveStyle(button), &provided);
    TStyleManager::SetActiveStyleProvider({});

    // The platform's resource goes: so does its style, and the forms paint again.
    const int paintedBefore = phone.InvalidateCount();
    TStyleManager::UnregisterPlatformStyleResource(QStringLiteral("phonestyle"));
    EXPECT_GT(phone.InvalidateCount(), paintedBefore);
    EXPECT_EQ(TStyleManager::ActiveStyle(button), nullptr);
    EXPECT_EQ(TStyleManager::ActiveStyle(&desktop), plain) << "another platform's style stays";
    // A resource that does not read gives no style and raises nothing.
    TStyleManager::RegisterPlatformStyleResource(ospAndroid, QStringLiteral("NOSTYLE"));
    EXPECT_EQ(TStyleManager::ActiveStyle(button), nullptr);
    // The newest resource of a platform is its style.
    TStyleManager::RegisterPlatformStyleResource(ospAndroid, QStringLiteral("PHONESTYLE"));
    TZuvObject* again = TStyleManager::ActiveStyle(button);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(TStyleManager::FindStyleDescriptor(again), nullptr);
}

TEST_F(StyleManagerTest, WithoutABehaviourTheActiveStyleIsThatOfTheProgramsOwnPlatform)
{
    TForm form;
    EXPECT_EQ(TStyleManager::ActiveStyleForScene(&form), nullptr);
    TStyleManager::RegisterPlatformStyleResource(ospLinux, QStringLiteral("PLAINSTYLE"));
    TZuvObject* own = TStyleManager::ActiveStyleForScene(&form);
    EXPECT_NE(own, nullptr);
    EXPECT_EQ(TStyleManager::ActiveStyle(nullptr), own);
}

} // namespace
