// What a module hands the code editor about its text: folding regions and
// live error marks, both in character positions of an edit view (line
// 1-based, index in bytes of the line's UTF-8 form).
#pragma once

#include "hostdesign/ModuleRegionsIntf.h"
#include "hostdesign/SyncEdit.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QString>
