// The catalogue classes: each in the class registry with its base, in the
// library's class group, made as its own type, and gone with the library's
// classes.
#include "zuv/Catalog.h"

#include "zuv/Registration.h"

#include "rtl/ObjectStream.h"

#include <gtest/gtest.h>

namespace Zuv {
namespace {

TEST(CatalogTest, ClassesHaveTheirBasesTheirGroupAndTheirOwnType)
{
    RegisterZuvClasses();
    TZuvClassGroupScope scope;
    struct Case {
        const char* name;
        const char* ancestor;
    } cases[] = {
        {"TButton", "TCustomButton"},
        {"TButton", "TTextControl"},
        {"TSpeedButton", "TCustomButton"},
        {"TListBox", "TScrollBox"},
        {"TGrid", "TCustomGrid"},
        {"TShadowEffect", "TEffect"},
        {"TPlane", "TControl3D"},
        {"TLayer3D", "TCustomLayer3D"},
        {"TFileExit", "TCustomAction"},
        {"TSaveDialog", "TCommonDialog"},
        {"TGestureManager", "TCustomGestureManager"},
        {"TViewport3D", "TControl"},
        {"TSmallScrollBar", "TScrollBar"},
    };
    for (const Case& c : cases) {
        TPersistentClass cls = GetClass(QString::fromLatin1(c.name));
        ASSERT_NE(cls, nullptr) << c.name;
        EXPECT_EQ(cls, FindZuvClass(QString::fromLatin1(c.name)));
        EXPECT_TRUE(cls->InheritsFrom(FindZuvClass(QString::fromLatin1(c.ancestor)))) << c.name << " " << c.ancestor;
        EXPECT_EQ(ClassGroupOf(cls), ZuvObjectClass()) << c.name;
    }
    // Classes outside the library's tree join its group all the same.
    TPersistentClass store = GetClass(QStringLiteral("TWindowsStore"));
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->InheritsFrom(ZuvObjectClass()));
    EXPECT_EQ(ClassGroupOf(store), ZuvObjectClass());
    // A made object is of its own type, and the registry knows it by it.
    TZuvObject owner;
    TComponent* button = FindZuvClass(QStringLiteral("TButton"))->Create(&owner);
    ASSERT_NE(dynamic_cast<TButton*>(button), nullptr);
    EXPECT_EQ(ClassOf(*button), FindZuvClass(QStringLiteral("TButton")));
    EXPECT_EQ(CatalogType(FindZuvClass(QStringLiteral("TButton"))), &typeid(TButton));
    // Classes with behaviour of their own are made as those types, under
    // the catalogue's plain classes that derive from them.
    for (const char* name : {"TModel3D", "TMesh", "TLight", "TCustomLayer3D", "TLayer3D", "TCube"}) {
        TComponent* made = FindZuvClass(QString::fromLatin1(name))->Create(&owner);
        EXPECT_EQ(ClassOf(*made), FindZuvClass(QString::fromLatin1(name))) << name;
        EXPECT_NE(dynamic_cast<TControl3D*>(made), nullptr) << name;
    }
    EXPECT_NE(dynamic_cast<TModel3D*>(FindZuvClass(QStringLiteral("TModel3D"))->Create(&owner)), nullptr);
    EXPECT_NE(dynamic_cast<TCustomLayer3D*>(FindZuvClass(QStringLiteral("TLayer3D"))->Create(&owner)), nullptr);
    EXPECT_NE(dynamic_cast<TCustomMesh*>(FindZuvClass(QStringLiteral("TCube"))->Create(&owner)), nullptr);
    EXPECT_TRUE(FindZuvClass(QStringLiteral("TMesh"))->InheritsFrom(FindZuvClass(QStringLiteral("TShape3D"))));
    // A model's mesh collection is published for the designer and never
    // written: it comes from the model file.
    const TPropInfo* meshes = FindZuvClass(QStringLiteral("TModel3D"))->FindProperty("MeshCollection");
    ASSERT_NE(meshes, nullptr);
    EXPECT_EQ(meshes->TypeName, QByteArray("TMeshDynArray"));
    TPersistent* model = FindZuvClass(QStringLiteral("TModel3D"))->Create(&owner);
    EXPECT_FALSE(meshes->Stored(*model));
    EXPECT_EQ(meshes->Object(*model), nullptr);
    // Persistent parts are no components.
    EXPECT_FALSE(FindZuvClass(QStringLiteral("TMeshData"))->Create);
    UnregisterZuvClasses();
}

TEST(CatalogTest, TheCatalogueGoesWithTheLibrarysClasses)
{
    RegisterZuvClasses();
    RegisterZuvClasses();
    UnregisterZuvClasses();
    {
        TZuvClassGroupScope scope;
        EXPECT_NE(GetClass(QStringLiteral("TTabControl")), nullptr);
    }
    UnregisterZuvClasses();
    TZuvClassGroupScope scope;
    EXPECT_EQ(GetClass(QStringLiteral("TTabControl")), nullptr);
    EXPECT_EQ(GetClass(QStringLiteral("TShadowEffect")), nullptr);
    // The records stay for lookups by name.
    EXPECT_NE(FindZuvClass(QStringLiteral("TTabControl")), nullptr);
}

TEST(CatalogTest, AnActionKeepsWhatItShowsAndItsListThroughItsForm)
{
    RegisterZuvClasses();
    {
        TZuvClassGroupScope scope;
        TDataModule module;
        module.SetName(QStringLiteral("Module1"));
        auto* list = new TActionList(&module);
        list->SetName(QStringLiteral("ActionList1"));
        auto* exit = dynamic_cast<TCustomAction*>(FindZuvClass(QStringLiteral("TFileExit"))->Create(&module));
        ASSERT_NE(exit, nullptr);
        exit->SetName(QStringLiteral("FileExit1"));
        list->AddAction(exit);
        exit->Category = QStringLiteral("File");
        exit->Text = QStringLiteral("E&xit");
        exit->Hint = QStringLiteral("Quit|Quits the application");
        exit->ImageIndex = 43;
        auto* plain = new TAction(&module); // no list, nothing set: nothing written but its name
        plain->SetName(QStringLiteral("Action1"));
        const QByteArray binary = WriteRootComponent(module);
        const QByteArray text = ObjectBinaryToText(binary);
        EXPECT_TRUE(text.contains("    ActionList = ActionList1\r\n    Category = 'File'\r\n")) << text.constData();
        EXPECT_TRUE(text.contains("  object Action1: TAction\r\n  end\r\n")) << text.constData();

        TDataModule copy;
        ReadRootComponent(binary, 0, &copy);
        auto* readList = dynamic_cast<TActionList*>(copy.FindComponent(QStringLiteral("ActionList1")));
        auto* readExit = dynamic_cast<TCustomAction*>(copy.FindComponent(QStringLiteral("FileExit1")));
        ASSERT_TRUE(readList && readExit);
        EXPECT_EQ(readExit->ActionList, readList);
        EXPECT_EQ(readList->Actions(), QList<TCustomAction*>{readExit});
        EXPECT_EQ(readExit->Category, QStringLiteral("File"));
        EXPECT_EQ(readExit->Text, QStringLiteral("E&xit"));
        EXPECT_EQ(readExit->Hint, QStringLiteral("Quit|Quits the application"));
        EXPECT_EQ(readExit->ImageIndex, 43);
        EXPECT_EQ(dynamic_cast<TCustomAction*>(copy.FindComponent(QStringLiteral("Action1")))->ImageIndex, -1);
        EXPECT_EQ(WriteRootComponent(copy), binary);
    }
    UnregisterZuvClasses();
}

} // namespace
} // namespace Zuv
