// The host's source-formatting service: other parts of the IDE and add-ins
// ask it to format a piece of code, by language or by the file the code
// comes from.  A package that can format adds an object answering it to
// the IDE services (AddOTAExtension).
//
//     if (auto f = Supports<IOTACodeFormatterServices>(KestrixIDEServices()))
//         text = f->FormatCode(text, cflOrnith);
#pragma once

#include "rtl/Interfaces.h"

#include <QString>

// The languages of FormatCode (the host's TOTACodeFormatterLanguage).
enum TOTACodeFormatterLanguage : int { cflOrnith = 0, cflCpp = 1 };

struct IOTACodeFormatterServices : IInterface {
    KX_INTERFACE(IOTACodeFormatterServices, IInterface, "{3A9D6E12-B4C7-4F80-A521-7E0C9D3B6F48}");
    // The formatted code; raises when no formatter serves the language.
    virtual QString FormatCode(const QString& Code, int Language) = 0;
    // The formatted code, with the formatter chosen for the file name.
    virtual QString FormatCodeFromFile(const QString& Code, const QString& FileName) = 0;
};
