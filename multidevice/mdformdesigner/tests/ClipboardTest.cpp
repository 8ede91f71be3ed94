// The component clipboard: copying publishes the stream and its text,
// pasting takes the stream or converts text object by object under the
// 256-byte peek rule; bad and foreign input; reading pasted components;
// the default drawing routines and the forcing component editors.  The
// real X clipboard (Xvfb, xclip) is the other end in the last cases.
#include "mdformdesigner/ZuvEditors.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/DesignRegistry.h"
#include "loom/Classes.h"
#include "rtl/ObjectStream.h"
#include "zuv/Forms.h"
#include "zuv/Registration.h"
#include "zuv/Shapes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "kxtest/PackageUnits.h"
#include "kxtest/PrivateDisplay.h"
#include "kxtest/QtPrinters.h"

#include "owner/TwoComponents.h"

using namespace ZuvEditors;

namespace {

TMemoryStream& fill(TMemoryStream& s, const QByteArray& bytes)
{
    s.Write(bytes.constData(), bytes.size());
    return s;
}

const QByteArray kText1 = "object Rectangle1: TRectangle\r\n"
                          "  Position.X =  1.00000000000000000000E+0000\r\n"
                          "  Position.Y =  2.00000000000000000000E+0000\r\n"
                          "  Size.Width =  3.00000000000000000000E+0001\r\n"
                          "  Size.Height =  4.00000000000000000000E+0001\r\n"
                          "end\r\n";
const QByteArray kText2 = "object Text1: TText\r\n  Text = 'two'\r\nend\r\n";

TEST(ClipboardTest, CopyPublishesTheStreamAndItsText)
{
    EXPECT_EQ(CF_COMPONENTS, QStringLiteral("Ornith Components"));
    EXPECT_EQ(CF_COMPONENT, QStringLiteral("Ornith Component"));
    const QByteArray stream = twoComponents();
    TMemoryStream s;
    fill(s, stream);
    CopyStreamToClipboard(s);
    EXPECT_EQ(s.Position(), stream.size() - 1); // behind the last entry
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->data(CF_COMPONENTS), stream);
    EXPECT_EQ(stream.count("TPF0"), 2);
    EXPECT_EQ(data->data(QStringLiteral("text/plain")), kText1 + kText2 + '\0');
    // And back: the binary format wins over the text.
    EXPECT_EQ(GetClipboardStream()->ToByteArray(), stream);
    EXPECT_EQ(GetClipboardStream()->Position(), 0);

    // Only the text: converted object by object into the same stream.
    QGuiApplication::clipboard()->setText(QString::fromLatin1(kText1 + kText2));
    EXPECT_EQ(GetClipboardStream()->ToByteArray(), stream);
    // Prose after the second object stops the conversion.
    QGuiApplication::clipboard()->setText(QString::fromLatin1(kText1 + kText2 + "and then some words\r\n"));
    EXPECT_EQ(GetClipboardStream()->ToByteArray(), stream);
    // Unrelated or empty text: only the end byte.
    for (const char* t : {"just words", ""}) {
        QGuiApplication::clipboard()->setText(QString::fromLatin1(t));
        EXPECT_EQ(GetClipboardStream()->ToByteArray(), QByteArray(1, '\0')) << t;
    }
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(GetClipboardStream()->ToByteArray(), QByteArray(1, '\0'));
}

TEST(ClipboardTest, ThePeekRule)
{
    // At most 255 characters; with fewer than 256 bytes left the last one
    // does not take part; a zero byte ends the text; nothing left: nothing.
    const QByteArray long300(300, 'x');
    EXPECT_EQ(PeekClipboardText(long300, 0).size(), 255);
    EXPECT_EQ(PeekClipboardText(long300, 44).size(), 255);
    EXPECT_EQ(PeekClipboardText(long300, 45).size(), 254);
    EXPECT_EQ(PeekClipboardText("object", 0), QStringLiteral("objec"));
    EXPECT_EQ(PeekClipboardText(QByteArray("ab\0cd", 5), 0), QStringLiteral("ab"));
    EXPECT_EQ(PeekClipboardText("abc", 3), QString());
    EXPECT_EQ(PeekClipboardText("\xE9t\xE9!", 0), QString::fromLatin1("\xE9t\xE9")); // 8-bit characters

    // The object keyword must lie inside the window.
    const QByteArray object = "object T: TText\r\nend\r\n";
    EXPECT_EQ(ClipboardTextToStream(QByteArray(248, ' ') + object)->ToByteArray().count("TPF0"), 1);
    EXPECT_EQ(ClipboardTextToStream(QByteArray(250, ' ') + object)->ToByteArray(), QByteArray(1, '\0'));
    // The last byte never takes part: "object" with one blank after it and
    // nothing more is not a possible stream.
    EXPECT_EQ(ClipboardTextToStream("object ")->ToByteArray(), QByteArray(1, '\0'));
    // The trailing zero byte of our own text ends the conversion.
    EXPECT_EQ(ClipboardTextToStream(kText2 + '\0' + kText1)->ToByteArray().count("TPF0"), 1);
}

TEST(ClipboardTest, BadAndForeignInput)
{
    // Starts like an object but does not parse: the parser's error.
    for (const char* t :
         {"object A: TText\r\n  Text = 'open\r\nend\r\n", "object A TText B\r\nend", "object A: TText\r\n"}) {
        EXPECT_THROW(ClipboardTextToStream(t), EParserError) << t;
    }
    EXPECT_THROW(ClipboardTextToStream("object A: TText\r\n  Tag = 111111111111111111111111111\r\nend\r\n"),
                 EConvertError);
    // Nesting beyond the reader's limit.
    QByteArray deep;
    for (int i = 0; i < kMaxObjectNesting + 2; ++i) deep += "object A: TLayout\r\n";
    for (int i = 0; i < kMaxObjectNesting + 2; ++i) deep += "end\r\n";
    EXPECT_THROW(ClipboardTextToStream(deep), EParserError);

    // A stream without its closing zero byte is published as it is and
    // read no further than its end.
    const QByteArray open = twoComponents().chopped(1);
    TMemoryStream s;
    fill(s, open);
    s.SetPosition(0);
    EXPECT_EQ(ComponentStreamToText(s), kText1 + kText2 + '\0');
    EXPECT_EQ(s.Position(), open.size());
    CopyStreamToClipboard(s);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(CF_COMPONENTS), open);
    // A damaged entry raises; the clipboard keeps the stream only.
    TMemoryStream damaged;
    fill(damaged, twoComponents().left(30));
    EXPECT_THROW(CopyStreamToClipboard(damaged), EReadError);
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("text/plain")));
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(CF_COMPONENTS), twoComponents().left(30));
}

TEST(ClipboardTest, PastedComponentsAreReadAllOrNone)
{
    auto read = ReadComponentStream(twoComponents());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(dynamic_cast<Zuv::TRectangle*>(read[0].get()));
    EXPECT_EQ(static_cast<Zuv::TText*>(read[1].get())->Text, QStringLiteral("two"));
    // The ZUV group is active while reading, whatever was active before.
    EXPECT_EQ(ActiveClassGroup(), nullptr);

    const QByteArray withUnknown = ClipboardTextToStream(kText1 + "object X: TNoSuchControl\r\nend\r\n")->ToByteArray();
    try {
        ReadComponentStream(withUnknown);
        ADD_FAILURE() << "an unknown class was read";
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Class TNoSuchControl not found"));
    }
    EXPECT_THROW(ReadComponentStream(twoComponents().left(40)), EReadError);
    EXPECT_TRUE(ReadComponentStream(QByteArray(1, '\0')).empty());
    EXPECT_TRUE(ReadComponentStream(QByteArray()).empty());
}

TEST(ClipboardTest, DefaultDrawingFillsTheText)
{
    auto picture = [](const std::function<void(Zuv::TCanvas&)>& draw) {
        Zuv::TBitmap b(120, 30);
        Zuv::TCanvas& c = b.Canvas();
        c.BeginScene();
        c.Fill.Color = Zuv::TAlphaColors::Black;
        draw(c);
        c.EndScene();
        return b.Image();
    };
    const QImage plain = picture([](Zuv::TCanvas& c) {
        c.FillText({0, 0, 120, 30}, QStringLiteral("Caption"), true, 1, 0, Zuv::TTextAlign::Leading,
                   Zuv::TTextAlign::Center);
    });
    EXPECT_NE(plain, picture([](Zuv::TCanvas&) {}));
    EXPECT_EQ(picture([](Zuv::TCanvas& c) {
                  DefaultPropertyListDrawValue(QStringLiteral("Caption"), c, {0, 0, 120, 30}, true);
              }),
              plain);
    EXPECT_EQ(picture([](Zuv::TCanvas& c) {
                  DefaultPropertyListDrawValue(QStringLiteral("Caption"), c, {0, 0, 120, 30}, false);
              }),
              plain);

    // A property editor's name and value.
    Zuv::TForm form;
    form.Caption = QStringLiteral("Caption");
    IPtr<IDesigner> designer(new TRootDesigner(&form));
    TStringProperty editor(designer, 1);
    editor.SetPropEntry(0, &form, Zuv::FindZuvClass(QStringLiteral("TCustomForm"))->FindProperty("Caption"));
    EXPECT_EQ(picture([&](Zuv::TCanvas& c) { DefaultPropertyDrawName(editor, c, {0, 0, 120, 30}); }), plain);
    EXPECT_EQ(picture([&](Zuv::TCanvas& c) { DefaultPropertyDrawValue(editor, c, {0, 0, 120, 30}); }), plain);
}

// A button with a colour: OnChange, which the host's default editor would
// edit, beside OnClick.
class TTestColorButton : public Zuv::TControl {
public:
    using Zuv::TControl::TControl;
    QString OnChange;
};

class TRecordingEvent : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static inline QStringList edited;
    void Edit() override { edited << GetName(); }
};
const TPropertyEditorClassInfo gRecordingEvent{
    "TRecordingEvent",
    [](const IPtr<IDesigner>& d, int n) -> TBasePropertyEditor* { return new TRecordingEvent(d, n); }};

TEST(ClipboardTest, ForcingEditorsGoStraightToTheirEvent)
{
    static TPersistentClassInfo colorButton;
    colorButton.ClassName = "TTestColorButton";
    colorButton.Parent = Zuv::FindZuvClass(QStringLiteral("TControl"));
    TPropInfo onChange;
    onChange.Name = "OnChange";
    onChange.Kind = pkString;
    onChange.Get = [](TPersistent& o) { return QVariant(dynamic_cast<TTestColorButton&>(o).OnChange); };
    onChange.Set = [](TPersistent& o, const QVariant& v) {
        dynamic_cast<TTestColorButton&>(o).OnChange = v.toString();
    };
    colorButton.Properties = {onChange};
    colorButton.Create = [](TComponent* owner) -> TComponent* { return new TTestColorButton(owner); };
    RegisterClass<TTestColorButton>(&colorButton);
    kx::RegistrationList regs;
    TPersistentClass control = Zuv::FindZuvClass(QStringLiteral("TControl"));
    regs << kx::addPropertyEditor("string", control, "OnClick", &gRecordingEvent)
         << kx::addPropertyEditor("string", &colorButton, "OnChange", &gRecordingEvent);

    Zuv::TForm form;
    auto* button = new TTestColorButton(&form);
    IPtr<IDesigner> designer(new TRootDesigner(&form));
    TRecordingEvent::edited.clear();
    GetComponentEditor(button, designer)->Edit(); // the host's choice
    IPtr<IComponentEditor>(new TForceOnClickEditor(button, designer))->Edit();
    // A component without OnSwitch: nothing.
    IPtr<IComponentEditor>(new TForceOnSwitchEditor(button, designer))->Edit();
    EXPECT_EQ(TRecordingEvent::edited, (QStringList{"OnChange", "OnClick"}));

    // Registered for the class, the editor is the one the host uses.
    regs << kx::addComponentEditor(&colorButton, &TForceOnClickEditor::Class);
    GetComponentEditor(button, designer)->Edit();
    EXPECT_EQ(TRecordingEvent::edited.last(), QStringLiteral("OnClick"));
    EXPECT_EQ(TForceOnSwitchEditor::Class.ClassName, QStringLiteral("TForceOnSwitchEditor"));
    regs.reset();
    UnRegisterClass(&colorButton);
}

// ---- the X clipboard ------------------------------------------------------------------------------------

struct XPeers {
    QString owner = qEnvironmentVariable("KX_CLIPBOARD_OWNER");
    QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
};

QProcessEnvironment onDisplay(const QString& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

QByteArray runOn(const QString& display, const QString& program, const QStringList& args, const QByteArray& input = {},
                 int* rc = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(onDisplay(display));
    p.start(program, args);
    if (!input.isNull()) {
        p.write(input);
        p.closeWriteChannel();
    }
    p.waitForFinished(30000);
    if (rc) *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

TEST(ClipboardXTest, XclipReadsWhatWeCopy)
{
    XPeers peers;
    if (peers.xclip.isEmpty()) GTEST_SKIP() << "xclip is not installed";
    kxtest::PrivateDisplay display;
    if (display.name().isEmpty()) GTEST_SKIP() << "Xvfb cannot start";
    ASSERT_FALSE(peers.owner.isEmpty());
    QProcess owner;
    owner.setProcessEnvironment(onDisplay(display.name()));
    owner.start(peers.owner, {QStringLiteral("copy")});
    ASSERT_TRUE(owner.waitForReadyRead(30000)) << owner.readAllStandardError().constData();
    ASSERT_EQ(owner.readLine().trimmed(), QByteArray("ready"));
    const QByteArray text = runOn(display.name(), peers.xclip,
                                  {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    const QByteArray binary = runOn(display.name(), peers.xclip,
                                    {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                     QStringLiteral("Ornith Components"), QStringLiteral("-o")});
    owner.closeWriteChannel();
    EXPECT_TRUE(owner.waitForFinished(30000));
    EXPECT_EQ(text, kText1 + kText2 + '\0');
    EXPECT_EQ(binary, twoComponents());
}

TEST(ClipboardXTest, TextPutByXclipPastesAsEntries)
{
    XPeers peers;
    if (peers.xclip.isEmpty()) GTEST_SKIP() << "xclip is not installed";
    kxtest::PrivateDisplay display;
    if (display.name().isEmpty()) GTEST_SKIP() << "Xvfb cannot start";
    ASSERT_FALSE(peers.owner.isEmpty());
    int rc = -1;
    runOn(display.name(), peers.xclip,
          {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")},
          kText1 + kText2 + "Copied from a form file.\n", &rc);
    ASSERT_EQ(rc, 0);
    const QByteArray pasted = runOn(display.name(), peers.owner, {QStringLiteral("paste")}, {}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(pasted, kText1 + kText2 + "entries 2\n");
}

} // namespace
