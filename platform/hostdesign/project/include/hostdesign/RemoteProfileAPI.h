// The host's remote profile family (its PlatformAPI unit): the records,
// callback types and interfaces through which packages reach the remote
// profile service and its profiles by interface id.
//
// Every older version of an interface is a leading part of the newer one
// (each derives from the one before), so a caller bound to an older
// version finds its methods in the same slots.  Where one host version
// ends and the next begins is the host's choice; ours is written at each
// version below.  The ids of IOTARemoteProfileNotifier and
// IOTAConnectionCallback are of our own choosing; the others are the ones
// the packages use.
#pragma once

#include "hostdesign/ProjectAPI.h"
#include "hostdesign/RemoteProfileIntf.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

struct IOTARemoteProfile;

class QComboBox;
// The host's fill of a host-name box: the box's list becomes the host names
// of the connection profiles of that platform (each once, in the service's
// order); the box's text stays.  Nothing changes without the service.
HOSTDESIGN_EXPORT void AddProfileHostsToComboBox(QComboBox* Box, const QString& PlatformName);
