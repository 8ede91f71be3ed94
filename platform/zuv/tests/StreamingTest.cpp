// ZUV forms through loom's one writer and reader: the class group tells
// ZUV classes from Loom's of the same name, what is written reads back to
// the same stream, and fpc's form conversions (the fpcforms peer) turn the
// form text we write into our binary stream and back, byte for byte.
#include "zuv/Catalog.h"
#include "zuv/Forms.h"
#include "zuv/Registration.h"
#include "zuv/Shapes.h"

#include "rtl/ObjectStream.h"

#include <gtest/gtest.h>

#include "kxtest/FpcForms.h"
#include "kxtest/QtPrinters.h"

using namespace Zuv;

namespace {

class ZuvStreamingTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterZuvClasses(); }
    TZuvClassGroupScope group_;
};

// A small picture with straight-alpha pixels that PNG keeps exactly.
QImage samplePicture()
{
    QImage picture(3, 2, QImage::Format_ARGB32);
    const QRgb pixels[] = {0xFFFF0000, 0x8000FF00, 0x00000000, 0xFF0000FF, 0x40102030, 0xFFFFFFFF};
    for (int i = 0; i < 6; ++i) picture.setPixel(i % 3, i / 3, pixels[i]);
    return picture;
}

// A form with a bit of everything the library streams.
std::unique_ptr<TForm> sampleForm()
{
    auto form = std::make_unique<TForm>();
    form->SetName(QStringLiteral("Form1"));
    form->Caption = QStringLiteral("Größe");
    form->Left = 10;
    form->Top = 20;
    form->SetClientSize(320, 200);
    form->DesignerMasterStyle = 3;
    form->Fill.Kind = TBrushKind::Solid;
    form->Fill.Color = 0x80FF0000;
    auto* book = new TStyleBook(form.get());
    book->SetName(QStringLiteral("StyleBook1"));
    form->StyleBook = book;
    auto* timer = new TTimer(form.get());
    timer->SetName(QStringLiteral("Timer1"));
    timer->SetInterval(250);
    timer->SetEnabled(false);
    auto* rect = new TRectangle(form.get());
    rect->SetName(QStringLiteral("Rectangle1"));
    rect->SetParent(form.get());
    rect->SetBounds(8, 16, 100, 50);
    rect->XRadius = 4;
    rect->Fill.Color = TAlphaColors::Steelblue;
    rect->Stroke.Dash = TStrokeDash::DashDot;
    rect->Stroke.Thickness = 2;
    rect->RotationAngle();
    rect->SetRotationAngle(15);
    rect->Scale.SetPoint({1.5, 1});
    rect->OnClick = QStringLiteral("Rectangle1Click");
    auto* text = new TText(form.get());
    text->SetName(QStringLiteral("Text1"));
    text->SetParent(rect);
    text->SetAlign(TAlignLayout::Client);
    text->Margins.Left = 2;
    text->Text = QStringLiteral("Hello");
    text->TextSettings.Font.Style = fsBold | fsItalic;
    text->TextSettings.HorzAlign = TTextAlign::Center;
    auto* anim = new TFloatAnimation(form.get());
    anim->SetName(QStringLiteral("FloatAnimation1"));
    anim->SetParent(rect);
    anim->PropertyName = QStringLiteral("Opacity");
    anim->StartValue = 1;
    anim->StopValue = 0.5;
    anim->Trigger = QStringLiteral("IsMouseOver=true");
    anim->TriggerInverse = QStringLiteral("IsMouseOver=false");
    auto* colors = new TColorAnimation(form.get());
    colors->SetName(QStringLiteral("ColorAnimation1"));
    colors->SetParent(rect);
    colors->PropertyName = QStringLiteral("Fill.Color");
    colors->StopValue = TAlphaColors::Red;
    auto* layout = new TLayout(form.get());
    layout->SetName(QStringLiteral("Layout1"));
    layout->SetParent(form.get());
    layout->SetAlign(TAlignLayout::Bottom);
    layout->SetHeight(30);
    auto* line = new TLine(form.get());
    line->SetName(QStringLiteral("Line1"));
    line->SetParent(layout);
    line->LineType = TLineType::Top;
    line->Stroke.Kind = TBrushKind::Gradient;
    auto* image = new TImage(form.get());
    image->SetName(QStringLiteral("Image1"));
    image->SetParent(layout);
    image->WrapMode = TImageWrapMode::Tile;
    image->DisableInterpolation = true;
    image->Bitmap.SetImage(samplePicture());
    auto* ellipse = new TEllipse(form.get());
    ellipse->SetName(QStringLiteral("Ellipse1"));
    ellipse->SetParent(layout);
    ellipse->Visible = false;
    ellipse->Locked = true;
    ellipse->HitTest = false;
    ellipse->Opacity = 0.25;
    // Design-time objects are not written.
    auto* handle = new TRectangle(form.get());
    handle->SetParent(form.get());
    handle->Stored = false;
    return form;
}

TEST_F(ZuvStreamingTest, FormWritesAndReadsBack)
{
    auto form = sampleForm();
    const QByteArray binary = WriteRootComponent(*form);
    const QByteArray text = ObjectBinaryToText(binary);
    // Non-visual components first, then the tree; defaults left out.
    EXPECT_TRUE(text.startsWith("object Form1: TForm\r\n  Left = 10\r\n  Top = 20\r\n  Caption = 'Gr'#246#223'e'\r\n"
                                "  ClientHeight = 200\r\n  ClientWidth = 320\r\n  Fill.Kind = Solid\r\n"
                                "  Fill.Color = x80FF0000\r\n  DesignerMasterStyle = 3\r\n"
                                "  StyleBook = StyleBook1\r\n"
                                "  object StyleBook1: TStyleBook\r\n  end\r\n"
                                "  object Timer1: TTimer\r\n    Enabled = False\r\n    Interval = 250\r\n  end\r\n"
                                "  object Rectangle1: TRectangle\r\n"))
        << text.constData();
    for (const char* line :
         {"    Fill.Color = claSteelblue\r\n", "    Stroke.Thickness =  2.00000000000000000000E+0000\r\n",
          "    Stroke.Dash = DashDot\r\n", "    RotationAngle =  1.50000000000000000000E+0001\r\n",
          "    Scale.X =  1.50000000000000000000E+0000\r\n", "    OnClick = 'Rectangle1Click'\r\n",
          "      Align = Client\r\n", "      TextSettings.Font.Style = [fsBold, fsItalic]\r\n",
          "      TextSettings.HorzAlign = Center\r\n", "      Trigger = 'IsMouseOver=true'\r\n",
          "      StopValue = claRed\r\n", "    Align = Bottom\r\n", "      LineType = Top\r\n",
          "      Stroke.Kind = Gradient\r\n", "      WrapMode = Tile\r\n",
          "      Bitmap.PNGData = {\r\n        89504E470D0A1A0A", "      Opacity =  2.50000000000000000000E-0001\r\n"})
        EXPECT_TRUE(text.contains(line)) << line << text.constData();
    EXPECT_FALSE(text.contains("Scale.Y")); // the default 1
    EXPECT_FALSE(text.contains("DesignerDeviceName"));
    EXPECT_EQ(text.count("object "), 11); // the design-time handle is not among them

    std::unique_ptr<TComponent> copy(ReadRootComponent(binary, 0, nullptr));
    auto* read = dynamic_cast<TForm*>(copy.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Caption, form->Caption);
    EXPECT_EQ(read->ChildrenCount(), 4); // the style book, the timer, the rectangle and the layout
    auto* rect = dynamic_cast<TRectangle*>(read->FindComponent(QStringLiteral("Rectangle1")));
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->Parent(), read);
    EXPECT_EQ(rect->Fill.Color, TAlphaColors::Steelblue);
    EXPECT_EQ(rect->Scale.X(), 1.5);
    auto* text1 = dynamic_cast<TText*>(read->FindComponent(QStringLiteral("Text1")));
    ASSERT_TRUE(text1);
    EXPECT_EQ(text1->Parent(), rect);
    EXPECT_EQ(text1->Width(), rect->Width() - 2); // aligned after reading
    // The style book is referred to before it is read.
    EXPECT_EQ(read->StyleBook, read->FindComponent(QStringLiteral("StyleBook1")));
    EXPECT_TRUE(read->StyleBook);
    auto* image = dynamic_cast<TImage*>(read->FindComponent(QStringLiteral("Image1")));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Bitmap.Image(), samplePicture().convertToFormat(image->Bitmap.Image().format()));
    EXPECT_EQ(WriteRootComponent(*read), binary);
}

// A control sized down to nothing keeps that size through a write and a
// read; a side of 0 that the class is made with is still left out.
TEST_F(ZuvStreamingTest, AControlSizedToNothingKeepsItsSize)
{
    struct Case {
        const char* name;
        bool shape; // made 50 by 50; a layout is made 0 by 0
        double width, height;
        bool widthWritten, heightWritten;
    } cases[] = {
        {"a shape without width", true, 0, 30, true, true}, {"a shape without height", true, 30, 0, true, true},
        {"a shape of no size", true, 0, 0, true, true},     {"a layout of no size", false, 0, 0, false, false},
        {"a layout 10 wide", false, 10, 0, true, false},
    };
    for (const Case& c : cases) {
        auto form = std::make_unique<TForm>();
        form->SetName(QStringLiteral("Form1"));
        TControl* control = c.shape ? static_cast<TControl*>(new TRectangle(form.get())) : new TLayout(form.get());
        control->SetName(QStringLiteral("Control1"));
        control->SetParent(form.get());
        control->SetSize(c.width, c.height);
        const QByteArray binary = WriteRootComponent(*form);
        const QByteArray text = ObjectBinaryToText(binary);
        EXPECT_EQ(text.contains("Size.Width"), c.widthWritten) << c.name << text.constData();
        EXPECT_EQ(text.contains("Size.Height"), c.heightWritten) << c.name << text.constData();
        std::unique_ptr<TComponent> copy(ReadRootComponent(binary, 0, nullptr));
        auto* read = dynamic_cast<TControl*>(copy->FindComponent(QStringLiteral("Control1")));
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(read->Width(), c.width) << c.name;
        EXPECT_EQ(read->Height(), c.height) << c.name;
        EXPECT_EQ(WriteRootComponent(*copy), binary) << c.name;
    }
}

// A form's style book reference resolves only to a style book it owns;
// a picture value that is not a picture is the reader's error.
// An edit's text is written when it has one and reads back; the default
// (empty) is left out.
TEST_F(ZuvStreamingTest, AnEditsTextIsStreamedWhenItHasOne)
{
    for (const QString& value : {QString(), QStringLiteral("Größe 12")}) {
        auto form = std::make_unique<TForm>();
        form->SetName(QStringLiteral("Form1"));
        auto* edit = new TEdit(form.get());
        edit->SetName(QStringLiteral("Edit1"));
        edit->SetParent(form.get());
        edit->Text = value;
        const QByteArray binary = WriteRootComponent(*form);
        EXPECT_EQ(ObjectBinaryToText(binary).contains("Text = "), !value.isEmpty()) << value.toStdString();
        std::unique_ptr<TComponent> copy(ReadRootComponent(binary, 0, nullptr));
        auto* read = dynamic_cast<TEdit*>(copy->FindComponent(QStringLiteral("Edit1")));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Text, value);
    }
}

TEST_F(ZuvStreamingTest, StyleBookReferenceAndPictureValues)
{
    struct Case {
        const char* name;
        const char* reference;
        bool resolved;
    };
    for (const Case& c : {Case{"the book", "Book", true}, Case{"names are case-insensitive", "BOOK", true},
                          Case{"unknown", "Missing", false}, Case{"not a style book", "Timer1", false},
                          Case{"nil", "nil", false}, Case{"the form itself", "Form9", false}}) {
        const QByteArray text =
            QByteArray("object Form9: TForm\r\n  StyleBook = ") + c.reference
            + "\r\n  object Timer1: TTimer\r\n  end\r\n  object Book: TStyleBook\r\n  end\r\nend\r\n";
        std::unique_ptr<TComponent> root(ReadRootComponent(ObjectTextToBinary(text), 0, nullptr));
        auto* form = dynamic_cast<TForm*>(root.get());
        ASSERT_TRUE(form) << c.name;
        EXPECT_EQ(form->StyleBook.data(), c.resolved ? form->FindComponent(QStringLiteral("Book")) : nullptr) << c.name;
        EXPECT_EQ(ObjectBinaryToText(WriteRootComponent(*form)).contains("StyleBook = Book"), c.resolved) << c.name;
    }
    // Picture values: empty is no picture; bytes that are no picture, a
    // value of another kind and a length past the end are read errors.
    const QByteArray head = "object Form1: TForm\r\n  object Image1: TImage\r\n    Bitmap.PNGData = ";
    const QByteArray tail = "\r\n  end\r\nend\r\n";
    {
        std::unique_ptr<TComponent> root(ReadRootComponent(ObjectTextToBinary(head + "{\r\n}" + tail), 0, nullptr));
        auto* image = dynamic_cast<TImage*>(root->FindComponent(QStringLiteral("Image1")));
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->Bitmap.IsEmpty());
    }
    for (const QByteArray& value : {QByteArray("{\r\n  0102030405060708\r\n}"), QByteArray("'text'"),
                                    QByteArray("{\r\n  89504E470D0A1A0A0000000D49484452\r\n}")})
        EXPECT_THROW(delete ReadRootComponent(ObjectTextToBinary(head + value + tail), 0, nullptr), EReadError)
            << value.constData();
    QByteArray cut = ObjectTextToBinary(head + "{\r\n  0102\r\n}" + tail);
    const qsizetype at = cut.indexOf("PNGData") + 7;
    ASSERT_EQ(cut[at], char(vaBinary));
    cut[at + 1] = char(0x70); // a length far past the end
    EXPECT_THROW(delete ReadRootComponent(cut, 0, nullptr), EReadError);
}

TEST_F(ZuvStreamingTest, DesignerStorageValuesAreFormProperties)
{
    const QByteArray older = "object Form2: TForm\r\n"
                             "  DesignerMasterStyle = 2\r\n"
                             "  DesignerDeviceName = 'iPhone'\r\n"
                             "end\r\n";
    std::unique_ptr<TComponent> c(ReadRootComponent(ObjectTextToBinary(older), 0, nullptr));
    auto storage = Supports<IDesignerStorage>(static_cast<TZuvObject*>(dynamic_cast<TForm*>(c.get())));
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage->GetDesignerDeviceName(), QStringLiteral("iPhone"));
    EXPECT_EQ(storage->GetDesignerMasterStyle(), 2);
    storage->SetDesignerMasterStyle(4);
    const QByteArray text = ObjectBinaryToText(WriteRootComponent(*c));
    EXPECT_TRUE(text.contains("DesignerMasterStyle = 4\r\n"));
    EXPECT_TRUE(text.contains("DesignerDeviceName = 'iPhone'\r\n"));
}

TEST_F(ZuvStreamingTest, ClassGroupKeepsZuvNamesApart)
{
    EXPECT_EQ(GetClass(QStringLiteral("TForm")), FindZuvClass(QStringLiteral("TForm")));
    EXPECT_EQ(ClassGroupOf(FindZuvClass(QStringLiteral("TFont"))), ZuvObjectClass());
    EXPECT_EQ(ClassGroupOf(FindZuvClass(QStringLiteral("TRectangle"))), ZuvObjectClass());
    {
        // With only the base group active the ZUV classes are not found.
        const TPersistentClass previous = ActivateClassGroup(nullptr);
        EXPECT_EQ(GetClass(QStringLiteral("TRectangle")), nullptr);
        const QByteArray text = "object F: TForm\r\n  object R: TRectangle\r\n  end\r\nend\r\n";
        TForm root;
        EXPECT_THROW(ReadRootComponent(ObjectTextToBinary(text), 0, &root), EClassNotFound);
        ActivateClassGroup(previous);
    }
    // Abstract classes are refused by name.
    const QByteArray shape = "object F: TForm\r\n  object S: TShape\r\n  end\r\nend\r\n";
    EXPECT_THROW(delete ReadRootComponent(ObjectTextToBinary(shape), 0, nullptr), EAbstractError);
}

TEST_F(ZuvStreamingTest, FrameAndDataModuleRoots)
{
    TFrame frame;
    frame.SetName(QStringLiteral("Frame1"));
    auto* timer = new TTimer(&frame);
    timer->SetName(QStringLiteral("Timer1"));
    auto* layout = new TLayout(&frame);
    layout->SetName(QStringLiteral("Layout1"));
    layout->SetParent(&frame);
    EXPECT_EQ(ObjectBinaryToText(WriteRootComponent(frame)),
              QByteArray("object Frame1: TFrame\r\n  Size.Width =  3.20000000000000000000E+0002\r\n"
                         "  Size.Height =  2.40000000000000000000E+0002\r\n"
                         "  object Timer1: TTimer\r\n  end\r\n  object Layout1: TLayout\r\n  end\r\nend\r\n"));
    TDataModule module;
    module.SetName(QStringLiteral("DataModule1"));
    (new TTimer(&module))->SetName(QStringLiteral("Timer2"));
    const QByteArray stream = WriteRootComponent(module);
    std::unique_ptr<TComponent> copy(ReadRootComponent(stream, 0, nullptr));
    ASSERT_TRUE(dynamic_cast<TDataModule*>(copy.get()));
    EXPECT_TRUE(copy->FindComponent(QStringLiteral("Timer2")));
    EXPECT_EQ(WriteRootComponent(*copy), stream);
}

TEST_F(ZuvStreamingTest, FpcConvertsOurFormTextByteForByte)
{
    auto form = sampleForm();
    // fpc's parser makes wide strings of characters written as #nnn above
    // 127, where our writer keeps 8-bit ones: both read alike, the bytes
    // differ, so the caption stays ASCII here.
    form->Caption = QStringLiteral("Sizes");
    const QByteArray binary = WriteRootComponent(*form);
    const QByteArray text = ObjectBinaryToText(binary);
    // Our own conversion first: the picture's hex block and the style book
    // reference read back to the same stream.
    EXPECT_EQ(ObjectTextToBinary(text), binary);
    if (kxtest::fpcFormsPeer().isEmpty()) GTEST_SKIP() << "fpcforms (fpc) is not built";
    QString error;
    const QByteArray fpcBinary = kxtest::fpcFormsConvert(QStringLiteral("t2b"), text, &error);
    ASSERT_FALSE(fpcBinary.isEmpty()) << error.toStdString();
    qsizetype at = 0;
    while (at < fpcBinary.size() && at < binary.size() && fpcBinary[at] == binary[at]) ++at;
    EXPECT_EQ(fpcBinary, binary) << "first difference at " << at << ": "
                                 << binary.mid(std::max<qsizetype>(0, at - 40), 60).toHex(' ').toStdString() << " / "
                                 << fpcBinary.mid(std::max<qsizetype>(0, at - 40), 60).toHex(' ').toStdString();
    // fpc writes its line breaks as the system does (LF here).
    const QByteArray fpcText = kxtest::fpcFormsConvert(QStringLiteral("b2t"), binary, &error);
    ASSERT_FALSE(fpcText.isEmpty()) << error.toStdString();
    EXPECT_EQ(fpcText, QByteArray(text).replace("\r\n", "\n"));
}

} // namespace

// Owned components outside the tree (a data module, an object without a
// parent) are written before the children in an order that reads back to
// the same stream, whatever order they were made in.
TEST_F(ZuvStreamingTest, OwnedOutsideTreeWritesBackTheSameStream)
{
    TFrame frame;
    frame.SetName(QStringLiteral("Frame1"));
    (new TTimer(&frame))->SetName(QStringLiteral("Timer1"));
    (new TDataModule(&frame))->SetName(QStringLiteral("Module1"));
    const QByteArray made = WriteRootComponent(frame);
    EXPECT_EQ(ObjectBinaryToText(made),
              QByteArray("object Frame1: TFrame\r\n  Size.Width =  3.20000000000000000000E+0002\r\n"
                         "  Size.Height =  2.40000000000000000000E+0002\r\n"
                         "  object Module1: TDataModule\r\n    Height = 240\r\n    Width = 320\r\n  end\r\n"
                         "  object Timer1: TTimer\r\n  end\r\nend\r\n"));
    std::unique_ptr<TComponent> copy(ReadRootComponent(made, 0, nullptr));
    EXPECT_EQ(WriteRootComponent(*copy), made);

    // An image nested in a data module has no parent once read: it is
    // written with the root's owned components and reads back as a child.
    const QByteArray nested("object F: TFrame\r\n  object TDataModule\r\n    object TImage\r\n"
                            "      object TDataModule\r\n      end\r\n    end\r\n  end\r\nend\r\n");
    std::unique_ptr<TComponent> read(ReadRootComponent(ObjectTextToBinary(nested), 0, nullptr));
    const QByteArray written = WriteRootComponent(*read);
    std::unique_ptr<TComponent> again(ReadRootComponent(written, 0, nullptr));
    EXPECT_EQ(ObjectBinaryToText(WriteRootComponent(*again)), ObjectBinaryToText(written));
    EXPECT_EQ(again->ComponentCount(), 3);
}

// A gradient's points are a collection: each point is an item owned by the
// points, which the gradient owns, which its brush owns, which its object
// owns.
TEST_F(ZuvStreamingTest, AGradientPointClimbsToTheObjectThatHoldsItsBrush)
{
    TForm form;
    auto* rect = new TRectangle(&form);
    TGradientPoint* point = rect->Stroke.Gradient.Points.Add(TAlphaColors::Red, 0.5);
    const struct {
        const char* what;
        TPersistent* from;
        TPersistent* owner;
    } steps[] = {
        {"a point", point, &rect->Stroke.Gradient.Points},
        {"the points", &rect->Stroke.Gradient.Points, &rect->Stroke.Gradient},
        {"the gradient", &rect->Stroke.Gradient, &rect->Stroke},
        {"the stroke", &rect->Stroke, rect},
        {"the fill", &rect->Fill, rect},
        {"the object", rect, &form},
        {"the form's fill", &form.Fill, &form},
        {"nothing", nullptr, nullptr},
    };
    for (const auto& s : steps) EXPECT_EQ(GetOwner(s.from), s.owner) << s.what;
    EXPECT_EQ(point->Index(), 2);

    // A gradient or brush of its own has no owner; a copy or an assignment
    // takes the points, never the owner.
    TBrush loose(TBrushKind::Gradient, 0);
    EXPECT_EQ(GetOwner(&loose), nullptr);
    EXPECT_EQ(GetOwner(&loose.Gradient), &loose);
    loose.Assign(rect->Stroke);
    EXPECT_EQ(GetOwner(&loose.Gradient), &loose);
    ASSERT_EQ(loose.Gradient.Points.size(), 3);
    EXPECT_EQ(GetOwner(loose.Gradient.Points.Items(2)), &loose.Gradient.Points);
    TGradient copy(rect->Stroke.Gradient);
    EXPECT_EQ(copy.GetOwner(), nullptr);
    EXPECT_EQ(copy.Points.Items(0)->Collection(), &copy.Points);
    EXPECT_EQ(copy.Points[2].Color, TAlphaColors::Red);
}

TEST_F(ZuvStreamingTest, GradientPointsWriteAsACollectionAndReadBack)
{
    TForm form;
    form.SetName(QStringLiteral("Form1"));
    auto* rect = new TRectangle(&form);
    rect->SetName(QStringLiteral("Rectangle1"));
    rect->SetParent(&form);
    rect->Fill.Kind = TBrushKind::Gradient;
    rect->Fill.Gradient.Points = {{TAlphaColors::Red, 0}, {0x80112233, 0.25}, {TAlphaColors::Blue, 1}};
    const QByteArray binary = WriteRootComponent(form);
    const QByteArray text = ObjectBinaryToText(binary);
    // (The form text pads the opening bracket and an item's end as the
    // converter does.)
    EXPECT_TRUE(text.contains("    Fill.Kind = Gradient\r\n"
                              "    Fill.Gradient.Points = <    \r\n"
                              "      item\r\n"
                              "        Color = claRed\r\n"
                              "        Offset =  0.00000000000000000000E+0000\r\n"
                              "      end    \r\n"
                              "      item\r\n"
                              "        Color = x80112233\r\n"
                              "        Offset =  2.50000000000000000000E-0001\r\n"
                              "      end    \r\n"))
        << text.constData();

    std::unique_ptr<TComponent> copy(ReadRootComponent(binary, 0, nullptr));
    auto* read = dynamic_cast<TRectangle*>(copy->FindComponent(QStringLiteral("Rectangle1")));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Fill.Gradient.Points.size(), 3);
    EXPECT_EQ(read->Fill.Gradient.Points[1].Color, 0x80112233u);
    EXPECT_DOUBLE_EQ(read->Fill.Gradient.Points[1].Offset, 0.25);
    EXPECT_EQ(GetOwner(GetOwner(GetOwner(GetOwner(read->Fill.Gradient.Points.Items(1))))), read);
    EXPECT_EQ(WriteRootComponent(*copy), binary);

    // Files written before the points were streamed keep reading: a
    // gradient without points has the two of a new gradient.
    const QByteArray older("object Form1: TForm\r\n  object Rectangle1: TRectangle\r\n    Fill.Kind = Gradient\r\n"
                           "    Fill.Gradient.Style = Radial\r\n  end\r\nend\r\n");
    std::unique_ptr<TComponent> old(ReadRootComponent(ObjectTextToBinary(older), 0, nullptr));
    auto* oldRect = dynamic_cast<TRectangle*>(old->FindComponent(QStringLiteral("Rectangle1")));
    ASSERT_TRUE(oldRect);
    EXPECT_EQ(oldRect->Fill.Gradient.Style, TGradientStyle::Radial);
    ASSERT_EQ(oldRect->Fill.Gradient.Points.size(), 2);
    EXPECT_EQ(oldRect->Fill.Gradient.Points[0].Color, TAlphaColors::Black);
    EXPECT_EQ(oldRect->Fill.Gradient.Points[1].Color, TAlphaColors::White);
    EXPECT_DOUBLE_EQ(oldRect->Fill.Gradient.Points[1].Offset, 1);

    // An item with a property points do not have is a reading error.
    const QByteArray wrong(
        "object Form1: TForm\r\n  object Rectangle1: TRectangle\r\n    Fill.Kind = Gradient\r\n"
        "    Fill.Gradient.Points = <\r\n      item\r\n        Width = 1\r\n      end>\r\n  end\r\nend\r\n");
    EXPECT_THROW(ReadRootComponent(ObjectTextToBinary(wrong), 0, nullptr), EReadError);
}

// A form read from a stream is laid out once it is read: its aligned
// controls take their places, and the form asks to be painted as often for
// two dozen children as for one (not once for every child put in).
TEST_F(ZuvStreamingTest, AReadFormIsLaidOutOnceWhenRead)
{
    auto read = [](int extra) {
        QByteArray text("object Form1: TForm\r\n  ClientHeight = 200\r\n  ClientWidth = 300\r\n"
                        "  object Top1: TLayout\r\n    Align = Top\r\n    Size.Height = 40\r\n  end\r\n"
                        "  object Client1: TLayout\r\n    Align = Client\r\n"
                        "    object Bottom1: TRectangle\r\n      Align = Bottom\r\n      Size.Height = 10\r\n"
                        "    end\r\n  end\r\n");
        for (int i = 0; i < extra; ++i)
            text += "  object Free" + QByteArray::number(i)
                    + ": TRectangle\r\n    Position.X = " + QByteArray::number(i) + "\r\n  end\r\n";
        text += "end\r\n";
        return std::unique_ptr<TComponent>(ReadRootComponent(ObjectTextToBinary(text), 0, nullptr));
    };
    auto bounds = [](TComponent* root, const char* name) {
        auto* c = dynamic_cast<TControl*>(root->FindComponent(QString::fromLatin1(name)));
        return c ? QRectF(c->Position.X(), c->Position.Y(), c->Width(), c->Height()) : QRectF();
    };
    const std::unique_ptr<TComponent> few = read(0), many = read(24);
    for (TComponent* root : {few.get(), many.get()}) {
        EXPECT_EQ(bounds(root, "Top1"), QRectF(0, 0, 300, 40));
        EXPECT_EQ(bounds(root, "Client1"), QRectF(0, 40, 300, 160));
        EXPECT_EQ(bounds(root, "Bottom1"), QRectF(0, 150, 300, 10));
    }
    EXPECT_EQ(bounds(many.get(), "Free23"), QRectF(23, 0, 50, 50));
    auto* a = dynamic_cast<TForm*>(few.get());
    auto* b = dynamic_cast<TForm*>(many.get());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->InvalidateCount(), a->InvalidateCount());
}
