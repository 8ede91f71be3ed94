// The fixed-size rows of a style's objects, a control's custom style made
// from its platform's style, and insertions the host reports.
#include "mdstyleeditor/ZuvStyleController.h"
#include "mdstyleeditor/ZuvStyleEditors.h"

#include "mdformdesigner/ZuvIcons.h"

#include "rtl/Thread.h"
#include "zuv/Behaviors.h"
#include "zuv/Catalog.h"
#include "zuv/Forms.h"
#include "zuv/Registration.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

using namespace Zuv;

// Two things are checked here: the fixed-size rows that the property filter adds for a style
// object, and what the style controller does with a pending request or a reported insertion. The
// filter test passes lists of TRow through filteredRows and compares the names that come back. The
// controller tests build a form, a style book and a root designer, hand the last two to a
// TStyleController and look at the resulting style tree. The zuv classes are registered first in
// each test, and the style provider set for the custom style is cleared again before the test
// ends.
class TRow : public TCustomSyntheticProperty {
public:
    explicit TRow(QString name) : TCustomSyntheticProperty({}, 1), name_(std::move(name)) {}
    QString GetName() override { return name_; }

private:
    QString name_;
};

// The filter works on the list in place, so the names are read back from that same list and also
// show where a row was put. The filter gets a null designer here.
QStringList filteredRows(const QList<TPersistent*>& selected, const QStringList& names)
{
    TPropertyList list;
    for (const QString& n : names) list.push_back(IPtr<IProperty>(new TRow(n)));
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    for (TPersistent* p : selected) selection->Add(p);
    IPtr<TCustomPropertyFilter> filter(new TCustomPropertyFilter(IPtr<IDesigner>()));
    filter->FilterProperties(selection, list);
    QStringList out;
    for (const auto& p : list) out << p->GetName();
    return out;
}

TEST(CustomPropertyFilter, ATopLevelStyleObjectGetsItsFixedSizeRowsBeforeHitTest)
{
    RegisterZuvClasses();
    TStyleContainer style;
    auto* element = new TLayout;
    element->SetParent(&style);
    // The inner layout has a style name too, so only its place one level below the top can keep
    // the fixed-size rows away.
    auto* inner = new TLayout;
    inner->StyleName = QStringLiteral("inner");
    inner->SetParent(element);
    const QStringList rows{"Align", "HitTest", "HitTestFrame", "Width"};
    EXPECT_EQ(filteredRows({element}, rows), rows) << "no style name";
    element->StyleName = QStringLiteral("panelstyle");
    // HitTest stood at index 1; the new rows take indexes 1 and 2 and push it to 3.
    EXPECT_EQ(filteredRows({element}, rows),
              (QStringList{"Align", "FixedHeight", "FixedWidth", "HitTest", "HitTestFrame", "Width"}));
    // With no HitTest to stand before, the two rows go to the end of the list.
    EXPECT_EQ(filteredRows({element}, {"Align"}), (QStringList{"Align", "FixedHeight", "FixedWidth"}))
        << "no HitTest row";
    EXPECT_EQ(filteredRows({element, inner}, rows), rows) << "two selected";
    EXPECT_EQ(filteredRows({inner}, rows), rows) << "not top-level";

    // The rows read and write the fixed size; text of no integer changes nothing.
    TFixedWidthProperty width({}, 1);
    // Read before SetControl: a row without a control gives 0.
    EXPECT_EQ(width.GetValue(), QStringLiteral("0"));
    width.SetControl(element);
    TFixedHeightProperty height({}, 1);
    height.SetControl(element);
    width.SetValue(QStringLiteral("24"));
    height.SetValue(QStringLiteral("12"));
    EXPECT_EQ(element->FixedWidth, 24);
    EXPECT_EQ(element->FixedHeight, 12);
    // "12a" starts with digits but is refused as a whole, so the 24 set before stays and does not
    // become 12.
    width.SetValue(QStringLiteral("12a"));
    EXPECT_EQ(width.GetValue(), QStringLiteral("24"));
    QString edit;
    EXPECT_TRUE(height.GetEditValue(edit));
    EXPECT_EQ(edit, QStringLiteral("12"));
    EXPECT_EQ(width.GetKind(), tkInteger);
}

TEST(StyleController, APendingRequestMakesTheControlsCustomStyleFromItsPlatformsStyle)
{
    RegisterZuvClasses();
    ZuvIcons::initialization();
    // The platform style in use for the form: Android's.
    TStyleStreaming::SetSupportedPlatformHook([](int) { return true; });
    std::unique_ptr<TZuvObject> android = TStyleManager::GetStyleResource(QStringLiteral("ANDROIDSTYLE"));
    // The hook is set on the class, not on an object, so it is taken back as soon as this one
    // style is loaded.
    TStyleStreaming::SetSupportedPlatformHook({});
    TStyleManager::SetActiveStyleProvider([&](QObject*) { return android.get(); });

    TForm form;
    form.SetName(QStringLiteral("Form1"));
    auto* button = new TButton(&form);
    button->SetName(QStringLiteral("Button1"));
    button->SetParent(&form);
    button->SetSize(120, 44);
    auto* book = new TStyleBook(&form);
    book->SetName(QStringLiteral("StyleBook1"));
    // These fields are the request: they name the button, its class and its default style. The
    // button's own StyleLookup is still unset, and the controller has to fill it.
    book->DesignInfo.ClassName = QStringLiteral("TButton");
    book->DesignInfo.CustomStyle = true;
    book->DesignInfo.DefaultStyleLookup = button->GetDefaultStyleLookupName();
    book->DesignInfo.ComponentName = QStringLiteral("Button1");
    book->DesignInfo.Control = button;
    IPtr<TRootDesigner> designer(new TRootDesigner(&form));
    {
        IPtr<TStyleController> c(new TStyleController(book, 0, IPtr<IDesigner>(designer.get())));
        // The constructor has already dealt with the request, so the book no longer holds it.
        EXPECT_FALSE(book->DesignInfo.IsPending());
        EXPECT_TRUE(c->CustomStyleDesigning());
        ASSERT_TRUE(c->DesignBook()->CurrentItem());
        EXPECT_EQ(c->DesignBook()->CurrentItem()->Platform, QStringLiteral("[ANDROID]"));
        EXPECT_FALSE(button->StyleLookup.isEmpty());
        // Searched under the name the controller wrote into the button, which ties the control to
        // the style made for it.
        TZuvObject* made = FindStyleResource(c->DesignStyle(), button->StyleLookup);
        ASSERT_TRUE(made) << qPrintable(button->StyleLookup);
        EXPECT_EQ(made->Parent(), c->DesignStyle());
        // 120 is the width given to the button above.
        EXPECT_EQ(dynamic_cast<Zuv::TControl*>(made)->Width(), 120);
        EXPECT_TRUE(c->IsModified());
        IPtr<IDesignerSelections> selection(new TDesignerSelections);
        designer->GetSelections(selection);
        ASSERT_EQ(selection->GetCount(), 1);
        EXPECT_EQ(selection->Get(0), made);
        // The request is written back to the copy, not to the book.
        EXPECT_TRUE(c->DesignBook()->DesignInfo.IsPending());
    }
    // The provider hands out a raw pointer to the android style, so it has to go before that style
    // is destroyed at the end of the test.
    TStyleManager::SetActiveStyleProvider({});
    ZuvIcons::finalization();
}

TEST(StyleController, AnInsertionTheHostReportsIsTakenInOnceTheHostIsDone)
{
    RegisterZuvClasses();
    TForm form;
    auto* book = new TStyleBook(&form);
    IPtr<TRootDesigner> designer(new TRootDesigner(&form));
    IPtr<TStyleController> c(new TStyleController(book, 0, IPtr<IDesigner>(designer.get())));
    // Owned by the form and without a parent, name or style name, so each change checked below
    // comes from the controller.
    auto* rect = new TRectangle(&form);
    // Not while the view is inactive.
    c->ItemInserted(IPtr<IDesigner>(designer.get()), rect);
    c->Activate();
    c->ItemInserted(IPtr<IDesigner>(designer.get()), rect);
    EXPECT_EQ(rect->Owner(), &form) << "nothing happens before the host has finished";
    QElapsedTimer waited;
    waited.start();
    // The insertion is finished by a later call on this thread: CheckSynchronize runs queued calls
    // and processEvents the Qt events. The limit of 20000 ms turns a call that never comes into a
    // failed check instead of a hang.
    while (rect->Parent() != c->DesignStyle() && waited.elapsed() < 20000) {
        CheckSynchronize(50);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(rect->Parent(), c->DesignStyle());
    // The rectangle has left the form's ownership and now hangs in the style tree by its parent
    // alone.
    EXPECT_EQ(rect->Owner(), nullptr);
    EXPECT_EQ(rect->StyleName, QStringLiteral("Rectangle1Style"));
    EXPECT_TRUE(c->IsModified());
    c->Deactivate();
}

} // namespace
