// A component's design information in form files: its two halves as "Left"
// and "Top" when its class has no such properties of its own, each only
// when not 0, read back into the same place.
#include "loom/DesignInfo.h"
#include "loom/Classes.h"

#include "rtl/ObjectStream.h"

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

namespace {

// GetChildren hands over the owned components in index order and ignores its second argument. The
// expected texts depend on this: Timer1 appears nested inside Form1, and Button1 comes before
// Own1.
class TDiForm : public TComponent {
public:
    using TComponent::TComponent;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) override
    {
        for (int i = 0; i < ComponentCount(); ++i) proc(Components(i));
    }
};

// No place of its own: the designer's place is kept for it.
class TDiTimer : public TComponent {
public:
    using TComponent::TComponent;
};

// Publishes a Left of its own.
class TDiButton : public TComponent {
public:
    using TComponent::TComponent;
    qint64 Left = 0;
};

// Streams its place itself.
class TDiOwnPlace : public TComponent {
public:
    using TComponent::TComponent;
    qint64 Place = 0;
    // Uses the name Top for a value that is not the designer's place, so a test can tell the two
    // apart. Place is written only when it is not 0, and the reader callback puts it back into the
    // same field.
    void DefineProperties(TFiler& filer) override
    {
        filer.DefineProperty(
            "Top", [this](TReader& r) { Place = r.ReadInteger(); }, [this](TWriter& w) { w.WriteInteger(Place); },
            Place != 0);
    }
};

// Registers the four classes for as long as the object lives. A test creates it before it writes
// or reads any stream, because the reader has to find each class by the name in the stream.
struct DiClasses {
    TPersistentClassInfo form, timer, button, own;
    DiClasses()
    {
        form.ClassName = "TDiForm";
        form.Create = [](TComponent* o) { return new TDiForm(o); };
        timer.ClassName = "TDiTimer";
        timer.Create = [](TComponent* o) { return new TDiTimer(o); };
        button.ClassName = "TDiButton";
        button.Create = [](TComponent* o) { return new TDiButton(o); };
        TPropInfo left;
        left.Name = "Left";
        left.Kind = pkInteger;
        // The casts are to references, so an object of another class raises std::bad_cast instead
        // of yielding a null pointer.
        left.Get = [](TPersistent& o) { return QVariant::fromValue(dynamic_cast<TDiButton&>(o).Left); };
        left.Set = [](TPersistent& o, const QVariant& v) { dynamic_cast<TDiButton&>(o).Left = v.toLongLong(); };
        // Held as a qint64, the same type the getter returns.
        left.Default = QVariant::fromValue(qint64(0));
        button.Properties = {left};
        own.ClassName = "TDiOwnPlace";
        own.Create = [](TComponent* o) { return new TDiOwnPlace(o); };
        RegisterClass<TDiForm>(&form);
        RegisterClass<TDiTimer>(&timer);
        RegisterClass<TDiButton>(&button);
        RegisterClass<TDiOwnPlace>(&own);
    }
    // The infos are registered by address and are members of this object, so they are unregistered
    // here, before the members are destroyed.
    ~DiClasses()
    {
        for (TPersistentClass c : {&form, &timer, &button, &own}) UnRegisterClass(c);
    }
};

TEST(DesignInfo, APlaceIsWrittenAsLeftAndTopAndReadBack)
{
    DiClasses classes;
    // Each row gives a place and the property lines expected inside Timer1. A half that is 0
    // leaves no line, so {12, 0} gives only Left and {0, 0} gives an empty object. -32768 is the
    // lowest value a signed sixteen-bit half can hold.
    struct Case {
        QPoint place;
        const char* lines;
    } cases[] = {
        {{-5, 300}, "    Left = -5\r\n    Top = 300\r\n"},
        {{12, 0}, "    Left = 12\r\n"},
        {{0, -32768}, "    Top = -32768\r\n"},
        {{0, 0}, ""},
    };
    for (const Case& c : cases) {
        TDiForm form;
        form.SetName(QStringLiteral("Form1"));
        auto* timer = new TDiTimer(&form);
        timer->SetName(QStringLiteral("Timer1"));
        SetComponentDesignInfo(timer, PackDesignInfo(c.place));
        const QByteArray stream = WriteRootComponent(form);
        EXPECT_EQ(ObjectBinaryToText(stream),
                  QByteArray("object Form1: TDiForm\r\n  object Timer1: TDiTimer\r\n") + c.lines + "  end\r\nend\r\n")
            << c.place.x() << "," << c.place.y();
        std::unique_ptr<TComponent> copy(ReadRootComponent(stream, 0, nullptr));
        TComponent* read = copy->FindComponent(QStringLiteral("Timer1"));
        ASSERT_TRUE(read);
        EXPECT_EQ(UnpackDesignInfo(ComponentDesignInfo(read)), c.place);
        // The packed value is compared as well as the point, so a stream that leaves out a zero
        // half must still restore the very same packed number.
        EXPECT_EQ(ComponentDesignInfo(read), PackDesignInfo(c.place));
    }
}

TEST(DesignInfo, AClassWithAPlaceOfItsOwnKeepsItAndEachHalfKeepsSixteenBits)
{
    DiClasses classes;
    TDiForm form;
    form.SetName(QStringLiteral("Form1"));
    auto* button = new TDiButton(&form);
    button->SetName(QStringLiteral("Button1"));
    button->Left = 40;
    // Both objects get the designer's place {7, 8}, and neither number may reach the text. Button1
    // writes only its own Left = 40, not even Top = 8, and Own1 writes only its own Top = 9, not
    // Left = 7. One name of its own is enough to keep both halves out.
    SetComponentDesignInfo(button, PackDesignInfo({7, 8}));
    auto* own = new TDiOwnPlace(&form);
    own->SetName(QStringLiteral("Own1"));
    own->Place = 9;
    SetComponentDesignInfo(own, PackDesignInfo({7, 8}));
    EXPECT_EQ(ObjectBinaryToText(WriteRootComponent(form)),
              QByteArray("object Form1: TDiForm\r\n  object Button1: TDiButton\r\n    Left = 40\r\n  end\r\n"
                         "  object Own1: TDiOwnPlace\r\n    Top = 9\r\n  end\r\nend\r\n"));

    // Read back from text: the low sixteen bits of each half, signed.
    const QByteArray text = "object Form1: TDiForm\r\n  object Timer1: TDiTimer\r\n    Left = 70000\r\n"
                            "    Top = -2\r\n  end\r\nend\r\n";
    std::unique_ptr<TComponent> read(ReadRootComponent(ObjectTextToBinary(text), 0, nullptr));
    // 70000 does not fit in sixteen bits: 70000 - 65536 = 4464. -2 fits and keeps its sign.
    EXPECT_EQ(UnpackDesignInfo(ComponentDesignInfo(read->FindComponent(QStringLiteral("Timer1")))), QPoint(4464, -2));
    // Neither half is any other property: a name of neither kind is still refused.
    const QByteArray unknown =
        "object Form1: TDiForm\r\n  object Timer1: TDiTimer\r\n    Right = 1\r\n  end\r\nend\r\n";
    EXPECT_THROW(ReadRootComponent(ObjectTextToBinary(unknown), 0, nullptr), EReadError);
    const QByteArray notANumber =
        "object Form1: TDiForm\r\n  object Timer1: TDiTimer\r\n    Left = 'x'\r\n  end\r\nend\r\n";
    // The name Left is accepted here, but its value is a string where an integer is needed, and
    // that is a read error too.
    EXPECT_THROW(ReadRootComponent(ObjectTextToBinary(notANumber), 0, nullptr), EReadError);
}

} // namespace
