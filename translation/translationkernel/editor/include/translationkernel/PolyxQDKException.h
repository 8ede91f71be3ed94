// The error the translation workspace raises for a bad command line or a
// file it cannot open; the application shows its message and, in a batch
// run, writes it to the log.
#pragma once

#include "translationkernel/Export.h"

#include "rtl/Exceptions.h"

class TRANSLATIONKERNEL_EXPORT EQDKException : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EQDKException"); }
};
