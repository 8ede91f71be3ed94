// The designer's error messages: markup and formatter errors posted as tool
// messages of the message view's group "HTML View Errors", and cleared.
//
//     HTMLErrorMgr()->AddFormatterError(file, "Error", 3, 7, "Missing closing </p> tag");
//     HTMLErrorMgr()->PostFormatterErrors();   // in the order added
//     ClearHTMLErrorMgr();                     // when a markup module closes
#pragma once

#include "webpagedesigner/Export.h"

#include "hostcore/Registrations.h"
#include "hostdesign/ToolsIntf.h"

#include <QList>
#include <QString>

#include <exception>

inline const QString sHTMLViewErrors = QStringLiteral("HTML View Errors");

struct TFormatterErrorInfo {
    QString Filename;
    QString Prefix;
    unsigned Line = 0;
    unsigned Col = 0;
    QString Msg;
};

class WEBPAGEDESIGNER_EXPORT THTMLErrorMgr : public TInterfacedObject, public IOTAMessageNotifier {
public:
    KX_INTERFACES(IOTAMessageNotifier)
    // Registers itself as a message notifier of the host.
    THTMLErrorMgr();
    ~THTMLErrorMgr() override;

    void AddToolMessage(const QString& FileName, const QString& MessageStr, const QString& PrefixStr, int LineNumber,
                        int ColumnNumber);
    void AddFormatterError(const QString& Filename, const QString& Prefix, unsigned Line, unsigned Col,
                           const QString& Msg);
    void PostFormatterErrors();
    void ClearErrors();
    void CloseErrorTab();
    void LogErrors(const QString&, const std::exception&) {}

    bool HasErrors() const { return FHasErrors; }
    // The message group; -1 before the first message and after the host
    // deleted it.
    int MessageGroup() const { return FMsgGroup; }
    int QueuedErrorCount() const { return int(FFormatterErrors.size()); }
    // Takes the notifier registration away (the shared instance's end).
    void Unregister() { FNotifier.reset(); }

    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override;
    void Modified() override {}
    void MessageGroupAdded(const QString&) override {}
    void MessageGroupDeleted(const QString& GroupName) override;

private:
    bool FHasErrors = false;
    int FMsgGroup = -1;
    kx::RegistrationHandle FNotifier;
    QList<TFormatterErrorInfo> FFormatterErrors;
};

// The shared error manager, made on first use.
WEBPAGEDESIGNER_EXPORT THTMLErrorMgr* HTMLErrorMgr();
// Clears its errors when it exists.
WEBPAGEDESIGNER_EXPORT void ClearHTMLErrorMgr();

namespace HTMLErrorManager {
WEBPAGEDESIGNER_EXPORT void finalization();
}
