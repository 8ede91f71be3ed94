// The host's fill of a host-name box from the connection profiles.
#include "hostdesign/RemoteProfileAPI.h"

#include "hostdesign/ToolsAPI.h"

#include <QComboBox>
#include <QStringList>

// Replaces a combo box's items with the distinct, non-empty host names of a platform's connection
// profiles, in profile order. The text shown is read before clear, which would lose it, and put
// back afterwards; without a box or the services nothing changes.
void AddProfileHostsToComboBox(QComboBox* Box, const QString& PlatformName)
{
    const IPtr<IOTARemoteProfileServices> services = Supports<IOTARemoteProfileServices>(KestrixIDEServices());
    if (!Box || !services) return;
    QStringList hosts;
    const int count = services->GetProfileCount(PlatformName);
    for (int i = 0; i < count; ++i)
        if (const OTAProfile p = services->GetProfile(PlatformName, i);
            p && !p->GetHostName().isEmpty() && !hosts.contains(p->GetHostName()))
            hosts << p->GetHostName();
    const QString text = Box->currentText();
    Box->clear();
    Box->addItems(hosts);
    Box->setEditText(text);
}
