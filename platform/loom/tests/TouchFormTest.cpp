// A tile-style form as its form file holds it: the form's touch settings
// with their gesture manager, the controls' and actions' handlers, the
// gesture manager's gestures.  It reads without a lenient reader, is
// written back with its components in their places (the form under its
// own class), and reads again to the same text; every class is written
// back under its own name.
#include "loom/Controls.h"

#include "loom/DesignInfo.h"
#include "rtl/ObjectStream.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Takes one form text through reading and writing and checks both directions. readForm turns the
// text into binary and fills a new TForm from it; propertyText then looks up single values by
// their path, while the writing test searches the text that comes out. The last test uses no form
// text and creates each listed class by name. They all depend on the standard controls, which the
// fixture registers before the first test.
const char kTileForm[] = R"(object PageForm: TPageForm
  Left = 0
  Top = 0
  BorderStyle = bsNone
  ClientHeight = 930
  ClientWidth = 1340
  KeyPreview = True
  WindowState = wsMaximized
  Touch.GestureManager = GestureManager1
  OnGesture = FormGesture
  OnKeyDown = FormKeyDown
  OnResize = FormResize
  Caption = 'PageForm'
  Touch.InteractiveGestures = [igPan]
  Touch.InteractiveGestureOptions = [igoPanSingleFingerHorizontal, igoPanInertia]
  object AppBar: TPanel
    Width = 200
    Height = 75
    Visible = False
    object CloseImage: TImage
      Left = 140
      Top = 15
      OnClick = CloseImageClick
    end
  end
  object ActionList1: TActionList
    object Action1: TAction
      OnExecute = Action1Execute
    end
  end
  object GestureManager1: TGestureManager
    GestureData = <
      item
        Control = Owner
        Collection = <
          item
            Action = Action1
            GestureID = sgiUp
          end>
      end>
  end
end
)";

// The text names TPageForm, but the object made is a plain TForm that takes the other name only
// for writing. The caller owns the form.
std::unique_ptr<TComponent> readForm(const QByteArray& text)
{
    // Needs RegisterStandardControls to have run: GetClass answers null for a name that is not
    // registered, and the result is used unchecked.
    std::unique_ptr<TComponent> form(GetClass(QStringLiteral("TForm"))->Create(nullptr));
    const QByteArray binary = ObjectTextToBinary(text);
    ReadRootComponent(binary, 0, form.get());
    // Written back under the form's own class, as its designer does.
    SetStreamClassName(form.get(), QString::fromUtf8(ReadRootClassName(binary)));
    return form;
}

QString propertyText(TComponent& c, const char* path)
{
    // The getter runs on the holder that the search hands back, not on c: for
    // "Touch.GestureManager" the value belongs to the object behind Touch.
    TPersistent* holder = nullptr;
    const TPropInfo* p = FindPropertyPath(c, QString::fromLatin1(path), &holder);
    if (!p || !holder || !p->Get) return QStringLiteral("<none>");
    const QVariant v = p->Get(*holder);
    if (p->Kind == pkComponent) {
        // The cast gives null for an empty reference and also for an object that is no TComponent;
        // both read as "nil".
        auto* ref = dynamic_cast<TComponent*>(v.value<QObject*>());
        return ref ? ref->Name() : QStringLiteral("nil");
    }
    return v.toString();
}

class TouchFormTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the tests can run in any order or alone.
    static void SetUpTestSuite() { RegisterStandardControls(); }
};

TEST_F(TouchFormTest, ATileFormReadsWithItsGestureManagerAndHandlers)
{
    std::unique_ptr<TComponent> form;
    ASSERT_NO_THROW(form = readForm(kTileForm));
    EXPECT_EQ(propertyText(*form, "Touch.GestureManager"), QStringLiteral("GestureManager1"));
    EXPECT_EQ(propertyText(*form, "Touch.InteractiveGestures"), QStringLiteral("1"));
    // A set comes back as a number here, 3 for these two members and 1 for the single gesture
    // above; the member names are checked in the written text.
    EXPECT_EQ(propertyText(*form, "Touch.InteractiveGestureOptions"), QStringLiteral("3"));
    EXPECT_EQ(propertyText(*form, "OnGesture"), QStringLiteral("FormGesture"));
    // In the text the image lies inside AppBar and the action inside ActionList1, yet both are
    // found from the form itself.
    EXPECT_EQ(propertyText(*form->FindComponent(QStringLiteral("CloseImage")), "OnClick"),
              QStringLiteral("CloseImageClick"));
    EXPECT_EQ(propertyText(*form->FindComponent(QStringLiteral("Action1")), "OnExecute"),
              QStringLiteral("Action1Execute"));
}

// Looks for chosen lines instead of comparing with kTileForm, because the writer has its own
// style: OnGesture = FormGesture comes back with the handler name in quotes.
TEST_F(TouchFormTest, ATileFormIsWrittenBackWithNothingLost)
{
    const std::unique_ptr<TComponent> form = readForm(kTileForm);
    // Form text in lines of its own kind ("\r\n" here) compares by line.
    const QByteArray written = ObjectBinaryToText(WriteRootComponent(*form)).replace("\r\n", "\n");
    // The leading spaces count. If the image were written directly under the form, its line would
    // start with two spaces and the search for four would fail.
    for (const char* line :
         {"object PageForm: TPageForm\n", "  Touch.GestureManager = GestureManager1\n",
          "  Touch.InteractiveGestures = [igPan]\n",
          "  Touch.InteractiveGestureOptions = [igoPanSingleFingerHorizontal, igoPanInertia]\n",
          "  OnGesture = 'FormGesture'\n", "  object AppBar: TPanel\n", "    object CloseImage: TImage\n",
          "      OnClick = 'CloseImageClick'\n", "  object ActionList1: TActionList\n", "    object Action1: TAction\n",
          "      OnExecute = 'Action1Execute'\n", "  object GestureManager1: TGestureManager\n",
          "        Control = Owner\n", "            Action = Action1\n", "            GestureID = sgiUp\n"})
        EXPECT_TRUE(written.contains(line)) << line << "in:\n" << written.constData();
    // The action stays inside its list, the image on its panel.
    EXPECT_LT(written.indexOf("object ActionList1"), written.indexOf("object Action1:"));
    EXPECT_LT(written.indexOf("object AppBar"), written.indexOf("object CloseImage"));

    // Read again, it writes the same text.
    std::unique_ptr<TComponent> again;
    // This reads the writer's own style, quoted handler names included, which kTileForm does not
    // contain.
    ASSERT_NO_THROW(again = readForm(written)) << written.constData();
    EXPECT_EQ(propertyText(*again, "Touch.GestureManager"), QStringLiteral("GestureManager1"));
    // Both sides come from the writer, so any difference means that a value changed on the second
    // pass.
    EXPECT_EQ(ObjectBinaryToText(WriteRootComponent(*again)).replace("\r\n", "\n"), written);
}

TEST_F(TouchFormTest, EveryStandardClassIsWrittenBackUnderItsOwnName)
{
    for (const char* name :
         {"TForm",        "TFrame",        "TLabel",           "TStaticText",    "TImage",      "TPanel",
          "TStatusBar",   "TToolBar",      "TBevel",           "TShape",         "TScrollBox",  "TSplitter",
          "TPaintBox",    "TButton",       "TBitBtn",          "TSpeedButton",   "TToolButton", "TCheckBox",
          "TRadioButton", "TEdit",         "TMaskEdit",        "TLabeledEdit",   "TMemo",       "TRichEdit",
          "TListBox",     "TCheckListBox", "TGroupBox",        "TRadioGroup",    "TTimer",      "TActionList",
          "TAction",      "TOpenDialog",   "TPageSetupDialog", "TGestureManager"}) {
        SCOPED_TRACE(name);
        const TPersistentClass cls = GetClass(QString::fromLatin1(name));
        // A name without a class or a Create function ends the whole test here, since the next
        // line calls it; a wrong name further down only fails and lets the loop go on.
        ASSERT_TRUE(cls && cls->Create);
        const std::unique_ptr<TComponent> c(cls->Create(nullptr));
        ASSERT_TRUE(ClassOf(*c));
        EXPECT_EQ(ClassOf(*c)->ClassName, QByteArray(name));
    }
}

} // namespace
