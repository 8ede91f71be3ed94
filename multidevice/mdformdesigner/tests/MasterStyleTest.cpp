// The master style of multi-device forms: derived from an older file's
// device name once per container, clamped when read, written back with a
// modification; and the option that chooses the embedded designer.
#include "mdformdesigner/ZuvFormContainer.h"

#include "hostdesign/PropertyEditors.h"
#include "hostdesign/ToolsAPI.h"
#include "zuv/Shapes.h"

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

using namespace ZuvFormContainer;

namespace {

TEST(MasterStyleTest, DeviceNamesAndClamping)
{
    struct Row {
        const char* device;
        int style;
    };
    for (const Row& r :
         {Row{"Google Pixel 7", 3}, Row{"Samsung Galaxy S4", 3}, Row{"Android 5\" Phone", 3}, Row{"iPad Air", 2},
          Row{"iPhone 6", 2}, Row{"Surface Pro", 0}, Row{"google pixel", 0}, Row{"IPAD", 0}, Row{"", 0}})
        EXPECT_EQ(DeviceNameToMasterStyle(QString::fromUtf8(r.device)), r.style) << r.device;
    for (const auto& [stored, read] : {std::pair{9, 5}, {-1, 0}, {3, 3}, {5, 5}, {0, 0}})
        EXPECT_EQ(ClampMasterStyle(stored), read) << stored;
}

TEST(MasterStyleTest, DerivedOncePerContainer)
{
    Zuv::TForm form;
    TRootDesigner* plain = new TRootDesigner(&form);
    IPtr<IDesigner> designer(plain);
    form.DesignerDeviceName = QStringLiteral("iPad Air");
    form.DesignerMasterStyle = 0;
    QList<int> previews;
    {
        TMasterStyle container(&form, designer, false);
        container.SelectPreviewStyle = [&](int style) { previews << style; };
        container.SelectMasterStyle();
        EXPECT_EQ(form.DesignerMasterStyle, 2);
        EXPECT_TRUE(plain->IsModified());
        EXPECT_TRUE(container.DeviceNameRead());
        // Later activations read the stored style.
        form.DesignerMasterStyle = 9;
        container.SelectMasterStyle();
        EXPECT_EQ(container.GetMasterStyle(), 5);
    }
    // A new container derives it from the device name again.
    plain->ResetModified();
    TMasterStyle again(&form, designer, false);
    again.SelectPreviewStyle = [&](int style) { previews << style; };
    again.SelectMasterStyle();
    EXPECT_EQ(previews, (QList<int>{2, 5, 2}));
    EXPECT_TRUE(plain->IsModified());
    // Without a device name the stored style holds, and an unchanged value
    // is no modification.
    form.DesignerDeviceName.clear();
    form.DesignerMasterStyle = -1;
    plain->ResetModified();
    TMasterStyle plainForm(&form, designer, false);
    plainForm.SelectMasterStyle();
    EXPECT_EQ(plainForm.GetMasterStyle(), 0);
    plainForm.WriteMasterStyleToZuv(-1);
    EXPECT_FALSE(plain->IsModified());
}

TEST(MasterStyleTest, SetMasterStyleLooksStylesUpAgainExceptInViews)
{
    Zuv::TForm form;
    IPtr<IDesigner> designer(new TRootDesigner(&form));
    auto* owned = new Zuv::TTextControl(&form);
    owned->SetParent(&form);
    auto* nested = new Zuv::TTextControl(&form);
    nested->SetParent(owned);
    Zuv::TTextControl foreign; // in the tree, owned by no one
    foreign.SetParent(owned);
    Zuv::TForm otherScene;
    const int painted = form.InvalidateCount(), otherPainted = otherScene.InvalidateCount();
    TMasterStyle view(&form, designer, true);
    view.SetMasterStyle(3);
    EXPECT_EQ(form.DesignerMasterStyle, 0);
    view.SelectMasterStyle();
    EXPECT_EQ(owned->StyleLookupRequests(), 0);
    EXPECT_EQ(otherScene.InvalidateCount(), otherPainted);
    TMasterStyle container(&form, designer, false);
    container.SetMasterStyle(3);
    EXPECT_EQ(form.DesignerMasterStyle, 3);
    // The style manager updates every scene, not only the designed form's.
    EXPECT_GT(form.InvalidateCount(), painted);
    EXPECT_EQ(otherScene.InvalidateCount(), otherPainted + 1);
    EXPECT_EQ(owned->StyleLookupRequests(), 1);
    EXPECT_EQ(nested->StyleLookupRequests(), 1);
    EXPECT_EQ(foreign.StyleLookupRequests(), 0);
    foreign.SetParent(nullptr);
}

TEST(MasterStyleTest, EmbeddedDesignerOption)
{
    EXPECT_TRUE(InternalEmbeddedDesigner()); // not set
    kx::setEnvironmentOption(QStringLiteral("InternalEmbeddedDesigner"), false);
    EXPECT_FALSE(InternalEmbeddedDesigner());
    kx::setEnvironmentOption(QStringLiteral("InternalEmbeddedDesigner"), true);
    EXPECT_TRUE(InternalEmbeddedDesigner());
}

TEST(ZombieCommandTest, BoundedAnswers)
{
    Zuv::TForm form;
    auto* text = new Zuv::TTextControl(&form);
    text->SetName(QStringLiteral("Label1"));
    text->SetBounds(8, 16, 100, 20);
    new Zuv::TRectangle(&form); // no styled control
    struct Row {
        int command, index, size;
        int result;
        const char* buffer; // what the buffer holds afterwards ("-" untouched)
    };
    const Row rows[] = {
        {10, 0, 0, 2, "-"},       {12, 0, 64, 1, "8,16,108,36"},
        {11, 0, 64, 1, "Label1"}, {11, 0, 4, 1, "Lab"}, // the buffer's size less its terminator
        {11, 0, 1, 1, ""},        {11, 0, 0, 0, "-"},
        {12, 0, -5, 0, "-"},      {12, 1, 64, 0, "-"},
        {12, 2, 64, 0, "-"},      {12, -1, 64, 0, "-"},
        {13, 0, 64, 0, "-"},
    };
    for (const Row& r : rows) {
        QString buffer = QStringLiteral("-");
        EXPECT_EQ(ZombieCommand(&form, r.command, r.index, r.size, buffer), r.result) << r.command << " " << r.index;
        EXPECT_EQ(buffer, QString::fromLatin1(r.buffer)) << r.command << " " << r.index << " " << r.size;
    }
    QString buffer;
    EXPECT_EQ(ZombieCommand(nullptr, 10, 0, 0, buffer), 0);
}

} // namespace
