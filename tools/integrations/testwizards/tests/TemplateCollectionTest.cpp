// The host's template filter over the one collection of value sets the
// test-case creator hands it: entries in order, nested collections, names
// looked up from the inside out, ifs inside, and unmatched blocks refused.
#include "hostdesign/ExpertFilter.h"

#include <gtest/gtest.h>

namespace {

// Templates go through a freshly created filter and the returned text, or the refusal, is
// compared. The sets built here serve two of the tests: Shape holds two methods, of which only the
// second has Overload and Flag, and Empty has no Methods. The expected texts rely on those gaps,
// since a missing value prints as nothing and a missing collection repeats nothing.
TExpertValueSets classes()
{
    TExpertValueSet shape;
    shape.SetValue("Name", "Shape");
    TExpertValueSet area, grow;
    area.SetValue("Name", "area");
    grow.SetValue("Name", "grow");
    grow.SetValue("Overload", "2");
    grow.SetValue("Flag", "TRUE");
    shape.SetCollection("Methods", {area, grow});
    TExpertValueSet empty;
    empty.SetValue("Name", "Empty");
    return {shape, empty};
}

TEST(UnitTestTemplateCollection, EntriesNestedCollectionsAndLookups)
{
    const auto filter = CoExpertFilter::Create();
    filter->SetVariable("Prefix", "Test");
    filter->SetVariable("Name", "outer");
    filter->SetCollection("TestClasses", classes());
    // Name resolves to area or grow in the inner loop, to Shape or Empty in the outer one, and to
    // the plain variable outside both. The loop over methods finds Methods, so case does not
    // matter. Indented directive lines leave no blank line behind.
    const QString out = filter->FilterText("begin [!Name]\n"
                                           "[!for=(TestClasses)]\n"
                                           "class [!Prefix][!Name]\n"
                                           "  [!for=(methods)]\n"
                                           "  m [!Name][!Overload]\n"
                                           "  [!if=(Flag)]\n"
                                           "  flagged [!Name]\n"
                                           "  [!endif]\n"
                                           "  [!endfor]\n"
                                           "[!endfor]\n"
                                           "end [!Name]\n");
    EXPECT_EQ(out.toStdString(),
              "begin outer\nclass TestShape\n  m area\n  m grow2\n  flagged grow\nclass TestEmpty\nend outer\n");
}

TEST(UnitTestTemplateCollection, AnUnsetCollectionRepeatsNothingAndResetForgetsIt)
{
    const auto filter = CoExpertFilter::Create();
    EXPECT_EQ(filter->FilterText("a\n[!for=(None)]\nx\n[!endfor]\nb\n"), "a\nb\n");
    filter->SetCollection("C", classes());
    filter->Reset();
    // Without the Reset the two sets of C would give x twice.
    EXPECT_EQ(filter->FilterText("[!for=(C)]\nx\n[!endfor]\n"), "");
}

TEST(UnitTestTemplateCollection, UnmatchedBlocksAreRefused)
{
    const auto filter = CoExpertFilter::Create();
    // The last two texts have matching numbers of openings and closings but cross them, so
    // counting alone would not refuse them.
    for (const char* text : {"[!for=(C)]\nx\n", "x\n[!endfor]\n", "[!for=(C)]\n[!if=(A)]\n[!endfor]\n[!endif]\n",
                             "[!if=(A)]\n[!for=(C)]\n[!endif]\n"})
        EXPECT_THROW(filter->FilterText(text), EExpertFilterError) << text;
    // A template without collections keeps its output.
    filter->SetVariable("A", "true");
    // The filter still works after the four refusals, and the unset B counts as false.
    EXPECT_EQ(filter->FilterText("[!if=(A)]\nyes [!A]\n[!endif]\n[!if=(B)]\nno\n[!endif]\n"), "yes true\n");
}

} // namespace
