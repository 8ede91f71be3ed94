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
// colour around the frame.
#include "mdformdesigner/ZuvControlSizer.h"
#include "mdformdesigner/ZuvFormContainer.h"
#include "mdformdesigner/ZuvFormDesigner.h"
#include "mdformdesigner/ZuvFormHostWrappers.h"
#include "mdformdesigner/ZuvRootDesigner.h"

#include "hostdesign/ComponentDesigner.h"
#include "hostdesign/DesignerDevices.h"
#include "hostdesign/ToolsAPI.h"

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
    {
    }
    QString GetName() override { return name_; }
    QString GetDisplayName() override { return name_; }
    bool GetDefault() override { return true; }
    bool GetUserData() override { return false; }
    TOTADeviceFormFactor GetFormFactor() override { return formFactor_; }
    TOTAOSFamily GetOSFamily() override { return osfWindows; }
    int GetListOrder() override { return 0; }
    TOTADeviceLayout GetLayout(TOTADeviceOrientation o) override { return o == doPortrait ? layout_ : TOTADeviceLayout(); }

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
    const QPoint at = container->Boundary()->Window().mapToGlobal(QPoint(int(sizer->Position.X()), int(sizer->Position.Y())));
    const QString file = QDir(Folder).filePath(QStringLiteral("%1-%2.png").arg(QLatin1String(Window),
                                                                              QLatin1String(modeName(sizer->PaintMode()))));
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(file)) return false;
    std::printf("%s %d %d %d %d %s\n", qPrintable(file), at.x(), at.y(), int(sizer->Width()), int(sizer->Height()),
                modeName(sizer->PaintMode()));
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
            IPtr<IRoot> root = designer->CreateFromStream({}, file, {}, TDatedStream{kForm, 1}, master, QLatin1String(view));
            root->Open();
            if (!shoot(root, folder, window)) rc = 1;
            root->Close();
        }
        master->Close();
        CloseFormDesignerEditor(file);
    }
    const QColor background = QColor::fromRgba(ZuvControlSizer::IDEBackgroundColor());
    std::printf("background %s\n", qPrintable(background.name()));
    designer = nullptr;
    Finalize();
    return rc;
}
