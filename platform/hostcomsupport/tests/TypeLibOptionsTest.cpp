// The host's type-library options page: the load and save broadcasts reach
// the derived page, other broadcasts do not; the form is the derived page's
// column of groups and goes with the page.
#include "hostcomsupport/TypeLibOptions.h"

#include <QGroupBox>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class TloRecordingPage : public TTypeLibOptions {
public:
    TloRecordingPage()
    {
        Group = new QGroupBox(QStringLiteral("Own group"), Form());
        FormLayout()->addWidget(Group);
    }
    QStringList Calls;
    QGroupBox* Group;

protected:
    void LoadOptions() override { Calls << QStringLiteral("load"); }
    void SaveOptions() override { Calls << QStringLiteral("save"); }
};

} // namespace

TEST(TypeLibOptionsTest, BroadcastsLoadAndSaveTheDerivedPage)
{
    TloRecordingPage page;
    TPropertySheet& sheet = page;
    EXPECT_EQ(sheet.PropertySheetBroadcast(cmPropertySheetLoad, 0), 0);
    EXPECT_EQ(sheet.PropertySheetBroadcast(cmPropertySheetValidate, 0), 0);
    EXPECT_EQ(sheet.PropertySheetBroadcast(cmPropertySheetClose, 1), 0);
    EXPECT_EQ(sheet.PropertySheetBroadcast(cmPropertySheetSave, 0), 0);
    EXPECT_EQ(page.Calls, (QStringList{QStringLiteral("load"), QStringLiteral("save")}));
}

TEST(TypeLibOptionsTest, TheFormHoldsTheDerivedGroupsAndGoesWithThePage)
{
    QPointer<QWidget> form;
    QPointer<QGroupBox> group;
    {
        TloRecordingPage page;
        form = page.Form();
        group = page.Group;
        ASSERT_EQ(page.FormLayout()->count(), 1);
        EXPECT_EQ(page.FormLayout()->itemAt(0)->widget(), page.Group);
        EXPECT_EQ(page.Group->parentWidget(), page.Form());
    }
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(group.isNull());
}
