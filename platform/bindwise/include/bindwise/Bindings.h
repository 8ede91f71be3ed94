// Bindwise, the binding-expression engine: scopes that bind names to
// values and methods, and expressions evaluated over a scope.
//
//     auto names = std::make_shared<TDictionaryScope>();
//     names->Map("Connection", WrapObject(connection));
//     auto scope = std::make_shared<TNestedScope>(TBindingMethodsFactory::GetMethodScope(), names);
//     TValue v = TBindings::CreateExpression(scope, "UpperCase(Connection.Name) = \"MAIN\"")->Evaluate();
//
// Objects are reached through Qt's meta-object: a member is a property, a
// call is an invokable method with as many parameters as arguments, and
// "X.M[a]" calls M with a (an indexed property).  Member and method names
// match exactly first, then ignoring case.  Arguments convert to bool,
// integer types, QString, QVariant and pointers to QObject classes;
// results of those types (and void, the empty value) come back as values.
#pragma once

#include "bindwise/Export.h"
#include "bindwise/Expression.h"
#include "rtl/Value.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace bindwise {

// A built-in method: its arguments in order give its value.
using TBindingMethod = std::function<TValue(const QList<TValue>& args)>;

// Names a scope binds: values and methods.
class BINDWISE_EXPORT IScope {
public:
    virtual ~IScope();
    virtual bool Lookup(const QString& name, TValue& value) const = 0;
    virtual const TBindingMethod* LookupMethod(const QString& name) const;
};
using TScopePtr = std::shared_ptr<const IScope>;

// Names bound to values; binding a name twice raises EListError (the class
// library's duplicate-item error).  Names compare exactly.
class BINDWISE_EXPORT TDictionaryScope : public IScope {
public:
    void Map(const QString& name, const TValue& value);
    bool Contains(const QString& name) const { return values_.contains(name); }
    bool Lookup(const QString& name, TValue& value) const override;

private:
    QHash<QString, TValue> values_;
};

// Methods by name (ignoring case).
class BINDWISE_EXPORT TMethodScope : public IScope {
public:
    void Add(const QString& name, TBindingMethod method);
    bool Lookup(const QString& name, TValue& value) const override;
    const TBindingMethod* LookupMethod(const QString& name) const override;

private:
    QHash<QString, TBindingMethod> methods_; // by lower-case name
};

// The inner scope first, then the outer.
class BINDWISE_EXPORT TNestedScope : public IScope {
public:
    TNestedScope(TScopePtr outer, TScopePtr inner) : outer_(std::move(outer)), inner_(std::move(inner)) {}
    bool Lookup(const QString& name, TValue& value) const override;
    const TBindingMethod* LookupMethod(const QString& name) const override;

private:
    TScopePtr outer_, inner_;
};

namespace TBindingMethodsFactory {
// The engine's built-in methods:
//   IfThen(condition, a[, b])  a when the Boolean condition holds, else b (or empty)
//   IfAny(c1, c2, ...)         True when any Boolean argument is True
//   UpperCase(s)               the string in upper case
BINDWISE_EXPORT TScopePtr GetMethodScope();
} // namespace TBindingMethodsFactory

// An object as a value whose members the expressions reach.
BINDWISE_EXPORT TValue WrapObject(QObject* object);

// One expression over one scope.  The text's parse is kept by the text
// and shared (a parse holds no state of an evaluation).
class BINDWISE_EXPORT TBindingExpression {
public:
    TBindingExpression(TScopePtr scope, QString text);
    const QString& Text() const { return text_; }
    // Raises EBindingError (naming the expression) on bad text or a failed
    // lookup; exceptions of called methods pass through.
    TValue Evaluate() const;

private:
    TScopePtr scope_;
    QString text_;
};

namespace TBindings {
BINDWISE_EXPORT std::unique_ptr<TBindingExpression> CreateExpression(TScopePtr scope, const QString& text);
} // namespace TBindings

// Evaluates a parse tree over a scope; errors name `text`.
BINDWISE_EXPORT TValue Evaluate(const Node& tree, const IScope& scope, const QString& text);

} // namespace bindwise
