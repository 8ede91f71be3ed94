// The mesh collection editor: the command its caller acts on after OK or
// Cancel, loading model files (and refusing bad ones), the zoom bar, the
// moves and turns of the view, and the window over the same handlers.
#include "mdcontroleditors/ZuvDesignImport.h"

#include "loom/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Zuv::TModel3D;
using Command = TMeshCollectionDesigner::TCommand;

// The environment variable ZUV_TEST_MODELS must name the directory that holds the sample models;
// the tests that load files depend on it.
QString model(const QString& name) { return QDir(qEnvironmentVariable("ZUV_TEST_MODELS")).filePath(name); }

// The dialog script is shared state. Clearing it on both sides keeps an answer left unused by one
// test from being taken by the next one's dialog.
struct MeshCollectionDesigner : ::testing::Test {
    void SetUp() override { kx::DialogScript::clear(); }
    void TearDown() override { kx::DialogScript::clear(); }
    // Loads the file through the Load... button, as a person picking it.
    void load(TMeshCollectionDesigner& d, const QString& file)
    {
        // The answer is queued before the click, because the handler opens the file dialog and
        // takes the answer before it returns.
        kx::DialogScript::pushText(file);
        d.btnLoadClick();
    }
    // A QPointer turns null when its object is destroyed, so a list taken while the preview is
    // alive can later tell whether the meshes were freed. Children that are not meshes are left
    // out.
    QList<QPointer<Zuv::TMesh>> previewMeshes(TMeshCollectionDesigner& d)
    {
        QList<QPointer<Zuv::TMesh>> out;
        for (int i = 0; i < d.Model3D1->ChildrenCount(); ++i)
            if (auto* m = dynamic_cast<Zuv::TMesh*>(d.Model3D1->Children(i))) out << m;
        return out;
    }
    // An empty list also gives true, so the tests check the number of meshes before they rely on
    // this.
    static bool allFreed(const QList<QPointer<Zuv::TMesh>>& meshes)
    {
        for (const auto& m : meshes)
            if (m) return false;
        return true;
    }
};

TEST_F(MeshCollectionDesigner, TheFilterListsTheImportsExtensionsAsTwoFilters)
{
    // Extensions come out in lower case with "*." in front, joined by semicolons, once in the
    // description and once in the mask: "OBJ" and "dae" give "*.obj;*.dae". A single extension
    // gets no semicolon.
    EXPECT_EQ(TMeshCollectionDesigner::ModelFileFilter({QStringLiteral("OBJ"), QStringLiteral("dae")}),
              QStringLiteral("3D File Formats (*.obj;*.dae)|*.obj;*.dae|All Files (*.*)|*.*"));
    EXPECT_EQ(TMeshCollectionDesigner::ModelFileFilter({QStringLiteral("stl")}),
              QStringLiteral("3D File Formats (*.stl)|*.stl|All Files (*.*)|*.*"));

    // The dialog offers the import's types; cancelling it changes nothing.
    TMeshCollectionDesigner d;
    kx::DialogScript::push(mrCancel);
    d.btnLoadClick();
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    // Asserted, because the record at index 0 is read next.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, kx::DialogKind::OpenFile);
    EXPECT_EQ(asked[0].filter,
              TMeshCollectionDesigner::ModelFileFilter(Zuv::TModelImportServices::GetSupportedFileTypes()));
    // Each filter is a description and a mask separated by a bar, so two filters make four parts.
    EXPECT_EQ(asked[0].filter.split(QLatin1Char('|')).size(), 4); // two filters
    EXPECT_TRUE(asked[0].filter.contains(QLatin1String("*.obj;")));
    EXPECT_EQ(d.Command(), TMeshCollectionDesigner::cNone);
    EXPECT_TRUE(d.FileName().isEmpty());
}

TEST_F(MeshCollectionDesigner, CancelAfterLoadingLeavesNothingToDoAndFreesThePreview)
{
    TMeshCollectionDesigner d;
    EXPECT_FALSE(d.btnClear->Enabled);
    EXPECT_FALSE(d.btnUp->Enabled);
    load(d, model(QStringLiteral("two.obj")));
    // Loading itself sets the command, before OK is pressed; this is why Cancel has to take it
    // back.
    EXPECT_EQ(d.Command(), TMeshCollectionDesigner::cOpen);
    EXPECT_EQ(d.FileName(), model(QStringLiteral("two.obj")));
    const QList<QPointer<Zuv::TMesh>> meshes = previewMeshes(d);
    EXPECT_EQ(meshes.size(), 2);
    for (Zuv::TButton* b : {d.btnOk, d.btnClear, d.btnUp, d.btnDown, d.btnLeft, d.btnRight}) EXPECT_TRUE(b->Enabled);
    EXPECT_TRUE(d.TrackBar1.Focused);

    d.btnCancelClick();
    EXPECT_EQ(d.Command(), TMeshCollectionDesigner::cNone);
    EXPECT_EQ(d.ModalResult(), mrCancel);
    // The meshes go during the click, while the designer is still alive, so this is not the work
    // of its destructor.
    EXPECT_TRUE(allFreed(meshes));
    EXPECT_EQ(d.Model3D1->ChildrenCount(), 0);
}

TEST_F(MeshCollectionDesigner, ClearThenOkAsksTheCallerToClearAndFreesTheCopies)
{
    TModel3D source;
    source.LoadFromFile(model(QStringLiteral("two.dae")));
    TMeshCollectionDesigner d;
    d.CloneMeshCollection(&source);
    const QList<QPointer<Zuv::TMesh>> copies = previewMeshes(d);
    ASSERT_EQ(copies.size(), 2);
    for (const auto& c : copies) {
        EXPECT_FALSE(c->HitTest);
        EXPECT_TRUE(c->Locked);
        // The copies are separate objects, so freeing the preview cannot take meshes away from the
        // model it was made from.
        EXPECT_FALSE(source.MeshCollection().contains(c.data()));
    }
    d.SetScale(100);
    // Minus the tenth logarithm of 100 is -2. A scale other than 1 is set here so that the reset
    // by Clear can be seen.
    EXPECT_DOUBLE_EQ(d.TrackBar1.Value, -2);

    d.btnClearClick();
    EXPECT_EQ(d.Command(), TMeshCollectionDesigner::cClear);
    EXPECT_TRUE(allFreed(copies));
    EXPECT_FLOAT_EQ(d.Scale(), 1);
    EXPECT_DOUBLE_EQ(d.TrackBar1.Value, 0);
    d.btnOkClick();
    EXPECT_EQ(d.ModalResult(), mrOk);
    // OK leaves the command as Clear set it, where Cancel would put it back to cNone.
    EXPECT_EQ(d.Command(), TMeshCollectionDesigner::cClear);
    // The source model keeps its own meshes.
    EXPECT_EQ(source.MeshCollection().size(), 2);
}

TEST_F(MeshCollectionDesigner, OkAfterLoadingFreesThePreviewAndKeepsTheFileToOpen)
{
    TMeshCollectionDesigner d;
    load(d, model(QStringLiteral("two.stl")));
    const QList<QPointer<Zuv::TMesh>> meshes = previewMeshes(d);
    // The STL file arrives as a single mesh, while the OBJ and DAE samples give two.
    EXPECT_EQ(meshes.size(), 1);
    d.btnOkClick();
    // The caller receives a command and a file name, not the meshes: the preview is gone by now,
    // so the model has to be loaded from the file again.
    EXPECT_EQ(d.Command(), TMeshCollectionDesigner::cOpen);
    EXPECT_EQ(d.FileName(), model(QStringLiteral("two.stl")));
    EXPECT_TRUE(allFreed(meshes));
}

TEST_F(MeshCollectionDesigner, TheZoomBarIsMinusTheTenthLogarithmOfTheScale)
{
    // For 1000 the bar stands at -3. For a million it would be -6, but the bar ends at -4, and the
    // scale follows it back to 10000. Zero and negative numbers have no logarithm, so the bar
    // stays at 0 and the scale at 1.
    struct Case {
        float scale;
        double bar;
        float scaleAfter;
    } cases[] = {
        {1000, -3, 1000}, {0.01f, 2, 0.01f}, {10000, -4, 10000}, {1e6f, -4, 10000}, // beyond the bar: its end
        {0, 0, 1},                                                                  // no scale: the bar stays
        {-5, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        // A new designer for each case, so that "stays" means the initial bar position of 0 and
        // not what the case before left.
        TMeshCollectionDesigner d;
        d.SetScale(c.scale);
        EXPECT_NEAR(d.TrackBar1.Value, c.bar, 1e-6);
        // Compares the ratio with 1 because the scales run from 0.01 to 10000; one absolute
        // tolerance would be too coarse at one end or too strict at the other.
        EXPECT_NEAR(d.Scale() / c.scaleAfter, 1, 1e-5);
        EXPECT_NEAR(d.Model3D1->Scale.x() / c.scaleAfter, 1, 1e-5);
        EXPECT_EQ(d.Model3D1->Scale.x(), d.Model3D1->Scale.z());
    }
    // Moving the bar sets the scale: 10 to the power of minus its value.
    TMeshCollectionDesigner d;
    d.SetZoomValue(1.5);
    EXPECT_NEAR(d.Scale(), std::pow(10.0, -1.5), 1e-6);
}

// Where the model's centre shows in the viewport.
QPointF modelOnScreen(TMeshCollectionDesigner& d)
{
    // Takes the model's own origin to scene coordinates and then through the camera to the
    // viewport, so both the model's position and the turn of the view enter the result.
    return d.Viewport1->WorldToScreen(Zuv::TProjection::Camera, d.Model3D1->LocalToAbsolute3D({0, 0, 0}));
}

TEST_F(MeshCollectionDesigner, TheArrowsMoveTheModelAsSeenEvenWithTheViewTurnedOver)
{
    // Pitch alone decides the sign of "up" and yaw alone that of "right": with pitch 150 and yaw 0
    // just "up" is reversed. The turn comes at 100 degrees inclusive, in either direction: 99 and
    // -99 keep the sign, 100 and -100 change it.
    struct Case {
        double pitch, yaw;
        float upY;    // the model's Y after "up"
        float rightX; // its X after "right"
    } cases[] = {
        {0, 0, -0.02f, 0.02f},                              // Y points down the screen: "up" decreases it
        {99, -99, -0.02f, 0.02f},   {150, 0, 0.02f, 0.02f}, // pitched beyond 100 degrees: "up" moves the other way
        {-100, 100, 0.02f, -0.02f}, {0, 150, -0.02f, -0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        SCOPED_TRACE(c.yaw);
        TMeshCollectionDesigner d;
        // Without a width the projected points compared below would mean nothing.
        ASSERT_GT(d.Viewport1->Width(), 0);
        d.camerax->RotationAngle = {float(c.pitch), 0, 0};
        d.cameray->RotationAngle = {0, float(c.yaw), 0};
        const QPointF before = modelOnScreen(d);
        d.btnUpClick();
        EXPECT_FLOAT_EQ(d.Model3D1->Position.y(), c.upY);
        const QPointF afterUp = modelOnScreen(d);
        d.btnRightClick();
        EXPECT_FLOAT_EQ(d.Model3D1->Position.x(), c.rightX);
        const QPointF afterRight = modelOnScreen(d);
        // What a person sees: up is up and right is right on the screen,
        // except between 90 and 100 degrees, where the rule has not turned
        // over yet while the view has.
        auto seenRight = [](double angle) { return std::abs(angle) < 90 || std::abs(angle) >= 100; };
        // Screen y grows downwards, so "up" means a smaller y. The cases at 99 and -99 degrees
        // skip this check and are covered by the position checks alone.
        if (seenRight(c.pitch)) {
            EXPECT_LT(afterUp.y(), before.y());
        }
        if (seenRight(c.yaw)) {
            EXPECT_GT(afterRight.x(), afterUp.x());
        }
        // The angles have not changed, so down and left use the same signs as up and right did and
        // bring the model back. The tolerance allows for float rounding.
        d.btnDownClick();
        d.btnLeftClick();
        EXPECT_NEAR(d.Model3D1->Position.y(), 0, 1e-6);
        EXPECT_NEAR(d.Model3D1->Position.x(), 0, 1e-6);
    }
}

TEST_F(MeshCollectionDesigner, DraggingTurnsTheViewAndTheWheelMovesTheCamera)
{
    TMeshCollectionDesigner d;
    d.Viewport1MouseDown(Zuv::TMouseButton::Left, Zuv::ssLeft, 10, 10);
    d.Viewport1MouseMove(Zuv::ssLeft, 20, 30);
    // The turn is 0.3 degrees a pixel: from (10, 10) to (20, 30) is 20 pixels down, giving 6
    // degrees about x, and 10 across, giving 3 about y. The next move goes 10 pixels up and takes
    // 3 of the 6 away.
    EXPECT_FLOAT_EQ(d.camerax->RotationAngle.x(), 6);
    EXPECT_FLOAT_EQ(d.cameray->RotationAngle.y(), 3);
    d.Viewport1MouseMove(Zuv::ssLeft, 20, 20); // from the last move, not the press
    EXPECT_FLOAT_EQ(d.camerax->RotationAngle.x(), 3);
    d.Viewport1MouseMove(0, 90, 90); // no button: no turn
    EXPECT_FLOAT_EQ(d.camerax->RotationAngle.x(), 3);
    EXPECT_FLOAT_EQ(d.cameray->RotationAngle.y(), 3);

    const float z = d.camera->Position.z();
    bool handled = false;
    d.Viewport1MouseWheel(0, 240, handled);
    EXPECT_TRUE(handled);
    // A delta of 240 is two notches of an ordinary wheel, so a notch moves the camera by 0.3. The
    // camera starts at a negative z, so adding to z brings it closer to the origin.
    EXPECT_FLOAT_EQ(d.camera->Position.z(), z + 0.6f);
    EXPECT_LT(std::abs(d.camera->Position.z()), std::abs(z))
        << "turned away from the person, the wheel brings the camera closer";
}

TEST_F(MeshCollectionDesigner, ABadFileNamesItselfAndChangesNothing)
{
    QTemporaryDir dir;
    // The extension is one the import supports, so it is the content that gets refused.
    const QString bad = dir.filePath(QStringLiteral("not-a-model.obj"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xde\xad\xbe\xef not a model at all");
    f.close();

    TMeshCollectionDesigner d;
    // The first round starts with an empty designer. It ends by loading a good model, so the
    // second one checks that a failed load leaves that model, its command and its file name alone.
    for (int round = 0; round < 2; ++round) {
        const Command command = d.Command();
        const QString fileName = d.FileName();
        const QList<QPointer<Zuv::TMesh>> meshes = previewMeshes(d);
        kx::DialogScript::pushText(bad);
        try {
            d.btnLoadClick();
            // Reached only if no exception came; without it, a silently accepted file would pass
            // the test.
            ADD_FAILURE() << "a bad file loaded";
        } catch (const Zuv::EModelImport& e) {
            EXPECT_TRUE(e.Message().contains(bad)) << e.Message().toStdString();
        }
        EXPECT_EQ(d.Command(), command);
        EXPECT_EQ(d.FileName(), fileName);
        // Compares the pointers and not just their number, so a preview that was freed and loaded
        // again would be noticed.
        EXPECT_EQ(previewMeshes(d), meshes);
        // Then with a model loaded.
        load(d, model(QStringLiteral("two.ply")));
    }
}

TEST_F(MeshCollectionDesigner, TheButtonColumnFitsTheWidestCommand)
{
    TMeshCollectionDesigner d;
    // The expected width is measured with the application's font, since a fixed number would hold
    // on one platform and fail on another.
    const QFontMetricsF metrics(QGuiApplication::font());
    // 115 is the least width; a text makes the column wider once its advance plus 24 exceeds that.
    double expected = 115;
    for (const char* text : {"Load...", "Clear", "OK", "Cancel"})
        expected = std::max(expected, metrics.horizontalAdvance(QString::fromLatin1(text)) + 24);
    EXPECT_DOUBLE_EQ(d.Layout1->Width(), expected);
    EXPECT_DOUBLE_EQ(d.MoveLayout->Width(), expected);
    d.btnCancel->Text = QStringLiteral("Cancel without changing anything at all, please");
    // FormCreate works out the widths from the texts the buttons have at that moment, so it is run
    // again after the change. The command has to stay cNone through this second run.
    d.FormCreate();
    EXPECT_DOUBLE_EQ(d.Layout1->Width(), metrics.horizontalAdvance(d.btnCancel->Text) + 24);
    EXPECT_EQ(d.Command(), TMeshCollectionDesigner::cNone);
    EXPECT_EQ(d.Caption, QStringLiteral("Mesh Collection Editor"));
    EXPECT_EQ(d.ClientWidth(), 651);
    EXPECT_EQ(d.ClientHeight(), 523);
}

TEST_F(MeshCollectionDesigner, TheWindowsButtonsRunTheSameHandlers)
{
    const QString file = model(QStringLiteral("two.obj"));
    {
        // Load..., then Cancel: nothing to do.
        TMeshCollectionDesigner d;
        kx::DialogAnswer answer;
        answer.press = {QStringLiteral("btnLoad"), QStringLiteral("btnCancel")};
        // The answers are queued in the order the dialogs open: first the one for the designer's
        // window, with the buttons to press, then the file for the dialog that btnLoad opens.
        kx::DialogScript::push(answer);
        kx::DialogScript::pushText(file);
        EXPECT_EQ(d.ShowModal(), mrCancel);
        EXPECT_EQ(d.Command(), TMeshCollectionDesigner::cNone);
        // Cancel does not clear the file name, so a caller has to go by the command and not by
        // whether a name is present.
        EXPECT_EQ(d.FileName(), file);
        EXPECT_EQ(d.Model3D1->ChildrenCount(), 0);
    }
    {
        // Clear, then OK, with a preview as the property editor gives it.
        TModel3D source;
        source.LoadFromFile(file);
        TMeshCollectionDesigner d;
        d.CloneMeshCollection(&source);
        // Cloning does not enable the button, and a disabled button does not react to a click, so
        // the press queued below would do nothing.
        d.btnClear->Enabled = true;
        kx::DialogAnswer answer;
        answer.press = {QStringLiteral("btnClear"), QStringLiteral("btnOk")};
        kx::DialogScript::push(answer);
        EXPECT_EQ(d.ShowModal(), mrOk);
        EXPECT_EQ(d.Command(), TMeshCollectionDesigner::cClear);
    }
}

} // namespace

namespace {

TEST_F(MeshCollectionDesigner, TheWindowShowsThePreviewAndTheFormsState)
{
    TModel3D source;
    source.LoadFromFile(model(QStringLiteral("two.obj")));
    TMeshCollectionDesigner d;
    d.CloneMeshCollection(&source);
    d.SetScale(0.5f);
    QImage shot;
    // Starts as true, the opposite of what is expected, so the test also fails if the button is
    // not found in the window. The null image and the slider at 0 work the same way.
    bool clearEnabled = true;
    int slider = 0;
    kx::DialogAnswer answer;
    answer.result = mrCancel;
    // Runs while the window is open. It copies what it sees into the locals, because the window's
    // widgets are not to be relied on once ShowModal has returned.
    answer.onForm = [&](QWidget* window) {
        window->resize(651, 523);
        if (auto* view = window->findChild<QWidget*>(QStringLiteral("Viewport1"))) shot = view->grab().toImage();
        if (auto* clear = window->findChild<QPushButton*>(QStringLiteral("btnClear")))
            clearEnabled = clear->isEnabled();
        if (auto* bar = window->findChild<QSlider*>(QStringLiteral("TrackBar1"))) slider = bar->value();
    };
    kx::DialogScript::push(answer);
    EXPECT_EQ(d.ShowModal(), mrCancel);
    ASSERT_FALSE(shot.isNull());
    // The red box of the model in the middle of the view.
    const QRgb middle = shot.pixel(shot.width() / 2, shot.height() / 2);
    // Wide limits: strong in red and weak in green is enough, as shading alters the exact colour.
    EXPECT_GT(qRed(middle), 150);
    EXPECT_LT(qGreen(middle), 90);
    // The corners show the empty scene.
    EXPECT_EQ(shot.pixel(2, 2), shot.pixel(shot.width() - 3, 2));
    EXPECT_FALSE(clearEnabled); // the caller enables it, not the copy
    // The slider holds whole numbers, so it counts in hundredths of the zoom value: minus the
    // logarithm of 0.5 is about 0.301, which becomes 30.
    EXPECT_EQ(slider, int(std::lround(-std::log10(0.5) * 100)));
    // Closing the window is Cancel: the preview is freed.
    EXPECT_EQ(d.Model3D1->ChildrenCount(), 0);
}

} // namespace
