// The host's reversible enciphering of the passwords it stores (keystore,
// notarization and service passwords in options and settings).  Packages
// rely only on DecryptPassword giving back what EncryptPassword was given.
//
// PC1 over the UTF-8 bytes, keyed with the setting "PasswordKey" of the
// section "Security" (a default is built in, so a store written without
// the setting stays readable); the result is upper-case hex.  Secrets:
// never log or show either form.
#pragma once

#include "rtl/Export.h"

#include <QString>

namespace Cryptutils {

HOSTCORE_EXPORT QString EncryptPassword(const QString& Password);
// A text that is not such an encoding (odd length, not hex) comes back as
// it is, so a password stored before enciphering still works.
HOSTCORE_EXPORT QString DecryptPassword(const QString& Encoded);

} // namespace Cryptutils
