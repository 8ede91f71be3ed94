// The engine's input requests (unit dbinpreq): when the engine makes its
// session, a callback of type 3 is registered with a 778-byte request
// record; the callback asks the user through TInputReqDialog ("Input
// Requested") and writes the choice back.
#pragma once

#include "classicdbbrowser/Export.h"

#include "vqe/Session.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QRadioButton;
class QWidget;

class CLASSICDBBROWSER_EXPORT TInputReqDialog : public QDialog {
public:
    explicit TInputReqDialog(const TVQEInputReq& request, QWidget* parent = nullptr);
    // The chosen entry (0-based) and the check box.
    int Chosen() const;
    bool DontPrompt() const;
    QWidget* ChoicePanel() const { return choices_; }
    QLabel* HelpPanel() const { return help_; }

private:
    QWidget* choices_;
    QLabel* help_;
    QCheckBox* save_;
    QList<QRadioButton*> buttons_;
};

class CLASSICDBBROWSER_EXPORT TInputReqClass {
public:
    TInputReqClass();
    ~TInputReqClass();
    // Registers the callback on the session (its buffer is this object's).
    void Register(TSession& session);
    TVQEInputReq& Buffer() { return buffer_; }
    // The callback: shows the dialog; OK answers cbrCHKINPUT with the
    // choice written back, Cancel or any failure cbrUSEDEF.
    TCBRType Callback(void* buffer);

private:
    TVQEInputReq buffer_{};
    TSession* session_ = nullptr;
};

namespace dbinpreq {
CLASSICDBBROWSER_EXPORT TInputReqClass* InputReq();
CLASSICDBBROWSER_EXPORT void initialization();
CLASSICDBBROWSER_EXPORT void finalization();
} // namespace dbinpreq
