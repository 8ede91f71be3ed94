// The Android service data modules: their classes in the ZUV group and a
// service module's form text read and written back through the registry.
#include "androidsvcrt/AndroidService.h"

#include "loom/Classes.h"
#include "rtl/ObjectStream.h"
#include "zuv/Registration.h"

#include <gtest/gtest.h>

#include <memory>

#include "kxtest/QtPrinters.h"

using namespace AndroidSvc;

// Checks the service classes through the registry, first as class records and then as streamed
// modules. Both tests register the classes, look names up inside a ZUV class group scope and
// unregister at the end. Registration is shared by the whole process, so a test that left its
// count raised would change what the next one sees.
TEST(AndroidServiceTest, BothClassesAreZuvDataModulesWhileRegistered)
{
    RegisterAndroidServiceClasses();
    RegisterAndroidServiceClasses(); // counted
    for (TPersistentClass c : {AndroidServiceClass(), AndroidIntentServiceClass()}) {
        ASSERT_TRUE(c->Parent);
        EXPECT_EQ(c->Parent, Zuv::FindZuvClass(QStringLiteral("TDataModule")));
        EXPECT_EQ(ClassGroupOf(c), Zuv::ZuvObjectClass()) << c->ClassName.constData();
        Zuv::TZuvClassGroupScope group;
        EXPECT_EQ(GetClass(QString::fromLatin1(c->ClassName)), c);
    }
    EXPECT_TRUE(AndroidServiceClass()->FindProperty("OnStartCommand"));
    EXPECT_TRUE(AndroidIntentServiceClass()->FindProperty("OnHandleIntent"));
    // Each record lists its own events; the two classes are siblings and do not share them.
    EXPECT_FALSE(AndroidIntentServiceClass()->FindProperty("OnStartCommand"));
    UnregisterAndroidServiceClasses();
    // The scope is opened again because the one in the loop ended with each pass, and GetClass
    // should search the ZUV group.
    Zuv::TZuvClassGroupScope group;
    EXPECT_EQ(GetClass(QStringLiteral("TAndroidService")), AndroidServiceClass()) << "one registration left";
    UnregisterAndroidServiceClasses();
    EXPECT_FALSE(GetClass(QStringLiteral("TAndroidService")));
    UnregisterAndroidServiceClasses(); // one too many does nothing
}

// Takes a module from object to binary to text, back to binary and to a new object, then writes
// that one again. OnCreate and Height are not in the service's own record, so they also show that
// the parent's properties are streamed.
TEST(AndroidServiceTest, AServiceModuleReadsAndWritesBackItsText)
{
    RegisterAndroidServiceClasses();
    {
        Zuv::TZuvClassGroupScope group;
        TAndroidService made;
        made.SetName(QStringLiteral("CalibrateDM"));
        made.OnStartCommand = QStringLiteral("AndroidServiceStartCommand");
        made.OnCreate = QStringLiteral("AndroidServiceCreate");
        made.Height = 238;
        const QByteArray binary = WriteRootComponent(made);
        const QByteArray text = ObjectBinaryToText(binary);
        EXPECT_TRUE(text.startsWith("object CalibrateDM: TAndroidService")) << text.constData();
        EXPECT_TRUE(text.contains("AndroidServiceStartCommand")) << text.constData();
        std::unique_ptr<TComponent> root(ReadRootComponent(ObjectTextToBinary(text), 0, nullptr));
        auto* service = dynamic_cast<TAndroidService*>(root.get());
        ASSERT_TRUE(service);
        EXPECT_EQ(service->Name(), QStringLiteral("CalibrateDM"));
        EXPECT_EQ(service->OnStartCommand, QStringLiteral("AndroidServiceStartCommand"));
        EXPECT_EQ(service->OnCreate, QStringLiteral("AndroidServiceCreate"));
        EXPECT_EQ(service->Height, 238);
        // Equal bytes mean that the trip through text neither lost nor added a property, including
        // those not checked by name above.
        EXPECT_EQ(WriteRootComponent(*service), binary);

        // Starts from hand-written text, with OldCreateOrder set to True because its default of
        // False could not show that the value was read.
        std::unique_ptr<TComponent> intent(
            ReadRootComponent(ObjectTextToBinary("object WorkDM: TAndroidIntentService\r\n  OldCreateOrder = True\r\n  "
                                                 "OnHandleIntent = 'Handle'\r\nend\r\n"),
                              0, nullptr));
        ASSERT_TRUE(dynamic_cast<TAndroidIntentService*>(intent.get()));
        EXPECT_EQ(dynamic_cast<TAndroidIntentService*>(intent.get())->OnHandleIntent, QStringLiteral("Handle"));
        EXPECT_TRUE(dynamic_cast<TAndroidIntentService*>(intent.get())->OldCreateOrder);
    }
    // Comes after the inner block, so the modules and the group scope are gone before their
    // classes are unregistered.
    UnregisterAndroidServiceClasses();
}
