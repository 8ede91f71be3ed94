// The host's to-do interface unit (Idetodointf.h).
#include "hostdesign/Idetodointf.h"

// Holds the to-do hook pointers, which start null, so a caller must test one before calling
// through it, and builds the text of a to-do comment from its parts.
TToDoManagerCreator::~TToDoManagerCreator() = default;

void (*RegisterCFileHandlerProc)(const TToDoFileHandlerClass*) = nullptr;
void (*UnregisterCFileHandlerProc)(const TToDoFileHandlerClass*) = nullptr;
const TToDoFileHandlerClass* (*GetCFileHandlerProc)(const QString&) = nullptr;
IPtr<IToDoManager> (*CreateSourceToDoManagerProc)(const QString&, const QString&, bool) = nullptr;
IPtr<IToDoManager> (*CreateProjectToDoManagerProc)(const QString&) = nullptr;
void (*RegisterToDoManagerCreatorProc)(TToDoManagerCreator*) = nullptr;
void (*UnRegisterToDoManagerCreatorProc)(TToDoManagerCreator*) = nullptr;

namespace kx {

QString FormatItem(const QString& Text, const QString& Owner, const QString& Category, TOTAToDoPriority Priority,
                   bool Checked)
{
    QString body = Checked ? QStringLiteral("DONE") : QStringLiteral("TODO");
    if (Priority > 0 && Priority <= 5) body += u' ' + QString::number(Priority);
    if (!Owner.isEmpty()) body += QStringLiteral(" -o") + Owner;
    if (!Category.isEmpty()) body += QStringLiteral(" -c") + Category;
    body += QStringLiteral(" :");
    body += Text;
    return body;
}

} // namespace kx
