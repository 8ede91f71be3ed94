// The designer's error messages (HTMLErrorManager.h).
#include "webpagedesigner/HTMLErrorManager.h"

#include "hostdesign/RegistrationHandles.h"

namespace {

IPtr<THTMLErrorMgr> gErrorMgr;

IPtr<IOTAMessageServices> messageServices() { return Supports<IOTAMessageServices>(KestrixIDEServices()); }

} // namespace

THTMLErrorMgr::THTMLErrorMgr()
{
    // The services hold the notifier: the registration is taken away before
    // the last reference goes (Destroyed, Unregister).
    _AddRef();
    // The temporary reference made here could drop the count back to zero and free the object
    // inside its own constructor, which the _AddRef() before it prevents.
    FNotifier = kx::addNotifier(messageServices(), IPtr<IOTAMessageNotifier>(this));
    _Release();
}

THTMLErrorMgr::~THTMLErrorMgr()
{
    // With no group set, ClearErrors() empties the list without calling the services.
    FMsgGroup = -1;
    ClearErrors();
}

void THTMLErrorMgr::Destroyed() { FNotifier.reset(); }

void THTMLErrorMgr::MessageGroupDeleted(const QString& GroupName)
{
    const IPtr<IOTAMessageServices> services = messageServices();
    // The number is forgotten only when the name matches and the services no longer report that
    // group under it; AddToolMessage() then makes a new group for the next message.
    if (FMsgGroup >= 0 && GroupName.compare(sHTMLViewErrors, Qt::CaseInsensitive) == 0
        && (!services || services->GetGroup(GroupName) != FMsgGroup))
        FMsgGroup = -1;
}

void THTMLErrorMgr::AddToolMessage(const QString& FileName, const QString& MessageStr, const QString& PrefixStr,
                                   int LineNumber, int ColumnNumber)
{
    // Set before the services are asked for, so an error counts even when it cannot be shown.
    FHasErrors = true;
    const IPtr<IOTAMessageServices> services = messageServices();
    if (!services) return;
    if (FMsgGroup < 0) FMsgGroup = services->AddMessageGroup(sHTMLViewErrors);
    services->ShowMessageView(FMsgGroup);
    services->AddToolMessage(FileName, MessageStr.trimmed(), PrefixStr, LineNumber, ColumnNumber, FMsgGroup);
}

void THTMLErrorMgr::AddFormatterError(const QString& Filename, const QString& Prefix, unsigned Line, unsigned Col,
                                      const QString& Msg)
{
    FFormatterErrors.append({Filename, Prefix, Line, Col, Msg});
}

void THTMLErrorMgr::PostFormatterErrors()
{
    while (!FFormatterErrors.isEmpty()) {
        // Taken off the queue before posting, so each error is posted once, oldest first, and the
        // queue is empty at the end.
        const TFormatterErrorInfo e = FFormatterErrors.takeFirst();
        AddToolMessage(e.Filename, e.Msg, e.Prefix, int(e.Line), int(e.Col));
    }
}

void THTMLErrorMgr::ClearErrors()
{
    FFormatterErrors.clear();
    FHasErrors = false;
    if (FMsgGroup >= 0)
        if (const IPtr<IOTAMessageServices> services = messageServices()) services->ClearMessageGroup(FMsgGroup);
}

void THTMLErrorMgr::CloseErrorTab()
{
    if (FMsgGroup < 0) return;
    // FMsgGroup is left as it is here; MessageGroupDeleted() is the place that resets it.
    if (const IPtr<IOTAMessageServices> services = messageServices()) services->RemoveMessageGroup(FMsgGroup);
}

THTMLErrorMgr* HTMLErrorMgr()
{
    if (!gErrorMgr) gErrorMgr = IPtr<THTMLErrorMgr>(new THTMLErrorMgr);
    return gErrorMgr.get();
}

void ClearHTMLErrorMgr()
{
    // Does not create the manager just to clear it.
    if (gErrorMgr) gErrorMgr->ClearErrors();
}

namespace HTMLErrorManager {

void finalization()
{
    if (!gErrorMgr) return;
    gErrorMgr->Unregister();
    gErrorMgr = nullptr;
}

} // namespace HTMLErrorManager
