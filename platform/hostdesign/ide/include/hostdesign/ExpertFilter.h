// The host's template filter (IExpertFilter, made by CoExpertFilter): named
// variables set by the caller are filled into a template text.
//
// The template language, one syntax for every template we author:
//   [!Name]               the value of the variable Name (empty when unset)
//   [!if=(Name)]          the lines up to the matching [!endif] stay only
//   ...                   when Name is true (its value is "TRUE", ignoring
//   [!endif]              case); the lines holding [!if...] and [!endif]
//                         themselves are dropped; ifs nest
// Names are compared without regard to case.  Nothing else in a template
// is touched, so "$(NAME)" macros and "%NAME%" texts pass through as they
// stand.
#pragma once

#include "rtl/Exceptions.h"
#include "rtl/Interfaces.h"

#include <QString>

struct IExpertFilter : IInterface {
    KX_INTERFACE(IExpertFilter, IInterface, "{71C4E2B8-9A36-4F05-B1D7-3E8C0A5F2D9E}");
    virtual void SetVariable(const QString& Name, const QString& Value) = 0;
    virtual QString GetVariable(const QString& Name) = 0;
    // Forgets every variable.
    virtual void Reset() = 0;
    // The template text with the variables filled in.  Raises
    // EExpertFilterError for an [!if] without [!endif] or an [!endif]
    // without [!if] (naming the line).
    virtual QString FilterText(const QString& Template) = 0;
    // The same for a template file (UTF-8) in Folder; raises EFOpenError when
    // it cannot be read.
    virtual QString FilterTemplate(const QString& Folder, const QString& FileName) = 0;
};

class HOSTDESIGN_EXPORT EExpertFilterError : public Exception {
public:
    explicit EExpertFilterError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EExpertFilterError"); }
};

// The host's message for a missing wizard template (formatted with its path).
inline const QString sWizardFileNotFound = QStringLiteral("Wizard template file %s not found");

struct HOSTDESIGN_EXPORT CoExpertFilter {
    static IPtr<IExpertFilter> Create();
};
