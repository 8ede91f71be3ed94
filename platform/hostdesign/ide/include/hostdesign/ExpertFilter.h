// The host's template filter (IExpertFilter, made by CoExpertFilter): named
// variables set by the caller are filled into a template text.
//
// The template language, one syntax for every template we author:
//   [!Name]               the value of the variable Name (empty when unset)
//   [!if=(Name)]          the lines up to the matching [!endif] stay only
//   ...                   when Name is true (its value is "TRUE", ignoring
//   [!endif]              case); the lines holding [!if...] and [!endif]
//                         themselves are dropped; ifs nest
//   [!for=(Name)]         the lines up to the matching [!endfor] once for
//   ...                   each entry of the collection Name (none when it
//   [!endfor]             is unset), in order; inside, a name is looked up
//                         in the entry first, then in the entries around
//                         it, then among the variables; the lines holding
//                         [!for...] and [!endfor] are dropped; fors nest
//                         (an entry's own collections), ifs inside them see
//                         the entry's values
// Names are compared without regard to case.  Nothing else in a template
// is touched, so "$(NAME)" macros and "%NAME%" texts pass through as they
// stand.
#pragma once

#include "rtl/Exceptions.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QPair>
#include <QString>

#include <utility>
#include <vector>

// One entry of a collection: values by name and collections of its own.
struct TExpertValueSet {
    QList<QPair<QString, QString>> Values;
    std::vector<std::pair<QString, std::vector<TExpertValueSet>>> Collections;
    void SetValue(const QString& Name, const QString& Value) { Values.append({Name, Value}); }
    void SetCollection(const QString& Name, std::vector<TExpertValueSet> Entries)
    {
        Collections.emplace_back(Name, std::move(Entries));
    }
};
using TExpertValueSets = std::vector<TExpertValueSet>;

struct IExpertFilter : IInterface {
    KX_INTERFACE(IExpertFilter, IInterface, "{71C4E2B8-9A36-4F05-B1D7-3E8C0A5F2D9E}");
    virtual void SetVariable(const QString& Name, const QString& Value) = 0;
    virtual QString GetVariable(const QString& Name) = 0;
    // Forgets every variable and collection.
    virtual void Reset() = 0;
    // The template text with the variables filled in.  Raises
    // EExpertFilterError for an [!if] without [!endif] or an [!endif]
    // without [!if] (naming the line).
    virtual QString FilterText(const QString& Template) = 0;
    // The same for a template file (UTF-8) in Folder; raises EFOpenError when
    // it cannot be read.
    virtual QString FilterTemplate(const QString& Folder, const QString& FileName) = 0;
    // The collection a [!for] walks (replacing one of the same name).
    // FilterText raises EExpertFilterError for a [!for] without [!endfor]
    // and an [!endfor] without [!for].
    virtual void SetCollection(const QString& Name, const TExpertValueSets& Entries) = 0;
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
