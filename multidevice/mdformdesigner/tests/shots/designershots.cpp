// A designed form in the host's designer windows on a real X display (the
// tests' Xvfb), for a person and for the pixel checks of the screenshot
// tests: the form's master view and three device views, one for each
// paint mode of the device frame, shown in the embedded and then in the
// undocked designer window; each screen is saved as a picture.
//     mdformdesignershots <folder> <device picture>
// writes <folder>/<window>-<mode>.png (window embedded or undocked, mode
// thin, custom, image or window) and prints a line for each picture:
//     <file> <x> <y> <width> <height> <frame's paint mode>
// with the frame's rectangle on the screen, then "background #rrggbb", the
// colour around the frame.  Last, a form of a hundred controls in the
// embedded window: four selected by clicks (Shift adds) and dragged by the
// design surface's input handler, then the first one selected alone;
// <folder>/embedded-hundred.png and the line
//     controls <file> <x> <y> <moved>
// with the screen point of the centre of the first control's top-left grab
// handle and how many controls stand where the drag put them.
#include "mdformdesigner/ZuvControlSizer.h"
#include "mdformdesigner/ZuvFormContainer.h"
#include "mdformdesigner/ZuvFormDesigner.h"
#include "mdformdesigner/ZuvFormHostWrappers.h"
#include "mdformdesigner/ZuvRootDesigner.h"

#include "hostdesign/ComponentDesigner.h"
#include "hostdesign/DesignSurface.h"
#include "hostdesign/DesignerDevices.h"
#include "hostdesign/ToolsAPI.h"
#include "zuv/Forms.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QScreen>
#include <QTimer>

#include <cstdio>

extern "C" const char* Initialize();
extern "C" void Finalize();

namespace {

class TShotEnvironment : public TInterfacedObject, public IDesignEnvironment {
public:
    KX_INTERFACES(IDesignEnvironment)
    QString GetBackupName(const QString& FileName) override { return FileName + QStringLiteral(".bak"); }
    QPoint GetDefaultPosition() override { return {40, 30}; }
    QRect GetMainWindowRect() override { return {0, 0, 1280, 900}; }
    int GetFileAge() override { return 1; }
    void PostDrop() override {}
};

// A device with one layout: its picture and the screen inside it.
class TShotDevice : public TInterfacedObject, public IOTADesignerDevice {
public:
    KX_INTERFACES(IOTADesignerDevice)
    TShotDevice(QString Name, TOTADeviceFormFactor FormFactor, TOTADeviceLayout Layout)
        : name_(std::move(Name)), formFactor_(FormFactor), layout_(std::move(Layout))
    {}
    QString GetName() override { return name_; }
    QString GetDisplayName() override { return name_; }
    bool GetDefault() override { return true; }
    bool GetUserData() override { return false; }
    TOTADeviceFormFactor GetFormFactor() override { return formFactor_; }
    TOTAOSFamily GetOSFamily() override { return osfWindows; }
    int GetListOrder() override { return 0; }
    TOTADeviceLayout GetLayout(TOTADeviceOrientation o) override
    {
        return o == doPortrait ? layout_ : TOTADeviceLayout();
    }

private:
    QString name_;
    TOTADeviceFormFactor formFactor_;
    TOTADeviceLayout layout_;
};

const QByteArray kForm = "object Form1: TForm\r\n  Caption = 'Shots'\r\n  ClientHeight = 240\r\n  ClientWidth = 320\r\n"
                         "  BorderStyle = Single\r\n  object Rectangle1: TRectangle\r\n  end\r\nend\r\n";

void settle(int Milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(Milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

const char* modeName(ZuvControlSizer::TPaintMode Mode)
{
    switch (Mode) {
    case ZuvControlSizer::TPaintMode::ThinFrame: return "thin";
    case ZuvControlSizer::TPaintMode::CustomDevice: return "custom";
    case ZuvControlSizer::TPaintMode::DeviceImage: return "image";
    case ZuvControlSizer::TPaintMode::WindowFrame: return "window";
    }
    return "";
}

// The root shown in front, its windows at the screen's corner, then the
// screen saved; one line printed.
bool shoot(const IPtr<IRoot>& Root, const QString& Folder, const char* Window)
{
    Root->Show();
    auto* root = dynamic_cast<TComponentRoot*>(Root.get());
    auto* host = root ? dynamic_cast<ZuvFormContainer::TCommonFormHostWrapper*>(root->HostForm().get()) : nullptr;
    if (!host || !host->Form()) return false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) {
            w->move(0, 0);
            w->resize(900, 760);
            w->raise();
        }
    settle(400);
    ZuvFormContainer::TFormContainerForm* container = host->Form();
    ZuvControlSizer::TControlSizer* sizer = container->Sizer();
    const QPoint at =
        container->Boundary()->Window().mapToGlobal(QPoint(int(sizer->Position.X()), int(sizer->Position.Y())));
    const QString file = QDir(Folder).filePath(
        QStringLiteral("%1-%2.png").arg(QLatin1String(Window), QLatin1String(modeName(sizer->PaintMode()))));
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(file)) return false;
    std::printf("%s %d %d %d %d %s\n", qPrintable(file), at.x(), at.y(), int(sizer->Width()), int(sizer->Height()),
                modeName(sizer->PaintMode()));
    std::fflush(stdout);
    return true;
}

QByteArray hundredForm()
{
    QByteArray text = "object Form2: TForm\r\n  Caption = 'Hundred'\r\n  ClientHeight = 420\r\n  ClientWidth = 620\r\n"
                      "  BorderStyle = Single\r\n";
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("  object Rectangle%1: TRectangle\r\n    Position.X = %2\r\n    Position.Y = %3\r\n"
                               "    Size.Width = 52\r\n    Size.Height = 32\r\n  end\r\n")
                    .arg(i + 1)
                    .arg(8 + (i % 10) * 60)
                    .arg(8 + (i / 10) * 40)
                    .toLatin1();
    return text + "end\r\n";
}

bool shootHundred(const IPtr<IRoot>& Root, const QString& Folder)
{
    Root->Show();
    auto* root = dynamic_cast<TComponentRoot*>(Root.get());
    auto* form = root ? dynamic_cast<Zuv::TCustomForm*>(root->GetRootComponent()) : nullptr;
    if (!form) return false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) {
            w->move(0, 0);
            w->resize(900, 760);
            w->raise();
        }
    settle(400);
    const auto send = [&](unsigned msg, QPoint p, std::uintptr_t keys) {
        Zuv::TMessage m{msg, keys, std::intptr_t(p.y() << 16 | p.x()), 0};
        form->Dispatch(m);
    };
    const auto click = [&](QPoint p, std::uintptr_t keys) {
        send(Zuv::WM_LBUTTONDOWN, p, keys | 1);
        send(Zuv::WM_LBUTTONUP, p, keys);
    };
    // Rectangle1, then Rectangle2, 11 and 12 added with Shift.
    click({20, 20}, 0);
    for (QPoint p : {QPoint(80, 20), QPoint(20, 60), QPoint(80, 60)}) click(p, 4);
    // Dragged by (17, 9): the grid of 8 puts Rectangle1 at (24, 16).
    send(Zuv::WM_LBUTTONDOWN, {20, 20}, 1);
    send(Zuv::WM_MOUSEMOVE, {30, 25}, 1);
    send(Zuv::WM_MOUSEMOVE, {37, 29}, 1);
    send(Zuv::WM_LBUTTONUP, {37, 29}, 0);
    // The form, then Rectangle1 alone: its handles show.
    click({610, 410}, 0);
    click({36, 28}, 0);
    form->Invalidate();
    settle(400);
    int moved = 0;
    const QList<QPoint> expected{{24, 16}, {84, 16}, {24, 56}, {84, 56}};
    const QStringList names{QStringLiteral("Rectangle1"), QStringLiteral("Rectangle2"), QStringLiteral("Rectangle11"),
                            QStringLiteral("Rectangle12")};
    for (int i = 0; i < names.size(); ++i)
        if (auto* c = dynamic_cast<Zuv::TControl*>(form->FindComponent(names[i])))
            if (c->Position.Point == QPointF(expected[i])) ++moved;
    const QPointF handle = form->ClientToScreen(QPointF(22 + 4, 14 + 4));
    const QString file = QDir(Folder).filePath(QStringLiteral("embedded-hundred.png"));
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(file)) return false;
    std::printf("controls %s %d %d %d\n", qPrintable(file), int(handle.x()), int(handle.y()), moved);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: mdformdesignershots <folder> <device picture>\n");
        return 2;
    }
    if (const char* error = Initialize()) {
        std::fprintf(stderr, "%s\n", error);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]), picture = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder);
    const QImage source(picture);
    TOTADeviceLayout phone;
    phone.Enabled = true;
    phone.BackgroundImage = picture;
    phone.Left = source.width() / 5;
    phone.Top = source.height() / 5;
    phone.Width = source.width() * 3 / 5;
    phone.Height = source.height() * 3 / 5;
    kx::addDesignerDevice(IPtr<IOTADesignerDevice>(new TShotDevice(QStringLiteral("Phone"), dffPhone, phone)));
    TOTADeviceLayout desk;
    desk.Enabled = true;
    desk.Width = 320;
    desk.Height = 240;
    kx::addDesignerDevice(IPtr<IOTADesignerDevice>(new TShotDevice(QStringLiteral("Desk"), dffDesktop, desk)));

    ZuvFormDesigner::RegisterDesigner();
    IPtr<ZuvFormDesigner::TZuvFormDesigner> designer(
        new ZuvFormDesigner::TZuvFormDesigner(IPtr<IDesignEnvironment>(new TShotEnvironment)));
    int rc = 0;
    for (const char* window : {"embedded", "undocked"}) {
        kx::setEnvironmentOption(QStringLiteral("InternalEmbeddedDesigner"), qstrcmp(window, "embedded") == 0);
        const QString file = QStringLiteral("/shots/%1/Unit1.zuv").arg(QLatin1String(window));
        IPtr<IRoot> master = designer->CreateFromStream({}, file, {}, TDatedStream{kForm, 1}, {}, {});
        master->Open();
        if (!shoot(master, folder, window)) rc = 1;
        // A view of a device nobody knows: the custom body; then the
        // phone's picture and the desktop window.
        for (const char* view : {"Unknown", "Phone", "Desk"}) {
            IPtr<IRoot> root =
                designer->CreateFromStream({}, file, {}, TDatedStream{kForm, 1}, master, QLatin1String(view));
            root->Open();
            if (!shoot(root, folder, window)) rc = 1;
            root->Close();
        }
        master->Close();
        CloseFormDesignerEditor(file);
    }
    {
        kx::setEnvironmentOption(QStringLiteral("InternalEmbeddedDesigner"), true);
        const QString file = QStringLiteral("/shots/hundred/Unit2.zuv");
        IPtr<IRoot> root = designer->CreateFromStream({}, file, {}, TDatedStream{hundredForm(), 1}, {}, {});
        root->Open();
        if (!shootHundred(root, folder)) rc = 1;
        root->Close();
        CloseFormDesignerEditor(file);
    }
    const QColor background = QColor::fromRgba(ZuvControlSizer::IDEBackgroundColor());
    std::printf("background %s\n", qPrintable(background.name()));
    designer = nullptr;
    Finalize();
    return rc;
}
