// The names and descriptions of the multi-tier and transactional wizards.
#include "comserverbase/ComEntConst.h"

namespace ComEntConst {
// This header must be included here: a const at namespace scope has internal linkage by default,
// and only the earlier extern declaration makes these definitions visible to other units.
const QString SMultitierWizardPage = QStringLiteral("Multitier");
const QString SRemoteDataModuleWizardName = QStringLiteral("Remote Data Module");
// The adjacent literals join into one string with nothing put between them, so each piece has to
// carry its own trailing space: "as a " and "dual-interface automation " read correctly only
// because of it.
const QString SRemoteDataModuleWizardDescription =
    QStringLiteral("Use the Remote Data Module wizard to create a data module that can be accessed remotely as a "
                   "dual-interface automation "
                   "server. A remote data module resides in the application server between a client and server in a "
                   "multi-tiered database "
                   "environment.");
// Read by the constructor of TPascalNewMTSAutoObject, together with the description below and the
// page name above.
const QString SMTSAutoObjectWizardName = QStringLiteral("Transactional Object");
const QString SMTSAutoObjectWizardDescription = QStringLiteral(
    "Creates a server object that runs under COM+/MTS. Transactional objects are used in distributed applications to "
    "make use "
    "of the special services supplied by COM+/MTS for resource management, transaction support, or security.");
const QString SMTSDataModuleWizardName = QStringLiteral("Transactional Data Module");
const QString SMTSDataModuleWizardDescription =
    QStringLiteral("Creates an application server that takes advantage of special services for distributed "
                   "applications that are supplied by "
                   "COM+/MTS.");
} // namespace ComEntConst
