// The style-lookup rows over real forms and style books: the names each
// kind of control is offered, the names always left out, and the entries'
// pictures.
#include "mdcontroleditors/ZuvStyleLookup.h"

#include "zuv/Behaviors.h"
#include "zuv/Catalog.h"
#include "zuv/Forms.h"
#include "zuv/Registration.h"
#include "zuv/Styles.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

using namespace Zuv;

// A form whose style book's style holds rectangles of the given names.
struct LookupForm {
    explicit LookupForm(const QStringList& elements)
    {
        RegisterZuvClasses();
        book = new TStyleBook(&form);
        TZuvObject* style = book->AddStyleItem()->Style();
        book->SetCurrentItemIndex(0);
        for (const QString& name : elements) {
            auto* element = new TRectangle;
            element->StyleName = name;
            element->SetSize(40, 20);
            element->Fill.Color = TAlphaColors::Red;
            element->SetParent(style);
        }
        form.StyleBook = book;
    }
    template <class T>
    T* add()
    {
        auto* c = new T(&form);
        c->SetParent(&form);
        return c;
    }
    TForm form;
    TStyleBook* book = nullptr;
};

template <class E>
IPtr<E> rowFor(TPersistent* object)
{
    IPtr<E> row(new E(IPtr<IDesigner>(), 1));
    row->SetPropEntry(0, object, ClassOf(*object)->FindProperty("StyleLookup"));
    return row;
}

QStringList valuesOf(TStyleLookupPropertyValues& row)
{
    QStringList values;
    row.GetValues([&](const QString& v) { values << v; });
    return values;
}

TEST(StyleLookup, EachKindOfControlIsOfferedTheNamesThatSuitIt)
{
    LookupForm f({"buttonstyle", "segmentedbuttonmiddle", "scrollbarbutton", "speedbuttonstyle", "backgroundstyle",
                  "toolbarstyle", "panelstyle", "statusbarstyle", "labelbuttonstyle", "png"});
    // Rules 3 and 2 leave segments and scroll bars out; the button's own
    // list leaves labels out.
    EXPECT_EQ(valuesOf(*rowFor<TStyleLookupPropertyButton>(f.add<TButton>())),
              (QStringList{"buttonstyle", "speedbuttonstyle"}));
    // A speed button also takes every button element (segments are left
    // out only for base names starting with "button").
    EXPECT_EQ(valuesOf(*rowFor<TStyleLookupProperty>(f.add<TSpeedButton>())),
              (QStringList{"buttonstyle", "labelbuttonstyle", "segmentedbuttonmiddle", "speedbuttonstyle"}));
    // A form: backgrounds, tool bars, panels and status bars only.
    EXPECT_EQ(valuesOf(*rowFor<TStyleLookupProperty>(&f.form)),
              (QStringList{"backgroundstyle", "panelstyle", "statusbarstyle", "toolbarstyle"}));
    // An image extension is never a style.
    IPtr<TStyleLookupProperty> row = rowFor<TStyleLookupProperty>(&f.form);
    EXPECT_TRUE(row->SkipStyle(QString(), QStringLiteral("png")));
    EXPECT_EQ(row->GetAttributes(), (TPropertyAttributes{paValueList, paMultiSelect, paRevertable}));
}

// The style behaviour answering a style of the given target.
struct SystemStyle : TInterfacedObject, IStyleBehavior {
    KX_INTERFACES(IStyleBehavior)
    explicit SystemStyle(const QString& target)
    {
        auto* d = new TStyleDescription;
        d->PlatformTarget = target;
        d->SetParent(&style);
    }
    void GetSystemStyle(QObject*, TZuvObject*& s) override { s = &style; }
    TStyleContainer style;
};

TEST(StyleLookup, AnAndroidStyleOffersButtonsNoBorderedElements)
{
    LookupForm f({"buttonstyle", "borderedbuttonstyle"});
    TButton* button = f.add<TButton>();
    IPtr<TStyleLookupPropertyButton> row = rowFor<TStyleLookupPropertyButton>(button);
    EXPECT_EQ(valuesOf(*row), (QStringList{"borderedbuttonstyle", "buttonstyle"}));
    for (const char* target : {"[IOS]", "[ANDROID]"}) {
        TBehaviorServices::Current().AddBehaviorService(IStyleBehavior::IID,
                                                        IPtr<IInterface>(new SystemStyle(QString::fromLatin1(target))));
        const QStringList expected = QString::fromLatin1(target) == QLatin1String("[ANDROID]")
                                         ? QStringList{"buttonstyle"}
                                         : QStringList{"borderedbuttonstyle", "buttonstyle"};
        EXPECT_EQ(valuesOf(*row), expected) << target;
        TBehaviorServices::Current().RemoveBehaviorService(IStyleBehavior::IID);
    }
}

TEST(StyleLookup, EntriesAre38PixelsHighWithAPictureWhenTheStyleHasTheElement)
{
    LookupForm f({"buttonstyle"});
    IPtr<TStyleLookupProperty> row = rowFor<TStyleLookupProperty>(f.add<TButton>());
    QImage image(200, 38, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    int height = 0;
    row->ListMeasureHeight(QStringLiteral("buttonstyle"), painter, height);
    EXPECT_EQ(height, 38);
    const auto draw = [&](const QString& entry) {
        image.fill(Qt::white);
        painter.setBrush(Qt::white);
        row->ListDrawValue(entry, painter, image.rect(), false);
    };
    // With the element: its red sample on the grey ground, then the text.
    draw(QStringLiteral("buttonstyle"));
    EXPECT_EQ(image.pixelColor(25, 19), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(1, 1), QColor::fromRgba(0xFFBABABA));
    bool textAfterPicture = false;
    for (int x = 54; x < 200 && !textAfterPicture; ++x)
        for (int y = 0; y < 38; ++y)
            if (image.pixelColor(x, y) != QColor(Qt::white)) textAfterPicture = true;
    EXPECT_TRUE(textAfterPicture);
    // Without: the text alone, from the left.
    draw(QStringLiteral("nosuchstyle"));
    bool textAtLeft = false;
    for (int x = 0; x < 50 && !textAtLeft; ++x)
        for (int y = 0; y < 38; ++y)
            if (image.pixelColor(x, y) != QColor(Qt::white)) textAtLeft = true;
    EXPECT_TRUE(textAtLeft);
    EXPECT_NE(image.pixelColor(1, 1), QColor::fromRgba(0xFFBABABA));
}

} // namespace
