// The standard controls read from binary form streams: the widget tree, the
// published properties on the widgets, colours and fonts by identifier,
// menus, tab sheets, placeholders for unknown classes, setting a property
// from text, and component registration.
#include "loom/Controls.h"

#include "loom/Menus.h"

#include "rtl/ObjectStream.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

namespace {

// The tests lean on the names, order and numbers in this form, so a change here has to be carried
// into their expectations. MainMenu1 is named by the Menu property near the top but declared as
// the last child, so the reference can be tied up only after the children have been read. Strange
// has a class that no test registers, and Combo states its Text before the items that contain it.
const char kControlsForm[] = R"(object MainForm: TForm
  Left = 10
  Top = 20
  Caption = 'Main window'
  ClientWidth = 400
  ClientHeight = 300
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clRed
  Font.Height = -13
  Font.Name = 'Arial'
  Font.Style = [fsBold]
  Menu = MainMenu1
  TextHeight = 13
  object Panel1: TPanel
    Left = 8
    Top = 8
    Width = 200
    Height = 100
    Caption = 'Panel'
    object OkButton: TButton
      Left = 4
      Top = 5
      Width = 75
      Height = 25
      Caption = '&OK'
      Hint = 'Accept'
    end
  end
  object NameEdit: TEdit
    Left = 8
    Top = 120
    Width = 121
    Height = 21
    Text = 'Hello'
  end
  object Memo1: TMemo
    Lines.Strings = (
      'one'
      'two')
  end
  object List: TListBox
    Items.Strings = (
      'a'
      'b'
      'c')
  end
  object Combo: TComboBox
    Text = 'x'
    Items.Strings = (
      'x'
      'y')
  end
  object Check: TCheckBox
    Caption = 'Check me'
    Checked = True
  end
  object Group: TGroupBox
    Caption = 'Group'
    object Label1: TLabel
      Caption = 'A&&B &label'
    end
  end
  object Pages: TPageControl
    object Sheet1: TTabSheet
      Caption = 'First'
    end
    object Sheet2: TTabSheet
      Caption = 'Second'
    end
  end
  object Strange: TVendorGauge
    Left = 300
    Top = 10
    Width = 50
    Height = 40
    Caption = 'Gauge'
    Kind = gkPie
  end
  object MainMenu1: TMainMenu
    object FileMenu: TMenuItem
      Caption = '&File'
      object ExitItem: TMenuItem
        Caption = 'E&xit'
        ShortCut = 32856
      end
    end
  end
end
)";

class ControlsTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, because the reader needs the standard classes
    // registered before it meets names such as TPanel in the stream.
    static void SetUpTestSuite() { RegisterStandardControls(); }

    // A class name the reader asks about is answered with a placeholder class, and an error
    // reported to OnError is marked handled. A property that cannot be read therefore shows up
    // through a test's own expectations and not as an exception.
    static TComponentReadEvents lenient()
    {
        TComponentReadEvents events;
        events.OnFindComponentClass = [](const QString& name) { return PlaceholderClass(name); };
        events.OnError = [](const QString&, bool& handled) { handled = true; };
        return events;
    }

    // The text is first turned into the binary form, so each test goes through the same stream
    // reader. The caller owns the root; widgets and components fetched from it are valid only as
    // long as it lives.
    std::unique_ptr<TComponent> read(const char* text)
    {
        return std::unique_ptr<TComponent>(ReadRootComponent(ObjectTextToBinary(text), 0, nullptr, lenient()));
    }

    // The search goes through all descendants, so OkButton inside Panel1 is found from the form.
    // The result is null unless both the object name and the widget type W match, which makes each
    // lookup a check of the widget class too.
    template <class W>
    static W* child(QWidget* root, const char* name)
    {
        return root->findChild<W*>(QString::fromLatin1(name));
    }
};

// Reads the whole form once and compares the Qt widgets with the text they came from, going
// through Qt's own getters where it can, so that a property kept in the component but not passed
// on to its widget is noticed.
TEST_F(ControlsTest, AFormBecomesAWidgetTreeWithItsPublishedProperties)
{
    auto root = read(kControlsForm);
    auto* form = dynamic_cast<TCustomForm*>(root.get());
    ASSERT_NE(form, nullptr);
    QWidget* w = form->Widget();
    EXPECT_EQ(w->objectName(), QStringLiteral("MainForm"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Main window"));
    EXPECT_EQ(form->ClientWidth(), 400);
    EXPECT_EQ(form->ClientHeight(), 300);
    EXPECT_EQ(form->ClientWidget()->size(), QSize(400, 300));
    EXPECT_EQ(form->TextHeight, 13);

    // Nesting in the stream is nesting of widgets.
    auto* button = child<QPushButton>(w, "OkButton");
    // The pointer is used on the following lines, so the test has to stop here if the button is
    // missing.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget()->objectName(), QStringLiteral("Panel1"));
    // Bounds are relative to the parent: Panel1 stands at (8, 8) in the form, yet the button is
    // still at (4, 5), its own Left and Top.
    EXPECT_EQ(button->geometry(), QRect(4, 5, 75, 25));
    EXPECT_EQ(button->text(), QStringLiteral("&OK"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Accept"));
    // The widget leads back to its component. The form finds the button by name even though its
    // widget sits in Panel1, so lookup by name does not follow the widget nesting.
    EXPECT_EQ(ControlOfWidget(button), form->FindComponent(QStringLiteral("OkButton")));

    EXPECT_EQ(child<QLineEdit>(w, "NameEdit")->text(), QStringLiteral("Hello"));
    // The two strings are joined by one line break, with none after the last.
    EXPECT_EQ(child<QPlainTextEdit>(w, "Memo1")->toPlainText(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(child<QListWidget>(w, "List")->count(), 3);
    EXPECT_EQ(child<QListWidget>(w, "List")->item(2)->text(), QStringLiteral("c"));
    EXPECT_EQ(child<QComboBox>(w, "Combo")->count(), 2);
    // Text is read while the list is still empty, and the items follow. Both must survive: two
    // entries, with 'x' still the current one.
    EXPECT_EQ(child<QComboBox>(w, "Combo")->currentText(), QStringLiteral("x"));
    EXPECT_TRUE(child<QCheckBox>(w, "Check")->isChecked());
    EXPECT_EQ(child<QGroupBox>(w, "Group")->title(), QStringLiteral("Group"));
    // The label shows no accelerator marks: the doubled ampersand in 'A&&B &label' becomes one and
    // the single one disappears. The button's text above keeps its ampersand, since QPushButton
    // reads it as a mnemonic itself.
    EXPECT_EQ(child<QLabel>(w, "Label1")->text(), QStringLiteral("A&B label"));
    // A panel's widget is a QLabel, which is how its caption can be read here.
    EXPECT_EQ(child<QLabel>(w, "Panel1")->text(), QStringLiteral("Panel"));

    auto* tabs = child<QTabWidget>(w, "Pages");
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Second"));
    // The tab page is the sheet's own widget and not a wrapper around it, and the pages keep the
    // order of the stream.
    EXPECT_EQ(tabs->widget(0)->objectName(), QStringLiteral("Sheet1"));
}

// Checks the font on the component and again on the widget, then the colour identifiers in both
// directions.
TEST_F(ControlsTest, FontAndColoursComeFromTheirIdentifiers)
{
    auto root = read(kControlsForm);
    auto* form = dynamic_cast<TCustomForm*>(root.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Font().Font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(form->Font().Font.Style, TFontStyles(fsBold));
    EXPECT_EQ(form->Font().Font.Color, clRed);
    // The form states font properties of its own, and that alone has to switch the parent's font
    // off.
    EXPECT_FALSE(form->ParentFont());
    const QFont f = form->Widget()->font();
    EXPECT_EQ(f.family(), QStringLiteral("Arial"));
    EXPECT_TRUE(f.bold());
    // The negative Font.Height is taken as a size in pixels, so -13 gives 13.
    EXPECT_EQ(f.pixelSize(), 13);
    // Children without a font of their own show the form's.
    EXPECT_TRUE(child<QPushButton>(form->Widget(), "OkButton")->font().bold());

    qint64 v = 0;
    // The lookup ignores case, while the way back gives the identifier in its usual spelling. The
    // value left in v is compared with the form's colour below, so the failing lookup, which is
    // handed the same variable, has to come after that.
    ASSERT_TRUE(IdentToColor("clbtnface", v));
    QByteArray ident;
    ASSERT_TRUE(ColorToIdent(v, ident));
    EXPECT_EQ(ident, QByteArray("clBtnFace"));
    EXPECT_EQ(form->Color(), v);
    EXPECT_FALSE(IdentToColor("clNoSuchColour", v));
    EXPECT_EQ(ColorToScreen(clBlue), QColor(0, 0, 255));
}

// The component keeps its own name, Strange, and can be found by it, while the class name from the
// stream is kept apart in PlaceholderClass and shown in the label's text.
TEST_F(ControlsTest, AnUnknownClassBecomesAPlaceholderThatKeepsItsBounds)
{
    auto root = read(kControlsForm);
    auto* strange = dynamic_cast<TPlaceholderControl*>(root->FindComponent(QStringLiteral("Strange")));
    ASSERT_NE(strange, nullptr);
    EXPECT_EQ(strange->PlaceholderClass(), QStringLiteral("TVendorGauge"));
    EXPECT_EQ(strange->Widget()->geometry(), QRect(300, 10, 50, 40));
    EXPECT_TRUE(qobject_cast<QLabel*>(strange->Widget())->text().contains(QStringLiteral("TVendorGauge")));
    // The placeholder is not registered under the unknown name.
    EXPECT_EQ(GetClass(QStringLiteral("TVendorGauge")), nullptr);
}

TEST_F(ControlsTest, MenusAreReadIntoTheMenuTreeAndShownAsTheMenuBar)
{
    auto root = read(kControlsForm);
    auto* menu = dynamic_cast<TMainMenu*>(root->FindComponent(QStringLiteral("MainMenu1")));
    ASSERT_NE(menu, nullptr);
    // Items() is the root of the menu tree, so its children are the entries of the bar: File is at
    // index 0, and Exit is one level below it.
    ASSERT_EQ(menu->Items()->Count(), 1);
    TMenuItem* file = menu->Items()->Items(0);
    EXPECT_EQ(file->Caption(), QStringLiteral("&File"));
    ASSERT_EQ(file->Count(), 1);
    EXPECT_EQ(file->Items(0)->ShortCut(), 32856);
    // The bar is looked up under the form's widget, so this also proves that the form's Menu
    // property was resolved to MainMenu1.
    auto* bar = dynamic_cast<TCustomForm*>(root.get())->Widget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions().at(0)->text(), QStringLiteral("&File"));
}

TEST_F(ControlsTest, PropertiesAreSetFromTextAsAnInspectorDoes)
{
    auto root = read(kControlsForm);
    TComponent* edit = root->FindComponent(QStringLiteral("NameEdit"));
    TComponent* button = root->FindComponent(QStringLiteral("OkButton"));
    struct Case {
        TComponent* target;
        const char* path;
        const char* value;
        bool ok;
    };
    // The cases run in order on the same two controls. Each refused value follows an accepted one
    // for the same property, so the checks after the loop also show that a refusal changes
    // nothing: Left becomes 33, "abc" is refused, and x() is still 33.
    const Case cases[] = {
        {edit, "Text", "World", true},          {edit, "Left", "33", true},
        {edit, "Left", "abc", false},           {edit, "Color", "clYellow", true},
        {edit, "Color", "clNoSuch", false},     {edit, "Visible", "False", true},
        {edit, "Visible", "maybe", false},      {edit, "Align", "alTop", true},
        {edit, "Align", "alNowhere", false},    {button, "Font.Style", "[fsItalic,fsBold]", true},
        {button, "NoSuchProperty", "1", false}, {button, "Caption", "Cancel", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetPropertyText(*c.target, QString::fromLatin1(c.path), QString::fromLatin1(c.value)), c.ok)
            << c.path << "=" << c.value;
    auto* e = static_cast<TControl*>(edit);
    EXPECT_EQ(qobject_cast<QLineEdit*>(e->Widget())->text(), QStringLiteral("World"));
    EXPECT_EQ(e->Widget()->x(), 33);
    EXPECT_EQ(e->Color(), clYellow);
    EXPECT_FALSE(e->Visible());
    auto* b = static_cast<TControl*>(button);
    // The path went through the nested font object. The order inside the brackets does not matter,
    // as the style is a set.
    EXPECT_EQ(b->Font().Font.Style, TFontStyles(fsBold | fsItalic));
    EXPECT_EQ(qobject_cast<QPushButton*>(b->Widget())->text(), QStringLiteral("Cancel"));
}

TEST_F(ControlsTest, AColourIsWrittenByItsIdentifier)
{
    auto root = read(kControlsForm);
    TWriter w;
    WriteProperties(w, *root);
    // The form's colour goes out by its identifier.
    EXPECT_TRUE(w.Data().contains("clBtnFace"));
}

TEST_F(ControlsTest, FreeingTheFormFreesItsWidgetsAndAChildControlFreesItsWidget)
{
    auto root = read(kControlsForm);
    // A QPointer turns null when its object is destroyed, so it can be asked after the deletion
    // where a plain pointer could not.
    QPointer<QWidget> button = static_cast<TControl*>(root->FindComponent(QStringLiteral("OkButton")))->Widget();
    // The button is deleted while its owner lives on. The form must drop it from its components,
    // or the reset below would delete it a second time.
    delete root->FindComponent(QStringLiteral("OkButton"));
    EXPECT_TRUE(button.isNull());
    QPointer<QWidget> form = static_cast<TControl*>(root.get())->Widget();
    root.reset();
    EXPECT_TRUE(form.isNull());
}

TEST_F(ControlsTest, RegistrationGoesThroughTheHostHookWhenOneIsInstalled)
{
    class TGauge : public TWinControl {
    public:
        explicit TGauge(TComponent* owner) : TWinControl(owner, new QWidget) {}
    };
    // The registry hands back the address of this very object, so it has to outlive its
    // registration; being static, it also outlives the test body.
    static TPersistentClassInfo info;
    info.ClassName = "TTestGauge";
    info.Create = [](TComponent* o) -> TComponent* { return new TGauge(o); };
    QStringList pages;
    TRegisterComponentsHook old =
        SetRegisterComponentsHook([&pages](const QString& page, const std::vector<TComponentClassEntry>& classes) {
            pages << page;
            for (const auto& e : classes) RegisterClass(e.Class, *e.Type);
        });
    RegisterComponents(QStringLiteral("Samples"), {{&info, &typeid(TGauge)}});
    SetRegisterComponentsHook(std::move(old));
    EXPECT_EQ(pages, QStringList{QStringLiteral("Samples")});
    EXPECT_EQ(GetClass(QStringLiteral("ttestgauge")), &info);
    // Taken out again so that the second lookup can succeed only through the second registration.
    UnRegisterClass(&info);
    // Without a hook the class registry takes the classes.
    RegisterComponents(QStringLiteral("Samples"), {{&info, &typeid(TGauge)}});
    EXPECT_EQ(GetClass(QStringLiteral("TTestGauge")), &info);
    UnRegisterClass(&info);
}

} // namespace
