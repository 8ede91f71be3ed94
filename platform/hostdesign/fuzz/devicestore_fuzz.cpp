// libFuzzer harness of the designer-device store ("devices.json" in the
// store's folder): any bytes as the file.  A refusal is a false answer;
// anything else is a finding.  Checked too: every device read has a name
// and values in range, and an apply writes a store that reads back to the
// same devices.
#include "hostdesign/DesignerDevices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QString describe()
{
    QString all;
    for (const QString& name : Supports<IOTADesignerDeviceEditServices>(DesignerDeviceServices())->DeviceNames()) {
        const IPtr<IOTADesignerDevice> d = DesignerDeviceServices()->GetDevice(name);
        if (!d || name.isEmpty()) std::abort();
        if (int(d->GetFormFactor()) > 9 || int(d->GetOSFamily()) > 5) std::abort();
        all += name + d->GetDisplayName() + QString::number(d->GetDefault()) + QString::number(d->GetUserData());
        for (int o = 0; o < 4; ++o) {
            const TOTADeviceLayout l = d->GetLayout(TOTADeviceOrientation(o));
            if (l.StatusBarPosition > 3) std::abort();
            all += l.BackgroundImage + l.MaskImage + QString::number(l.Left) + QString::number(l.Width);
        }
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("devices.json")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    kx::clearDesignerDevices();
    if (kx::setDesignerDeviceStore(dir.path())) {
        const QString before = describe();
        const auto edit = Supports<IOTADesignerDeviceEditServices>(DesignerDeviceServices());
        if (const auto first = edit->DeviceNames(); !first.isEmpty())
            edit->StoreDevice(DesignerDeviceServices()->GetDevice(first.first()));
        edit->ApplyChanges();
        kx::clearDesignerDevices();
        if (!kx::setDesignerDeviceStore(dir.path()) || describe() != before) std::abort();
    }
    kx::setDesignerDeviceStore({});
    kx::clearDesignerDevices();
    return 0;
}
