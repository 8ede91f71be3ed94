// TPolyxFormStream with live components: ReadComponent through the class
// registry (skipping what the classes lack) and InsertRootProp.
#include "formfiletranslator/PolyxFormUtils.h"

#include "loom/Classes.h"

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

namespace {

// Reads form text into live components and writes live properties back into form text, using three
// small classes made for it. Classes describes them with hand-written property tables and
// registers them, so each test creates it first and keeps it until its components are gone.
// Reading finds a class by the name in the text, creates it through the table and sets what the
// table lists. Inserting goes the other way: it takes values from an object through the same
// tables and puts them at the front of the root's properties.
class TFormTestFont : public TPersistent {
public:
    QString Name = QStringLiteral("Segoe UI");
    qint64 Height = -12;
};

class TFormTestWindow : public TComponent {
public:
    using TComponent::TComponent;
    QString Caption;
    qint64 Width = 0;
    // The font is part of the window and dies with it, so the table hands out its address and has
    // no setter for it.
    TFormTestFont Font;
};

class TFormTestAbstract : public TComponent {
public:
    using TComponent::TComponent;
};

// The accessors stay empty; the caller fills in those that the kind needs.
TPropInfo propInfo(const char* name, TPropKind kind)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = kind;
    return p;
}

// Registration is given the addresses of these members, so the object must stay in place while
// forms are read, and its destructor must withdraw them before they die.
struct Classes {
    TPersistentClassInfo font, window, abstract;
    Classes()
    {
        TPropInfo name = propInfo("Name", pkString);
        // The cast to a reference throws when the object is of another class, so a mixed-up table
        // fails loudly.
        name.Get = [](TPersistent& o) { return QVariant(dynamic_cast<TFormTestFont&>(o).Name); };
        name.Set = [](TPersistent& o, const QVariant& v) { dynamic_cast<TFormTestFont&>(o).Name = v.toString(); };
        TPropInfo height = propInfo("Height", pkInteger);
        height.Get = [](TPersistent& o) { return QVariant::fromValue(dynamic_cast<TFormTestFont&>(o).Height); };
        height.Set = [](TPersistent& o, const QVariant& v) { dynamic_cast<TFormTestFont&>(o).Height = v.toLongLong(); };
        font.ClassName = "TFormTestFont";
        font.Properties = {name, height};
        TPropInfo caption = propInfo("Caption", pkString);
        caption.Get = [](TPersistent& o) { return QVariant(dynamic_cast<TFormTestWindow&>(o).Caption); };
        caption.Set = [](TPersistent& o, const QVariant& v) {
            dynamic_cast<TFormTestWindow&>(o).Caption = v.toString();
        };
        TPropInfo width = propInfo("Width", pkInteger);
        width.Get = [](TPersistent& o) { return QVariant::fromValue(dynamic_cast<TFormTestWindow&>(o).Width); };
        width.Set = [](TPersistent& o, const QVariant& v) { dynamic_cast<TFormTestWindow&>(o).Width = v.toLongLong(); };
        TPropInfo fontProp = propInfo("Font", pkClass);
        // A property of kind pkClass gives the nested object itself, so 'Font.Name' is set on the
        // window's own font.
        fontProp.Object = [](TPersistent& o) -> TPersistent* { return &dynamic_cast<TFormTestWindow&>(o).Font; };
        window.ClassName = "TFormTestWindow";
        window.Properties = {caption, width, fontProp};
        // Passing the owner on makes the root own its children, so that deleting the root frees
        // them and FindComponent finds them.
        window.Create = [](TComponent* owner) { return new TFormTestWindow(owner); };
        // With no Create function, the class is known by name but cannot be instantiated, which
        // stands for an abstract class.
        abstract.ClassName = "TFormTestAbstract";
        RegisterClass<TFormTestFont>(&font);
        RegisterClass<TFormTestWindow>(&window);
        RegisterClass<TFormTestAbstract>(&abstract);
    }
    ~Classes()
    {
        for (TPersistentClass c : {&font, &window, &abstract}) UnRegisterClass(c);
    }
};

// Color, OnCreate and Items.Strings are in no table, and Width has a value of the wrong kind. Good
// values follow the bad ones, so stopping at the first problem would show.
const QByteArray kWindowForm = "object Main: TFormTestWindow\r\n"
                               "  Caption = 'Hello'\r\n"
                               "  Color = clBtnFace\r\n"
                               "  Width = 'not a number'\r\n"
                               "  Font.Name = 'Arial'\r\n"
                               "  OnCreate = FormCreate\r\n"
                               "  object Child: TFormTestWindow\r\n"
                               "    Width = 40\r\n"
                               "    Items.Strings = (\r\n"
                               "      'a')\r\n"
                               "  end\r\n"
                               "end\r\n";

TEST(PolyxFormComponents, ReadComponentSkipsWhatTheClassesLack)
{
    Classes classes;
    TPolyxFormStream fs(1033);
    fs.LoadFromBytes(kWindowForm);
    std::unique_ptr<TComponent> root(fs.ReadComponent(nullptr));
    auto* main = dynamic_cast<TFormTestWindow*>(root.get());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->Name(), QStringLiteral("Main"));
    EXPECT_EQ(main->Caption, QStringLiteral("Hello"));
    // The text given for Width leaves it at 0, and Font.Name after it is still read.
    EXPECT_EQ(main->Width, 0);
    EXPECT_EQ(main->Font.Name, QStringLiteral("Arial"));
    auto* child = dynamic_cast<TFormTestWindow*>(main->FindComponent(QStringLiteral("Child")));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Width, 40);

    // Into a given instance.
    TFormTestWindow given;
    // The same stream is read a second time, so the first read must not have used it up. A given
    // instance is filled and returned, not replaced.
    EXPECT_EQ(fs.ReadComponent(&given), &given);
    EXPECT_EQ(given.Caption, QStringLiteral("Hello"));
}

TEST(PolyxFormComponents, ReadComponentOfAnAbstractOrUnknownClass)
{
    Classes classes;
    TPolyxFormStream abstractForm(1033);
    abstractForm.LoadFromBytes("object A: TFormTestAbstract\r\nend\r\n");
    // A root class that cannot be created gives null, while a class that is not registered throws,
    // as the next part shows.
    EXPECT_EQ(abstractForm.ReadComponent(nullptr), nullptr);

    TPolyxFormStream unknown(1033);
    unknown.LoadFromBytes("object A: TFormTestWindow\r\n  object B: TNotRegistered\r\n  end\r\nend\r\n");
    EXPECT_THROW(unknown.ReadComponent(nullptr), EClassNotFound);
    // The hook supplies a class for the unknown name, so B becomes a TFormTestWindow and the same
    // stream can be read after the failed attempt.
    unknown.OnFindComponentClass = [&](const QString&) { return &classes.window; };
    std::unique_ptr<TComponent> root(unknown.ReadComponent(nullptr));
    EXPECT_NE(root->FindComponent(QStringLiteral("B")), nullptr);
}

TEST(PolyxFormComponents, InsertRootPropPutsTheObjectsPropertiesFirst)
{
    Classes classes;
    TPolyxFormStream fs(1033);
    fs.LoadFromBytes("object Main: TFormTestWindow\r\n  Caption = 'Hello'\r\nend\r\n");
    TFormTestFont font;
    font.Name = QStringLiteral("Noto Sans");
    // The name given becomes the prefix: Name and Height turn into 'Font.Name' and 'Font.Height',
    // in the order of the table and ahead of Caption.
    fs.InsertRootProp(font, QStringLiteral("Font"));
    EXPECT_EQ(fs.SaveToBytes(fsText), QByteArray("object Main: TFormTestWindow\r\n"
                                                 "  Font.Name = 'Noto Sans'\r\n"
                                                 "  Font.Height = -12\r\n"
                                                 "  Caption = 'Hello'\r\n"
                                                 "end\r\n"));
    // The lookup ignores case, since the form spells it 'Font.Height'.
    EXPECT_TRUE(fs.RootPropExists(QStringLiteral("font.height")));

    TFormTestWindow window;
    window.Caption = QStringLiteral("Top");
    window.Width = 5;
    // With an empty name the window's properties go in without a prefix, straight under the root.
    fs.InsertRootProp(window, QString());
    TPolyxFormDataList items;
    fs.GetData(items);
    // Stops the test here when the list is too short for the fixed indexes below.
    ASSERT_GE(items.Count(), 3);
    EXPECT_EQ(items.Strings(0), QStringLiteral("O:Main.Caption"));
    // The data holds the value as the form spells it, quotes included.
    EXPECT_EQ(items.Data(0)->OrigText, QStringLiteral("'Top'"));
    EXPECT_EQ(items.Strings(1), QStringLiteral("O:Main.Width"));
    EXPECT_EQ(items.Strings(2), QStringLiteral("O:Main.Font.Name"));

    // The form reads back into components with the inserted values.
    std::unique_ptr<TComponent> root(fs.ReadComponent(nullptr));
    auto* main = dynamic_cast<TFormTestWindow*>(root.get());
    ASSERT_NE(main, nullptr);
    // The inserted window's own font is still 'Segoe UI', so this shows that the value from the
    // first insertion is the one left after reading.
    EXPECT_EQ(main->Font.Name, QStringLiteral("Noto Sans"));
    EXPECT_EQ(main->Width, 5);
}

} // namespace
