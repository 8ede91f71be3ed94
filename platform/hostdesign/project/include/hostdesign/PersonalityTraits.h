// The trait interfaces through which the host asks a language personality
// for its behaviour (file extensions and associations, debuggers and debug
// information, creators of projects and modules, gallery categories of
// inheritable items, ...), and the framework component creator of the New
// Component wizard.  A personality registers its objects under these ids
// with the personality services (hostdesign/Personalities.h).  Operations
// keep the host's order; the names are ours.
#pragma once

#include "hostdesign/Gallery.h"
#include "hostdesign/PersonalityTraitsIntf.h"
#include "rtl/Interfaces.h"

#include <QImage>
#include <QStringList>
#include <QVariant>
