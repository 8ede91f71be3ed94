// Synthetic inspector rows: a row that overrides nothing answers neutrally
// (empty, read-only, not nestable, no sub-rows, no values, no instance), a
// row that overrides its value gets the edit text from it, and the
// interface reference owns the row and the designer it was made with.
#include "mdcontroleditors/ZuvReg.h"

#include "loom/Component.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TPlainRow : public TCustomSyntheticProperty {
public:
    using TCustomSyntheticProperty::TCustomSyntheticProperty;
};

class TCountedRow : public TCustomSyntheticProperty {
public:
    TCountedRow(const IPtr<IDesigner>& designer, int propCount, int* freed)
        : TCustomSyntheticProperty(designer, propCount), freed_(freed)
    {}
    ~TCountedRow() override { ++*freed_; }
    QString GetName() override { return QStringLiteral("Gestures"); }
    QString GetValue() override { return QStringLiteral("(3 gestures)"); }

private:
    int* freed_;
};

class SyntheticProperty : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::make_unique<TComponent>();
        root->SetName(QStringLiteral("Form1"));
        designer = IPtr<IDesigner>(new TRootDesigner(root.get()));
    }
    std::unique_ptr<TComponent> root;
    IPtr<IDesigner> designer;
};

TEST_F(SyntheticProperty, ARowThatOverridesNothingIsEmptyReadOnlyAndHasNoInstance)
{
    IPtr<IProperty> row(new TPlainRow(designer, 1));

    EXPECT_EQ(row->GetAttributes(), (TPropertyAttributes{paReadOnly, paNotNestable}));
    EXPECT_EQ(row->GetAttributes().bits(), (1u << 6) | (1u << 11));
    EXPECT_TRUE(row->GetName().isEmpty());
    EXPECT_TRUE(row->GetValue().isEmpty());
    EXPECT_EQ(row->GetPropInfo(), nullptr);
    EXPECT_TRUE(row->GetPropType().isEmpty());
    EXPECT_EQ(row->GetEditLimit(), -1);
    EXPECT_TRUE(row->AllEqual());
    EXPECT_TRUE(row->AutoFill());
    EXPECT_TRUE(row->ValueAvailable());

    QString edit = QStringLiteral("stale");
    EXPECT_TRUE(row->GetEditValue(edit));
    EXPECT_TRUE(edit.isEmpty());

    int subRows = 0, values = 0;
    row->GetProperties([&](const IPtr<IProperty>&) { ++subRows; });
    row->GetValues([&](const QString&) { ++values; });
    EXPECT_EQ(subRows, 0);
    EXPECT_EQ(values, 0);

    // Setting, editing and reverting change nothing and leave the form as it was.
    row->SetValue(QStringLiteral("7"));
    row->Edit();
    row->Revert();
    row->Activate();
    EXPECT_TRUE(row->GetValue().isEmpty());
    EXPECT_FALSE(designer->IsModified());

    IPtr<IPropertyKind> kind = Supports<IPropertyKind>(row);
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->GetKind(), tkInteger);
    EXPECT_EQ(int(kind->GetKind()), 1);
}

TEST_F(SyntheticProperty, HasInstanceIsFalseForEveryObjectEvenTheOneWhoseListHoldsTheRow)
{
    auto* row = new TPlainRow(designer, 1);
    IPtr<IProperty> ref(row);
    TComponent child(root.get());
    row->SetPropEntry(0, root.get(), nullptr); // kept nowhere
    for (TPersistent* p :
         {static_cast<TPersistent*>(root.get()), static_cast<TPersistent*>(&child), static_cast<TPersistent*>(nullptr)})
        EXPECT_FALSE(ref->HasInstance(p));
}

TEST_F(SyntheticProperty, AnOverriddenValueIsAlsoTheEditText)
{
    int freed = 0;
    IPtr<IProperty> row(new TCountedRow(designer, 1, &freed));
    QString edit;
    EXPECT_TRUE(row->GetEditValue(edit));
    EXPECT_EQ(edit, QStringLiteral("(3 gestures)"));
    EXPECT_EQ(row->GetName(), QStringLiteral("Gestures"));
}

TEST_F(SyntheticProperty, TheReferenceOwnsTheRowWhichKeepsItsDesigner)
{
    int freed = 0;
    IDesigner* raw = designer.get();
    auto* row = new TCountedRow(designer, 1, &freed);
    IPtr<IProperty> ref(row);
    designer = nullptr; // the row alone keeps the designer now
    EXPECT_EQ(row->Designer().get(), raw);
    EXPECT_EQ(row->Designer()->GetRoot(), root.get());
    EXPECT_EQ(row->PropCount(), 1);
    {
        IPtr<IProperty> handedOver = ref; // the inspector's copy
        ref = nullptr;
        EXPECT_EQ(freed, 0);
    }
    EXPECT_EQ(freed, 1);
}

} // namespace
