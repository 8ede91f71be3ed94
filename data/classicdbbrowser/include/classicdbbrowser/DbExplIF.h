// The classic explorer's object model: the enumerations every part of the
// explorer uses, its error classes and the error routines.
//
// Operations that take an error list accept three forms: none (nullptr:
// raise the first error), the raise marker (ErrorsRaiseMarker: raise, used
// inside the validity machinery) or a string list (collect every error's
// message with its object attached).
#pragma once

#include "classicdbbrowser/Export.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"

#include <QString>

#include <cstddef>
#include <cstdint>

class TStringList;

namespace DbExplIF {

class TExploreObject;

// The common base of the senders of a change (objects, their lists, their
// properties), so that a receiver can tell them apart.
class CLASSICDBBROWSER_EXPORT TEChangeSource {
public:
    virtual ~TEChangeSource();
};

// Information value of a change: an integer, or a pointer carried as one.
using TEInfo = std::intptr_t;

// A class reference of the explore objects: the class's name ("TExploreObject")
// and the class it derives from.  Each explore class answers its own with
// StaticClass(), and an object its class with ClassType().
struct CLASSICDBBROWSER_EXPORT TExploreClass {
    const char* name;
    const TExploreClass* parent;
    // True when this class is the given one or derives from it.
    bool InheritsFrom(const TExploreClass* other) const;
};
using TExploreObjectClass = const TExploreClass*;

// A comparison of two names: negative, zero or positive.
using TECompareStringsFn = int (*)(const QString& a, const QString& b);
// The ordinal, case-sensitive comparison (the default of lists and
// property collections).
CLASSICDBBROWSER_EXPORT int CompareNamesOrdinal(const QString& a, const QString& b);

// The enumerations; the order is significant.  A set of them is a bit set
// with bit n for the n-th value.
enum TECategory {
    ecNone,
    ecSystem,
    ecDatabase,
    ecDataset,
    ecPrimaryKey,
    ecForeignKey,
    ecUniqueConstraint,
    ecIndex,
    ecColumn,
    ecColumnReference,
    ecType,
    ecExecutable,
    ecExpression
};
enum TExploreAttribute {
    eaCustom,
    eaData,
    eaText,
    eaOpen,
    eaRefresh,
    eaEditText,
    eaNew,
    eaDelete,
    eaModify,
    eaRename,
    eaSave,
    eaCancel
};
enum TEDirtyState { esOld, esChildModified, esModified, esNew, esDeleted };
enum TELockState {
    lsNone,
    lsUsing,
    lsLoading,
    lsModifying,
    lsCreating,
    lsDestroying,
    lsSaving,
    lsCanceling,
    lsValidating,
    lsPropagating
};
enum TEValidState { vsValid, vsPending, vsInvalid };
enum TEChangeType {
    exAttributes,
    exProperties,
    exActiveChanging,
    exActiveChanged,
    exDirtyState,
    exValid,
    exConnect,
    exDisconnect,
    exName,
    exOrder,
    exSelect,
    exWarning,
    exDestroy
};
enum TEAcceptType { atCopy, atMove, atLink };
enum TEnabledState { enDisabled, enEnabled, enNotPresent };
enum TEWarning { ewNone, ewMetadataLoss, ewDataLoss };
enum TEReference { erReference, erReferenceBy };
enum TValueClass { vcUnknown, vcOther, vcNumber, vcString, vcDate };

// A set of enumeration values: bit n stands for the n-th value.
template <typename E, typename Bits = std::uint16_t>
class TESet {
public:
    constexpr TESet() = default;
    constexpr TESet(std::initializer_list<E> values)
    {
        for (E e : values) bits_ |= Bits(Bits(1) << int(e));
    }
    static constexpr TESet fromBits(Bits bits)
    {
        TESet s;
        s.bits_ = bits;
        return s;
    }
    constexpr Bits bits() const { return bits_; }
    constexpr bool contains(E e) const { return bits_ & (Bits(1) << int(e)); }
    constexpr bool isEmpty() const { return bits_ == 0; }
    constexpr TESet& operator+=(TESet o)
    {
        bits_ |= o.bits_;
        return *this;
    }
    constexpr TESet& operator-=(TESet o)
    {
        bits_ &= Bits(~o.bits_);
        return *this;
    }
    constexpr TESet& operator*=(TESet o)
    {
        bits_ &= o.bits_;
        return *this;
    }
    friend constexpr TESet operator+(TESet a, TESet b) { return a += b; }
    friend constexpr TESet operator-(TESet a, TESet b) { return a -= b; }
    friend constexpr TESet operator*(TESet a, TESet b) { return a *= b; }
    friend constexpr bool operator==(TESet a, TESet b) { return a.bits_ == b.bits_; }

private:
    Bits bits_ = 0;
};

using TExploreAttributes = TESet<TExploreAttribute>;
using TEDirtyStates = TESet<TEDirtyState>;
using TELockStates = TESet<TELockState>;
using TEAcceptTypes = TESet<TEAcceptType>;
using TEReferences = TESet<TEReference>;
using TValueClasses = TESet<TValueClass>;

// The explorer's messages.
namespace Res {
inline const QString SErrorNotSupported = QStringLiteral("Operation not supported");
inline const QString SErrorInvalidName = QStringLiteral("\"%s\" is not a valid name");
inline const QString SErrorNameNotUnique = QStringLiteral("\"%s\" is not a unique name");
inline const QString SErrorNoProperty = QStringLiteral("Property %s does not exist");
inline const QString SErrorNoObject = QStringLiteral("Object %s does not exist");
inline const QString SErrorInternal = QStringLiteral("Internal error");
inline const QString SErrorMapping = QStringLiteral("Mapping error");
inline const QString SErrorCannotEdit = QStringLiteral("Cannot edit %s");
inline const QString SErrorBadValue = QStringLiteral("%s cannot have a value of %s");
inline const QString SErrorNoValue = QStringLiteral("A value must be specified for %s");
inline const QString SErrorValueBelowMin = QStringLiteral("%s must be at least %s");
inline const QString SErrorValueAboveMax = QStringLiteral("%s must be no greater than %s");
inline const QString SErrorFieldMismatch = QStringLiteral("Field mismatch between %s = %s(%d) and DB %s = %s(%d)");
} // namespace Res

// Every error of the explorer.
class CLASSICDBBROWSER_EXPORT ERuDError : public Exception {
public:
    explicit ERuDError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("ERuDError"); }
};

// Abandons one object's save or cancel without a message; saving and
// cancelling children skip such an object.
class CLASSICDBBROWSER_EXPORT EAbortOp : public EAbort {
public:
    EAbortOp() : EAbort(QString()) {}
    QString ClassName() const override { return QStringLiteral("EAbortOp"); }
};

// The raise marker: an error-list value that is not a list.
CLASSICDBBROWSER_EXPORT extern TStringList* const ErrorsRaiseMarker;
// True for the two raising forms of an error list (none, the raise marker).
inline bool IsRaiseMode(const TStringList* errors) { return errors == nullptr || errors == ErrorsRaiseMarker; }

[[noreturn]] CLASSICDBBROWSER_EXPORT void RuDError(const QString& message);
// Raises "message: context".
[[noreturn]] CLASSICDBBROWSER_EXPORT void RuDErrorCxt(const QString& message, const QString& context);
[[noreturn]] CLASSICDBBROWSER_EXPORT void RuDErrorFmt(const QString& format, std::initializer_list<TVarRec> args);
// A new error with the formatted text, not raised; the caller owns it.
CLASSICDBBROWSER_EXPORT ERuDError* ERuD(const QString& format, std::initializer_list<TVarRec> args);
// Takes the error (which may be none): raises it in raise mode, else adds
// its message to the list with the object attached (an explore object or a
// property, as its TEChangeSource) and releases it.
CLASSICDBBROWSER_EXPORT void LogERuD(TStringList* errors, TEChangeSource* object, ERuDError* error);
CLASSICDBBROWSER_EXPORT void LogERuD(TStringList* errors, TExploreObject* object, ERuDError* error);
inline void LogERuD(TStringList* errors, std::nullptr_t, ERuDError* error)
{
    LogERuD(errors, static_cast<TEChangeSource*>(nullptr), error);
}
// Raises EAbortOp.
[[noreturn]] CLASSICDBBROWSER_EXPORT void AbortOp();

// The attribute set that a code text makes of the start set: "+" adds
// (the initial mode), "-" removes, and the letters A T O F E N D M R S C
// stand for eaData ... eaCancel; other characters are ignored.
CLASSICDBBROWSER_EXPORT TExploreAttributes GetObjectAttrs(const QString& code, TExploreAttributes start);
// The category of a name, without regard to case; "" is ecNone.  Any other
// text raises "Mapping error: <text> not found in AnsiString list".
CLASSICDBBROWSER_EXPORT TECategory GetCategory(const QString& name);
// Strips at most 9 trailing decimal digits from the name and returns their
// value (0 when there are none).
CLASSICDBBROWSER_EXPORT int GetBaseName(QString& name);

} // namespace DbExplIF
