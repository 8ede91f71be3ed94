// The style designer's pieces in the running host, every package loaded
// through the real loader: the preview classes and sample-data parts the
// package registered, and a person working on the design-time Android
// style (which the designer package registered) in the host's Structure
// view and in the design form.
#include "JourneyHost.h"

#include "hostdesign/EditWindows.h"
#include "hostdesign/PropertyEditors.h"
#include "mdstyleeditor/ZuvStyleDesignerFrm.h"
#include "mdstyleeditor/ZuvStylePreviewFrm.h"
#include "mdstyleeditor/ZuvStyleStdPreviews.h"
#include "mdstyleeditor/ZuvStyleTree.h"
#include "zuv/Registration.h"
#include "zuv/Styles.h"

#include <gtest/gtest.h>

namespace journeys {
namespace {

TEST(Journey, StyleDesignerPiecesWorkOnThePlatformStyleOfTheLoadedDesigner)
{
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    EXPECT_EQ(StylePreviews(), StandardStylePreviews()) << "the package registered its previews once";
    QStringList parts;
    for (const TCustomDataRec& r : StyleDesignerSampleData()) parts << r.StyleName;
    EXPECT_EQ(parts, (QStringList{"text", "detailtext", "prompt", "caption"}));

    Zuv::TZuvClassGroupScope group;
    TStyleStreaming::SetSupportedPlatformHook([](int) { return true; });
    std::unique_ptr<TZuvObject> style = TStyleManager::GetStyleResource(QStringLiteral("ANDROIDSTYLE"));
    TStyleStreaming::SetSupportedPlatformHook(nullptr);
    ASSERT_TRUE(style);
    TZuvObject* button = style->FindStyleResource(QStringLiteral("buttonstyle"));
    ASSERT_TRUE(button);

    TComponent root;
    IPtr<TRootDesigner> designer(new TRootDesigner(&root));
    IPtr<TStyleStructure> structure(new TStyleStructure(style.get(), {}, IPtr<IDesigner>(designer.get())));
    const IPtr<IOTAStructureView> view = StructureView();
    ASSERT_TRUE(view);
    view->SetStructureContext(IPtr<IOTAStructureContext>(static_cast<IOTAStructureContext*>(structure.get())));
    TStyleDesignerForm form({}, IPtr<IDesigner>(designer.get()), style.get(), structure.get(), nullptr);
    designer->OnSelectionChanged = [&](const IPtr<IDesignerSelections>& selection) {
        form.Select(selection);
        structure->SelectionChanged(IPtr<IDesigner>(designer.get()), selection);
    };

    // The person picks the button style in the Structure view: the designer
    // selects it and the design form shows it with sample text.
    TStyleStructureNode* node = structure->TreeRoot()->Find(button, true);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->GetCaption(), "buttonstyle");
    kx::userSelectStructureNodes({IPtr<IOTAStructureNode>(static_cast<IOTAStructureNode*>(node))});
    EXPECT_EQ(form.SelectedRoot(), button);
    EXPECT_EQ(static_cast<Zuv::TText*>(button->FindStyleResource(QStringLiteral("text")))->Text, "Text");
    EXPECT_TRUE(static_cast<Zuv::TControl*>(button)->Visible);

    // Its tool bar moves the text part in front of the background.
    TZuvObject* text = button->FindStyleResource(QStringLiteral("text"));
    designer->SelectComponent(text);
    ASSERT_EQ(structure->Invoke(1), S_OK);
    EXPECT_EQ(text->Index(), 0);

    view->SetStructureContext({});
    designer->OnSelectionChanged = nullptr;
    EXPECT_EQ(host.errors(), QStringList());
}

} // namespace
} // namespace journeys
