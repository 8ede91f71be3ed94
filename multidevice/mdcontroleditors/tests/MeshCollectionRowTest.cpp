// The mesh-collection row: the editor opens on the first model; OK applies
// its command to every selected model and marks the row modified even
// when nothing changed.
#include "mdcontroleditors/ZuvCommonEditors.h"
#include "mdcontroleditors/ZuvDesignImport.h"

#include "loom/Dialogs.h"
#include "zuv/Model3D.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Clears the script on both sides of a test, so an answer one test leaves unused can't be taken by
// a dialog of the next.
struct MeshCollectionRow : ::testing::Test {
    void SetUp() override { kx::DialogScript::clear(); }
    void TearDown() override { kx::DialogScript::clear(); }
};

TEST_F(MeshCollectionRow, TheRowAppliesTheCommandToEverySelectedModelAndOkAloneStillModifies)
{
    const QString file = QDir(qEnvironmentVariable("ZUV_TEST_MODELS")).filePath(QStringLiteral("two.obj"));
    TComponent root;
    IPtr<TRootDesigner> designer(new TRootDesigner(&root));
    auto* a = new Zuv::TModel3D(&root);
    auto* b = new Zuv::TModel3D(&root);
    a->LoadFromFile(file);
    b->LoadFromFile(file);
    const int meshes = int(a->MeshCollection().size());
    ASSERT_GT(meshes, 0);
    // The 2 is the number of selected objects; entries 0 and 1 are filled below before the row is
    // edited.
    IPtr<TMeshCollectionProperty> row(new TMeshCollectionProperty(IPtr<IDesigner>(designer.get()), 2));
    row->SetPropEntry(0, a, nullptr);
    row->SetPropEntry(1, b, nullptr);

    kx::DialogAnswer ok;
    // An empty onForm leaves the form untouched, so btnOk alone must set the modified flag.
    ok.onForm = [](QWidget*) {};
    ok.press = {QStringLiteral("btnOk")};
    kx::DialogScript::push(ok);
    row->Edit();
    EXPECT_EQ(int(a->MeshCollection().size()), meshes);
    EXPECT_EQ(int(b->MeshCollection().size()), meshes);
    EXPECT_TRUE(designer->IsModified());

    // Without this reset the flag set by OK would hide whether the cancelled edit marks anything.
    designer->ResetModified();
    kx::DialogScript::push(mrCancel);
    row->Edit();
    EXPECT_FALSE(designer->IsModified());

    kx::DialogAnswer clear;
    // The buttons are pressed in order. Both models must end up empty, although the editor opens
    // on a alone.
    clear.press = {QStringLiteral("btnClear"), QStringLiteral("btnOk")};
    kx::DialogScript::push(clear);
    row->Edit();
    EXPECT_TRUE(a->MeshCollection().isEmpty());
    EXPECT_TRUE(b->MeshCollection().isEmpty());
}

} // namespace
