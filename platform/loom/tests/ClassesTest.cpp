// The class registry: lookup by name, published properties, and components
// read from and written to the binary object stream (checked against the
// form-text conversions).
#include "loom/Classes.h"
#include "loom/InstanceClass.h"

#include "rtl/ObjectStream.h"

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

namespace {

class TTestFont : public TPersistent {
public:
    QString Name = QStringLiteral("Tahoma");
    qint64 Size = 8;
    qulonglong Style = 0;
};

class TTestColumn : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    QString Caption;
    qint64 Width = 50;
};

class TTestButton : public TComponent {
public:
    using TComponent::TComponent;
    QString Caption;
    qint64 Left = 0;
    bool Visible = true;
    int Align = 0;
    double Ratio = 0;
    TTestFont Font;
    TStrings Items;
    TCollection Columns{[](TCollection* c) { return std::make_unique<TTestColumn>(c); }};
};

class TTestForm : public TTestButton {
public:
    using TTestButton::TTestButton;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) override
    {
        for (int i = 0; i < ComponentCount(); ++i) proc(Components(i));
    }
};

class TTestAbstract : public TComponent {
public:
    using TComponent::TComponent;
};

template <class T, class V>
TPropInfo prop(const char* name, TPropKind kind, V T::*field, QVariant def = {})
{
    TPropInfo p;
    p.Name = name;
    p.Kind = kind;
    p.Get = [field](TPersistent& o) { return QVariant::fromValue(dynamic_cast<T&>(o).*field); };
    p.Set = [field](TPersistent& o, const QVariant& v) { dynamic_cast<T&>(o).*field = v.value<V>(); };
    p.Default = std::move(def);
    return p;
}

template <class T, class S>
TPropInfo sub(const char* name, S T::*field)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkClass;
    p.Object = [field](TPersistent& o) -> TPersistent* { return &(dynamic_cast<T&>(o).*field); };
    return p;
}

struct TestClasses {
    TPersistentClassInfo font, column, button, form, abstract;

    TestClasses()
    {
        font.ClassName = "TTestFont";
        font.Properties = {prop("Name", pkString, &TTestFont::Name), prop("Size", pkInteger, &TTestFont::Size),
                           prop("Style", pkSet, &TTestFont::Style, QVariant::fromValue(qulonglong(0)))};
        font.Properties[2].Names = {QStringLiteral("fsBold"), QStringLiteral("fsItalic")};
        column.ClassName = "TTestColumn";
        column.Properties = {prop("Caption", pkString, &TTestColumn::Caption),
                             prop("Width", pkInteger, &TTestColumn::Width, QVariant::fromValue(qint64(50)))};
        button.ClassName = "TTestButton";
        button.Properties = {prop("Caption", pkString, &TTestButton::Caption),
                             prop("Left", pkInteger, &TTestButton::Left, QVariant::fromValue(qint64(0))),
                             prop("Visible", pkBoolean, &TTestButton::Visible, true),
                             prop("Align", pkEnumeration, &TTestButton::Align, 0),
                             prop("Ratio", pkFloat, &TTestButton::Ratio, 0.0),
                             sub("Font", &TTestButton::Font),
                             sub("Items", &TTestButton::Items),
                             sub("Columns", &TTestButton::Columns)};
        button.Properties[3].Names = {QStringLiteral("alNone"), QStringLiteral("alTop"), QStringLiteral("alClient")};
        button.Create = [](TComponent* owner) { return new TTestButton(owner); };
        form.ClassName = "TTestForm";
        form.Parent = &button;
        form.Create = [](TComponent* owner) { return new TTestForm(owner); };
        abstract.ClassName = "TTestAbstract";
        RegisterClass<TTestFont>(&font);
        RegisterClass<TTestColumn>(&column);
        RegisterClass<TTestButton>(&button);
        RegisterClass<TTestForm>(&form);
        RegisterClass<TTestAbstract>(&abstract);
    }
    ~TestClasses()
    {
        for (TPersistentClass c : {&font, &column, &button, &form, &abstract}) UnRegisterClass(c);
    }
};

const QByteArray kForm = "object Form1: TTestForm\r\n"
                         "  Caption = 'Main'\r\n"
                         "  Align = alClient\r\n"
                         "  Font.Name = 'Arial'\r\n"
                         "  Font.Style = [fsBold, fsItalic]\r\n"
                         "  OnClick = FormClick\r\n"
                         "  object Button1: TTestButton\r\n"
                         "    Caption = 'OK'\r\n"
                         "    Left = 70000\r\n"
                         "    Visible = False\r\n"
                         "    Ratio = 1.5\r\n"
                         "    Items.Strings = (\r\n"
                         "      'one'\r\n"
                         "      'two')\r\n"
                         "    Columns = <\r\n"
                         "      item\r\n"
                         "        Caption = 'Name'\r\n"
                         "      end\r\n"
                         "      item\r\n"
                         "        Caption = 'Size'\r\n"
                         "        Width = 80\r\n"
                         "      end>\r\n"
                         "    Unknown = 3\r\n"
                         "  end\r\n"
                         "end\r\n";

class TTestHandled : public TTestButton {
public:
    using TTestButton::TTestButton;
    QString OnClick;
};

TEST(ClassRegistry, AnEventsHandlerReadsAsAnIdentifierOrAStringAndOnlyAnEventTakesAnIdentifier)
{
    TestClasses classes;
    TPersistentClassInfo handled;
    handled.ClassName = "TTestHandled";
    handled.Parent = &classes.button;
    TPropInfo onClick = prop("OnClick", pkString, &TTestHandled::OnClick);
    onClick.IsEvent = true;
    handled.Properties = {onClick};
    handled.Create = [](TComponent* owner) { return new TTestHandled(owner); };
    RegisterClass<TTestHandled>(&handled);
    QStringList asked;
    TComponentReadEvents events;
    events.OnFindMethodInstance = [&](TComponent*, const QString& name) {
        asked << name;
        return name;
    };
    struct Case {
        const char* text;
        const char* handler;
    } cases[] = {{"object Button1: TTestHandled\r\n  OnClick = Button1Click\r\nend\r\n", "Button1Click"},
                 {"object Button1: TTestHandled\r\n  OnClick = 'Button1Press'\r\nend\r\n", "Button1Press"}};
    for (const Case& c : cases) {
        std::unique_ptr<TComponent> root;
        EXPECT_NO_THROW(root.reset(ReadRootComponent(ObjectTextToBinary(c.text), 0, nullptr, events))) << c.text;
        auto* button = dynamic_cast<TTestHandled*>(root.get());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->OnClick, QString::fromLatin1(c.handler));
    }
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Button1Click"), QStringLiteral("Button1Press")}));
    // A property that is no event takes no identifier.
    EXPECT_THROW(
        delete ReadRootComponent(
            ObjectTextToBinary("object Button1: TTestHandled\r\n  Caption = Button1Click\r\nend\r\n"), 0, nullptr, {}),
        EReadError);
    UnRegisterClass(&handled);
}

TEST(ClassRegistry, LookupByNameAndType)
{
    TestClasses classes;
    EXPECT_EQ(GetClass(QStringLiteral("ttestbutton")), &classes.button);
    EXPECT_EQ(GetClass(QStringLiteral("TNoSuch")), nullptr);
    EXPECT_THROW(FindClass(QStringLiteral("TNoSuch")), EClassNotFound);
    TTestForm form;
    EXPECT_EQ(ClassOf(form), &classes.form);
    EXPECT_TRUE(classes.form.InheritsFrom(&classes.button));
    EXPECT_FALSE(classes.button.InheritsFrom(&classes.form));
    EXPECT_EQ(classes.form.FindProperty("caption"), &classes.button.Properties[0]);
    EXPECT_EQ(classes.form.PropList().size(), classes.button.Properties.size());
    UnRegisterClass(&classes.abstract);
    EXPECT_EQ(GetClass(QStringLiteral("TTestAbstract")), nullptr);
}

TEST(ClassRegistry, ReadsComponentsSkippingWhatTheClassesLack)
{
    TestClasses classes;
    QStringList errors;
    TComponentReadEvents events;
    events.OnError = [&](const QString& message, bool& handled) {
        errors << message;
        handled = true;
    };
    std::unique_ptr<TComponent> root(ReadRootComponent(ObjectTextToBinary(kForm), 0, nullptr, events));
    auto* form = dynamic_cast<TTestForm*>(root.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Name(), QStringLiteral("Form1"));
    EXPECT_EQ(form->Caption, QStringLiteral("Main"));
    EXPECT_EQ(form->Align, 2);
    EXPECT_EQ(form->Font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(form->Font.Style, 3u);
    auto* button = dynamic_cast<TTestButton*>(form->FindComponent(QStringLiteral("button1")));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Owner(), form);
    EXPECT_EQ(button->Caption, QStringLiteral("OK"));
    EXPECT_EQ(button->Left, 70000);
    EXPECT_FALSE(button->Visible);
    EXPECT_DOUBLE_EQ(button->Ratio, 1.5);
    EXPECT_EQ(button->Items.Lines, QStringList({QStringLiteral("one"), QStringLiteral("two")}));
    ASSERT_EQ(button->Columns.Count(), 2);
    EXPECT_EQ(static_cast<TTestColumn*>(button->Columns.Items(1))->Caption, QStringLiteral("Size"));
    EXPECT_EQ(static_cast<TTestColumn*>(button->Columns.Items(1))->Width, 80);
    EXPECT_EQ(static_cast<TTestColumn*>(button->Columns.Items(0))->Width, 50);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("OnClick")));
    EXPECT_TRUE(errors[1].contains(QStringLiteral("Unknown")));

    // Without a handler the first unknown property is an error.
    EXPECT_THROW(ReadRootComponent(ObjectTextToBinary(kForm), 0, nullptr), EReadError);
}

TEST(ClassRegistry, AnInstanceAnswersToAClassOfItsOwnUntilItGoes)
{
    TestClasses classes;
    TPersistentClassInfo own;
    own.ClassName = "TForm1";
    own.Parent = &classes.form;
    auto form = std::make_unique<TTestForm>();
    SetInstanceClass(*form, &own);
    EXPECT_EQ(ClassOf(*form), &own);
    TTestForm other;
    EXPECT_EQ(ClassOf(other), &classes.form) << "only that instance";
    EXPECT_EQ(ClassGroupOf(*form), ClassGroupOf(&classes.form));
    form->SetName(QStringLiteral("Form1"));
    EXPECT_TRUE(ObjectBinaryToText(WriteRootComponent(*form)).startsWith("object Form1: TForm1\r\n"))
        << "written as its own class";
    SetInstanceClass(*form, nullptr);
    EXPECT_EQ(ClassOf(*form), &classes.form);
    SetInstanceClass(*form, &own);
    const TPersistent* gone = form.get();
    form.reset();
    // A component made where the freed one was answers to its type's class.
    for (int i = 0; i < 64; ++i) {
        auto next = std::make_unique<TTestForm>();
        EXPECT_EQ(ClassOf(*next), &classes.form);
        if (static_cast<const TPersistent*>(next.get()) == gone) break;
    }
}

TEST(ClassRegistry, ReadsIntoAGivenRootAndRefusesUnknownOrAbstractClasses)
{
    TestClasses classes;
    TTestForm form;
    TComponentReadEvents skipAll;
    skipAll.OnError = [](const QString&, bool& handled) { handled = true; };
    EXPECT_EQ(ReadRootComponent(ObjectTextToBinary(kForm), 0, &form, skipAll), &form);
    EXPECT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(form.Caption, QStringLiteral("Main"));

    const QByteArray unknownChild = "object F: TTestForm\r\n  object X: TNoSuch\r\n  end\r\nend\r\n";
    EXPECT_THROW(ReadRootComponent(ObjectTextToBinary(unknownChild), 0, nullptr, skipAll), EClassNotFound);
    TComponentReadEvents substitute = skipAll;
    substitute.OnFindComponentClass = [&](const QString& name) {
        return name == QLatin1String("TNoSuch") ? &classes.button : nullptr;
    };
    std::unique_ptr<TComponent> root(ReadRootComponent(ObjectTextToBinary(unknownChild), 0, nullptr, substitute));
    ASSERT_NE(root->FindComponent(QStringLiteral("X")), nullptr);

    const QByteArray abstractChild = "object F: TTestForm\r\n  object X: TTestAbstract\r\n  end\r\nend\r\n";
    EXPECT_THROW(ReadRootComponent(ObjectTextToBinary(abstractChild), 0, nullptr, skipAll), EAbstractError);
}

TEST(ClassRegistry, WritesPublishedPropertiesThatDifferFromTheirDefaults)
{
    TestClasses classes;
    TTestButton button;
    button.Caption = QStringLiteral("Größe");
    button.Left = 300;
    button.Align = 1;
    button.Font.Style = 2;
    button.Items.Lines = {QStringLiteral("a")};
    static_cast<TTestColumn*>(button.Columns.Add())->Caption = QStringLiteral("C");
    TWriter w;
    WriteProperties(w, button);
    const QByteArray stream = QByteArray("TPF0") + char(11) + "TTestButton" + char(2) + "B1" + w.Data() + '\0' + '\0';
    EXPECT_EQ(QString::fromLatin1(ObjectBinaryToText(stream)), QString::fromLatin1("object B1: TTestButton\r\n"
                                                                                   "  Caption = 'Gr'#246#223'e'\r\n"
                                                                                   "  Left = 300\r\n"
                                                                                   "  Align = alTop\r\n"
                                                                                   "  Font.Name = 'Tahoma'\r\n"
                                                                                   "  Font.Size = 8\r\n"
                                                                                   "  Font.Style = [fsItalic]\r\n"
                                                                                   "  Items.Strings = (\r\n"
                                                                                   "    'a'\r\n"
                                                                                   "  )\r\n"
                                                                                   "  Columns = <  \r\n"
                                                                                   "    item\r\n"
                                                                                   "      Caption = 'C'\r\n"
                                                                                   "    end>\r\n"
                                                                                   "end\r\n"));
    // And it reads back (the text above is fpc's layout of the stream).
    TTestButton copy;
    ReadRootComponent(stream, 0, &copy);
    EXPECT_EQ(copy.Caption, button.Caption);
    EXPECT_EQ(copy.Font.Style, 2u);
    EXPECT_EQ(copy.Items.Lines, button.Items.Lines);
}

} // namespace

namespace {

QByteArray shortStr(const QByteArray& s) { return char(s.size()) + s; }

// A form whose root and one child carry the given names, nothing else.
QByteArray formNamed(const QByteArray& rootName, const QByteArray& childName)
{
    return "TPF0" + shortStr("TTestForm") + shortStr(rootName) + '\0' + shortStr("TTestButton") + shortStr(childName)
           + QByteArray(3, '\0');
}

} // namespace

// Names are read as the writer writes them, in UTF-8: a form that reads
// writes back with the same names, and bytes that are not UTF-8 (which would
// come back as a longer name than the stream can hold) are refused.
TEST(ClassRegistry, ComponentNamesAreReadAsUtf8AndWhatReadsWritesBack)
{
    TestClasses classes;
    const QByteArray longUtf8 = QString(QString(127, QChar(0xE9)) + u'x').toUtf8();
    ASSERT_EQ(longUtf8.size(), 255);
    struct Case {
        const char* what;
        QByteArray root, child;
        bool reads;
    };
    const Case cases[] = {
        {"ascii", "Form1", "Button1", true},
        {"255 bytes of UTF-8 in the root", longUtf8, "Button1", true},
        {"255 bytes of UTF-8 in a child", "Form1", longUtf8, true},
        {"255 bytes that are not UTF-8 in the root", QByteArray(255, '\xFF'), "Button1", false},
        {"a stray byte in a child", "Form1", "Button\xE9", false},
        {"an encoded surrogate", "Form1", "B\xED\xA0\x80", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray binary = formNamed(c.root, c.child);
        if (!c.reads) {
            try {
                std::unique_ptr<TComponent> root(ReadRootComponent(binary, 0, nullptr));
                ADD_FAILURE() << "read";
            } catch (const EReadError& e) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("not UTF-8"))) << e.Message().toStdString();
            }
            continue;
        }
        std::unique_ptr<TComponent> root(ReadRootComponent(binary, 0, nullptr));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->Name().toUtf8(), c.root);
        ASSERT_EQ(root->ComponentCount(), 1);
        EXPECT_EQ(root->Components(0)->Name().toUtf8(), c.child);
        std::unique_ptr<TComponent> again(ReadRootComponent(WriteRootComponent(*root), 0, nullptr));
        EXPECT_EQ(again->Name().toUtf8(), c.root);
        ASSERT_EQ(again->ComponentCount(), 1);
        EXPECT_EQ(again->Components(0)->Name().toUtf8(), c.child);
    }
}
