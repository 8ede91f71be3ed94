// Style objects drawn from pieces of a picture: their source, links and
// tinted stages go through every style format and form files and read
// back the same; what a style never set is not written, so older files
// keep their bytes; damaged links are refused; a link's cap insets are
// drawn unstretched.
#include "zuv/Catalog.h"
#include "zuv/Registration.h"
#include "zuv/Styles.h"

#include "rtl/ObjectStream.h"

#include <gtest/gtest.h>

using namespace Zuv;

namespace {

// A failed Map gives 0xDEADBEEF, which is none of the colours the tests expect, so the comparison
// fails visibly instead of reading pixels that were never mapped. Each call maps and unmaps again,
// so no mapping outlives it.
TAlphaColor pixel(TBitmap& b, int x, int y)
{
    TBitmapData d;
    if (!b.Map(TMapAccess::Read, d)) return 0xDEADBEEF;
    const TAlphaColor c = d.GetPixel(x, y);
    b.Unmap(d);
    return c;
}

// A picture with a red border of `border` pixels around a blue middle.
void framedPicture(TBitmap& b, int side, int border)
{
    // Everything is filled red first and the middle is then overwritten. With side 16 and border
    // 4, the blue pixels are 4 to 11 in both directions.
    b.SetSize(side, side);
    b.Clear(TAlphaColors::Red);
    TBitmapData d;
    // A fatal assertion needs a void function and leaves only this helper. The caller carries on,
    // with a picture that is still red all over.
    ASSERT_TRUE(b.Map(TMapAccess::Write, d));
    for (int y = border; y < side - border; ++y)
        for (int x = border; x < side - border; ++x) d.SetPixel(x, y, TAlphaColors::Blue);
    b.Unmap(d);
}

// Appends one link and copies both rectangles edge by edge. `rect` holds coordinates in the
// picture, while `insets` holds distances inwards from the four edges of that part.
TBitmapLink* addLink(TBitmapLinks& links, double scale, TBounds rect, TBounds insets)
{
    TBitmapLink* l = links.Add();
    l->Scale = scale;
    l->SourceRect.Left = rect.Left, l->SourceRect.Top = rect.Top;
    l->SourceRect.Right = rect.Right, l->SourceRect.Bottom = rect.Bottom;
    l->CapInsets.Left = insets.Left, l->CapInsets.Top = insets.Top;
    l->CapInsets.Right = insets.Right, l->CapInsets.Bottom = insets.Bottom;
    return l;
}

TBounds bounds(double l, double t, double r, double b)
{
    TBounds x;
    x.Left = l, x.Top = t, x.Right = r, x.Bottom = b;
    return x;
}

// Nine numbers per link, in link order, so a single list comparison covers the count, the order
// and every value. The first link of "buttonstyle" gives 1, 0, 0, 16, 16, 4, 4, 4, 4.
QList<double> flat(const TBitmapLinks& links)
{
    QList<double> v;
    for (int i = 0; i < links.Count(); ++i) {
        const TBitmapLink* l = links.Links(i);
        v << l->Scale << l->SourceRect.Left << l->SourceRect.Top << l->SourceRect.Right << l->SourceRect.Bottom
          << l->CapInsets.Left << l->CapInsets.Top << l->CapInsets.Right << l->CapInsets.Bottom;
    }
    return v;
}

// A style with a picture at two scales, a button element drawn from it
// with a link per scale, and a tinted element with links per stage.
std::unique_ptr<TStyleContainer> linkedStyle()
{
    auto style = std::make_unique<TStyleContainer>();
    auto* image = new TImage(style.get());
    image->SetName(QStringLiteral("Image1"));
    // The same text as the button's SourceLookup below; the two must stay equal for the lookup by
    // name to find this image.
    image->StyleName = QStringLiteral("btn.png");
    image->Visible = false;
    style->AddObject(image);
    // Scale 1 gives a 16-pixel picture with a border of 4, scale 2 a 32-pixel one with a border of
    // 8. The button's two links use these same sizes, so change them together.
    for (int scale : {1, 2}) {
        TCustomBitmapItem* item = image->MultiResBitmap.Add();
        item->SetScale(scale);
        TBitmap picture;
        framedPicture(picture, 16 * scale, 4 * scale);
        item->SetBitmap(picture);
    }
    auto* button = new TStyleObject(style.get());
    button->StyleName = QStringLiteral("buttonstyle");
    button->SourceLookup = QStringLiteral("btn.png");
    button->Source = image;
    // Only the height is set: the round trip also checks that the width is left out of the text
    // and reads back as 0.
    button->FixedHeight = 22;
    addLink(button->SourceLinks, 1, bounds(0, 0, 16, 16), bounds(4, 4, 4, 4));
    addLink(button->SourceLinks, 2, bounds(0, 0, 32, 32), bounds(8, 8, 8, 8));
    style->AddObject(button);
    auto* tinted = new TTintedStyleObject(style.get());
    tinted->StyleName = QStringLiteral("tintstyle");
    // Four different edges and a fractional scale, so a swapped or rounded value shows up in the
    // comparison.
    addLink(tinted->Stages.Normal, 1.5, bounds(1, 2, 13, 14), bounds(3, 3, 3, 3));
    addLink(tinted->Stages.Pressed, 1, bounds(2, 2, 10, 10), {});
    style->AddObject(tinted);
    return style;
}

// Null both when no object has that style name and when the one found is of another type, so check
// the result before using it where either can happen.
template <class T>
T* child(TZuvObject& style, const char* styleName)
{
    return dynamic_cast<T*>(FindStyleResource(&style, QString::fromLatin1(styleName)));
}

class StyleObjectsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterZuvClasses(); }
};

TEST_F(StyleObjectsTest, SourceLinksAndStagesGoThroughEveryStyleFormatAndFormFiles)
{
    std::unique_ptr<TStyleContainer> style = linkedStyle();
    const QByteArray text = TStyleStreaming::SaveToStream(*style, TStyleFormat::Text);
    for (const char* expected : {"Source = Image1", "SourceLookup = 'btn.png'", "SourceLinks = <", "CapInsets.Left = ",
                                 "Stages.Normal = <", "Stages.Pressed = <", "MultiResBitmap = <", "FixedHeight = 22"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.constData();
    EXPECT_FALSE(text.contains("FixedWidth"));

    // The expected links are looked up in the original style, which must therefore stay alive and
    // unchanged while this runs. A failed assertion in here leaves only the lambda, not the test.
    const auto check = [&](TZuvObject& read) {
        auto* button = child<TStyleObject>(read, "buttonstyle");
        auto* image = child<TImage>(read, "btn.png");
        auto* tinted = child<TTintedStyleObject>(read, "tintstyle");
        ASSERT_TRUE(button && image && tinted);
        // The image was looked up in the tree just read, so this proves that the reference was
        // resolved to the new copy and not to the original's image.
        EXPECT_EQ(button->Source.data(), image);
        EXPECT_EQ(button->SourceImage(), image);
        EXPECT_EQ(button->FixedHeight, 22);
        EXPECT_EQ(button->FixedWidth, 0);
        EXPECT_EQ(flat(button->SourceLinks), flat(child<TStyleObject>(*style, "buttonstyle")->SourceLinks));
        EXPECT_EQ(flat(tinted->Stages.Normal), flat(child<TTintedStyleObject>(*style, "tintstyle")->Stages.Normal));
        EXPECT_EQ(flat(tinted->Stages.Pressed), flat(child<TTintedStyleObject>(*style, "tintstyle")->Stages.Pressed));
        EXPECT_EQ(tinted->Stages.Owner(), tinted);
        ASSERT_EQ(image->MultiResBitmap.Count(), 2);
        EXPECT_EQ(image->MultiResBitmap.Items(1)->Scale(), 2);
        EXPECT_EQ(image->MultiResBitmap.Items(1)->Width(), 32);
    };
    for (TStyleFormat format : {TStyleFormat::Text, TStyleFormat::Indexed, TStyleFormat::Binary}) {
        SCOPED_TRACE(int(format));
        const QByteArray saved = TStyleStreaming::SaveToStream(*style, format);
        // The loader is handed only the bytes and not the format, so it has to recognise each of
        // the three by itself.
        std::unique_ptr<TZuvObject> read = TStyleStreaming::LoadFromStream(saved);
        check(*read);
        EXPECT_EQ(TStyleStreaming::SaveToStream(*read, format), saved);
        // Comparing with the text of the original catches a value that one format loses on
        // reading, even if saving in that format again gives equal bytes.
        EXPECT_EQ(TStyleStreaming::SaveToStream(*read, TStyleFormat::Text), text);
    }
    // As a form file: binary, its text and back, byte for byte.
    const QByteArray form = WriteRootComponent(*style);
    qsizetype pos = 0;
    EXPECT_EQ(ObjectTextToBinary(ObjectBinaryToText(form), pos), form);
    // Stays in force until the end of the test, so the read and the second write both run within
    // it.
    TZuvClassGroupScope group;
    TStyleContainer read;
    ReadRootComponent(form, 0, &read);
    check(read);
    EXPECT_EQ(WriteRootComponent(read), form);
}

TEST_F(StyleObjectsTest, WhatAStyleNeverSetIsNotWrittenSoOlderFilesKeepTheirBytes)
{
    TStyleContainer style;
    auto* plain = new TStyleObject(&style);
    plain->StyleName = QStringLiteral("plain");
    style.AddObject(plain);
    auto* tinted = new TTintedStyleObject(&style);
    tinted->StyleName = QStringLiteral("tint");
    style.AddObject(tinted);
    auto* image = new TImage(&style);
    style.AddObject(image);
    const QByteArray text = TStyleStreaming::SaveToStream(style, TStyleFormat::Text);
    // These are searched for as parts of words: "Source" also covers SourceLookup and SourceLinks,
    // and "Fixed" covers both sizes. The style names above must not contain any of them.
    for (const char* absent : {"Source", "Links", "Stages", "Normal", "MultiResBitmap", "Fixed"})
        EXPECT_FALSE(text.contains(absent)) << absent << "\n" << text.constData();

    // A fixed size on one side only writes that side.
    plain->FixedWidth = 30;
    const QByteArray fixed = TStyleStreaming::SaveToStream(style, TStyleFormat::Text);
    EXPECT_TRUE(fixed.contains("FixedWidth = 30"));
    EXPECT_FALSE(fixed.contains("FixedHeight"));
    std::unique_ptr<TZuvObject> read = TStyleStreaming::LoadFromStream(fixed);
    EXPECT_EQ(child<TStyleObject>(*read, "plain")->FixedWidth, 30);
    EXPECT_EQ(child<TStyleObject>(*read, "plain")->FixedHeight, 0);
}

TEST_F(StyleObjectsTest, DamagedLinksAreRefusedWithTheReadersError)
{
    // The head leaves two objects open and the tail closes both, so each body stands among the
    // properties of the inner object.
    const QByteArray head = "object TStyleContainer\n  object TStyleObject\n    StyleName = 'a'\n";
    const QByteArray tail = "  end\nend\n";
    const struct {
        const char* what;
        QByteArray body;
        // Only the start is compared, so a case may give just the outer part. Errors inside a link
        // are nested: the collection's name first, then the property's.
        const char* error; // the start of the message
    } cases[] = {
        {"a scale of zero", "    SourceLinks = <\n      item\n        Scale = 0\n      end>\n",
         "Error reading SourceLinks: Error reading Scale: Invalid scale value"},
        {"a negative scale", "    SourceLinks = <\n      item\n        Scale = -2\n      end>\n",
         "Error reading SourceLinks: Error reading Scale: Invalid scale value"},
        {"links that are no collection", "    SourceLinks = 3\n", "Error reading SourceLinks"},
        {"an unknown link property", "    SourceLinks = <\n      item\n        Colour = 3\n      end>\n",
         "Error reading SourceLinks: Property Colour does not exist"},
        {"a fixed width that is text", "    FixedWidth = 'wide'\n", "Error reading FixedWidth"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // Returning normally is the failure here. An exception of a type other than Exception
            // is not caught below and fails the test too.
            std::unique_ptr<TZuvObject> loaded = TStyleStreaming::LoadFromStream(head + c.body + tail);
            ADD_FAILURE() << "loaded";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(QLatin1String(c.error))) << qPrintable(e.Message());
        }
    }
    // A source that is no image leaves the object without one.
    std::unique_ptr<TZuvObject> read = TStyleStreaming::LoadFromStream(
        "object TStyleContainer\n  object Rect1: TRectangle\n  end\n  object TStyleObject\n    StyleName = 'a'\n"
        "    Source = Rect1\n  end\nend\n");
    // The load itself must succeed and keep the object; only its reference is dropped.
    ASSERT_TRUE(child<TStyleObject>(*read, "a"));
    EXPECT_EQ(child<TStyleObject>(*read, "a")->Source.data(), nullptr);
}

TEST_F(StyleObjectsTest, AnElementDrawsItsLinksPartWithTheCapInsetsUnstretched)
{
    std::unique_ptr<TStyleContainer> style = linkedStyle();
    auto* button = child<TStyleObject>(*style, "buttonstyle");
    // Found by its lookup name as well as by its reference.
    button->Source = nullptr;
    // With the reference cleared, the image can only come from SourceLookup, and the painting
    // below relies on that as well.
    EXPECT_EQ(button->SourceImage(), child<TImage>(*style, "btn.png"));
    button->SetSize(40, 20);
    TBitmap target(40, 20);
    target.Clear(TAlphaColors::Null);
    target.Canvas().BeginScene();
    button->PaintTo(target.Canvas(), {0, 0, 40, 20});
    target.Canvas().EndScene();
    // The 4-pixel border stays 4 pixels wide; stretched as a whole it
    // would be 10 pixels wide across and 5 down.
    const struct {
        int x, y;
        TAlphaColor color;
    } points[] = {{1, 1, TAlphaColors::Red},   {3, 10, TAlphaColors::Red},   {5, 10, TAlphaColors::Blue},
                  {20, 2, TAlphaColors::Red},  {20, 10, TAlphaColors::Blue}, {35, 10, TAlphaColors::Blue},
                  {38, 18, TAlphaColors::Red}, {20, 17, TAlphaColors::Red}};
    // Unstretched, red covers columns 0 to 3 and 36 to 39, and rows 0 to 3 and 16 to 19. The
    // points at x 5 and 35 decide the matter: a border 10 pixels wide would make both red.
    for (const auto& p : points) EXPECT_EQ(pixel(target, p.x, p.y), p.color) << p.x << "," << p.y;

    // Without a picture nothing is drawn.
    button->SourceLookup = QStringLiteral("missing.png");
    // Source is still null from above, so neither way leads to an image now. Clearing matters
    // because the first painting left blue at 20,10, the very point tested.
    target.Clear(TAlphaColors::Null);
    target.Canvas().BeginScene();
    button->PaintTo(target.Canvas(), {0, 0, 40, 20});
    target.Canvas().EndScene();
    EXPECT_EQ(pixel(target, 20, 10), TAlphaColors::Null);
}

} // namespace
