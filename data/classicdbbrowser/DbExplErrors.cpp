// The explorer's error routines and the small routines of its enumerations.
#include "classicdbbrowser/DbExplIF.h"

#include "LetterCodes.h"
#include "classicdbbrowser/ExplMisc.h"
#include "classicdbbrowser/ExploreObject.h"
#include "rtl/StringList.h"

#include <QStringList>

#include <memory>

namespace DbExplIF {

namespace {
// The raise marker's address: never a list, never dereferenced.
alignas(TStringList) unsigned char raiseMarkerStorage;
} // namespace

TStringList* const ErrorsRaiseMarker = reinterpret_cast<TStringList*>(&raiseMarkerStorage);

void RuDError(const QString& message) { throw ERuDError(message); }

void RuDErrorCxt(const QString& message, const QString& context)
{
    throw ERuDError(message + QStringLiteral(": ") + context);
}

void RuDErrorFmt(const QString& format, std::initializer_list<TVarRec> args) { throw ERuDError(Format(format, args)); }

// The error is allocated with new and belongs to the caller; LogERuD takes it over and frees it.
ERuDError* ERuD(const QString& format, std::initializer_list<TVarRec> args)
{
    return new ERuDError(Format(format, args));
}

// Takes ownership of error and frees it on both paths. In raise mode it throws a copy, since the
// original is destroyed as the stack unwinds; otherwise the list keeps just the message and the
// object. A null error means there is nothing to report.
void LogERuD(TStringList* errors, TEChangeSource* object, ERuDError* error)
{
    if (!error) return;
    std::unique_ptr<ERuDError> owned(error);
    if (IsRaiseMode(errors)) throw ERuDError(*owned);
    errors->AddObject(owned->Message(), object);
}

// Compares addresses along the parent chain, so a class inherits from itself.
bool TExploreClass::InheritsFrom(const TExploreClass* other) const
{
    for (const TExploreClass* c = this; c; c = c->parent) {
        if (c == other) return true;
    }
    return false;
}

void LogERuD(TStringList* errors, TExploreObject* object, ERuDError* error)
{
    // Without the cast this overload would choose itself and recurse without end.
    LogERuD(errors, static_cast<TEChangeSource*>(object), error);
}

void AbortOp() { throw EAbortOp(); }

TExploreAttributes GetObjectAttrs(const QString& code, TExploreAttributes start)
{
    static const std::pair<char, TExploreAttribute> letters[] = {
        {'A', eaData},   {'T', eaText},   {'O', eaOpen},   {'F', eaRefresh}, {'E', eaEditText}, {'N', eaNew},
        {'D', eaDelete}, {'M', eaModify}, {'R', eaRename}, {'S', eaSave},    {'C', eaCancel},
    };
    return ApplyLetterCodes(code, start, letters);
}

TECategory GetCategory(const QString& name)
{
    // The position found is cast straight to TECategory, so this order must follow the
    // enumeration; Database sits at 2.
    static const QStringList names{
        "",      "System", "Database",        "Dataset", "PrimaryKey", "ForeignKey", "UniqueConstraint",
        "Index", "Column", "ColumnReference", "Type",    "Executable", "Expression",
    };
    return TECategory(ExplMisc::StringOrd(name, names));
}

// Cuts the trailing digits off name and returns their value: Query12 becomes Query and 12. At most
// nine digits are taken, so toInt cannot overflow, and A1234567890 becomes A1 and 234567890.
// Without trailing digits it returns 0 and leaves name alone.
int GetBaseName(QString& name)
{
    qsizetype start = name.size();
    while (start > 0 && name.size() - start < 9 && name.at(start - 1) >= QLatin1Char('0')
           && name.at(start - 1) <= QLatin1Char('9'))
        --start;
    if (start == name.size()) return 0;
    const int number = name.mid(start).toInt();
    name.truncate(start);
    return number;
}

} // namespace DbExplIF
