// Bindwise's scopes, built-in methods, object access and evaluation (see
// Bindings.h).
#include "bindwise/Bindings.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QMutex>
#include <QVariant>

namespace bindwise {

// Evaluates expressions by walking their parse tree over a scope. TBindingExpression::Evaluate
// gets the tree from a mutex-guarded cache shared by all expressions, and Evaluator recurses
// through it. Plain names and free calls are asked of the scope; members, object calls and indexed
// members go to a QObject through its meta-object, with toVariant converting arguments on the way
// in and fromVariant results on the way out. Built-in methods raise errors that know only the
// method, and Evaluator adds the expression.
IScope::~IScope() = default;
// A scope of values alone need not override this; null means that the name is not bound as a
// method.
const TBindingMethod* IScope::LookupMethod(const QString&) const { return nullptr; }

void TDictionaryScope::Map(const QString& name, const TValue& value)
{
    // Checked first, because QHash::insert would silently replace the earlier value.
    if (values_.contains(name))
        throw EListError(QStringLiteral("Duplicates not allowed: \"%1\" is bound already").arg(name));
    values_.insert(name, value);
}

// A miss leaves `value` untouched.
bool TDictionaryScope::Lookup(const QString& name, TValue& value) const
{
    const auto it = values_.constFind(name);
    if (it == values_.constEnd()) return false;
    value = *it;
    return true;
}

void TMethodScope::Add(const QString& name, TBindingMethod method)
{
    // "IfThen" and "IFTHEN" share the key "ifthen", so a later Add replaces the earlier method.
    // LookupMethod must fold the name the same way.
    methods_.insert(name.toLower(), std::move(method));
}
bool TMethodScope::Lookup(const QString&, TValue&) const { return false; }
const TBindingMethod* TMethodScope::LookupMethod(const QString& name) const
{
    const auto it = methods_.constFind(name.toLower());
    // The pointer leads into the hash and holds only until methods_ changes.
    return it == methods_.constEnd() ? nullptr : &*it;
}

bool TNestedScope::Lookup(const QString& name, TValue& value) const
{
    // A null scope is skipped. The outer scope is asked only when the inner one lacks the name, so
    // inner names hide outer ones.
    return (inner_ && inner_->Lookup(name, value)) || (outer_ && outer_->Lookup(name, value));
}

const TBindingMethod* TNestedScope::LookupMethod(const QString& name) const
{
    // Methods are searched apart from values: an inner value does not hide an outer method of the
    // same name.
    if (const TBindingMethod* m = inner_ ? inner_->LookupMethod(name) : nullptr) return m;
    return outer_ ? outer_->LookupMethod(name) : nullptr;
}

namespace {

// The expression's text is not known here; Evaluator::eval catches this error and raises it again
// with the text.
[[noreturn]] void argumentError(const QString& method, const QString& what)
{
    throw EBindingError(QStringLiteral("%1: %2").arg(method, what));
}

bool booleanArgument(const QString& method, const QList<TValue>& args, int i)
{
    if (!args[i].IsBoolean())
        argumentError(
            method, QStringLiteral("argument %1 is %2, not Boolean").arg(i + 1).arg(TValue::KindName(args[i].kind())));
    return args[i].AsBoolean();
}

} // namespace

TScopePtr TBindingMethodsFactory::GetMethodScope()
{
    // Built on the first call and shared by every caller; the pointer to const keeps them from
    // adding methods.
    static const TScopePtr scope = [] {
        auto s = std::make_shared<TMethodScope>();
        s->Add(QStringLiteral("IfThen"), [](const QList<TValue>& args) {
            if (args.size() < 2 || args.size() > 3)
                argumentError(QStringLiteral("IfThen"), QStringLiteral("takes 2 or 3 arguments"));
            // Both branches were evaluated before the call, so an error in the branch not taken
            // still fails the expression.
            if (booleanArgument(QStringLiteral("IfThen"), args, 0)) return args[1];
            return args.size() == 3 ? args[2] : TValue();
        });
        s->Add(QStringLiteral("IfAny"), [](const QList<TValue>& args) {
            bool any = false;
            // The check stands left of ||, so arguments after a True one are still checked:
            // IfAny(True, 1) raises. Without arguments the result is False.
            for (int i = 0; i < args.size(); ++i) any = booleanArgument(QStringLiteral("IfAny"), args, i) || any;
            return TValue(any);
        });
        s->Add(QStringLiteral("UpperCase"), [](const QList<TValue>& args) {
            if (args.size() != 1 || !args[0].IsString())
                argumentError(QStringLiteral("UpperCase"), QStringLiteral("takes one string"));
            return TValue(args[0].AsString().toUpper());
        });
        return TScopePtr(s);
    }();
    return scope;
}

TValue WrapObject(QObject* object) { return TValue(object); }

namespace {

// Qt's value of a property or a method's result as a value.
TValue fromVariant(const QVariant& v, const QString& what)
{
    const QMetaType t = v.metaType();
    // A void method's result arrives here as an invalid variant and becomes the empty value.
    if (!t.isValid() || t.id() == QMetaType::Void) return {};
    // Tested by flag before the switch, since each pointer-to-QObject type has a type id of its
    // own.
    if (t.flags() & QMetaType::PointerToQObject) return TValue(*static_cast<QObject* const*>(v.constData()));
    switch (t.id()) {
    case QMetaType::Bool: return TValue(v.toBool());
    // These widths all fit the 64-bit integer. Types without a case, such as ULongLong, end in the
    // error below.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong: return TValue(v.toLongLong());
    case QMetaType::QString: return TValue(v.toString());
    case QMetaType::QVariant: return fromVariant(v.value<QVariant>(), what);
    default: break;
    }
    throw EBindingError(
        QStringLiteral("%1 is of type %2, which an expression cannot use").arg(what, QString::fromLatin1(t.name())));
}

// A value as Qt's value of type `t`; false when it does not fit.
bool toVariant(const TValue& value, const QMetaType& t, QVariant& out)
{
    // Starts as a default value of type `t`, which gives the pointer branch a slot to write into.
    out = QVariant(t);
    if (t.flags() & QMetaType::PointerToQObject) {
        if (!value.IsObject()) return false;
        QObject* o = value.AsObject();
        // Nil fits any object pointer; another object must be of the parameter's class or derive
        // from it.
        if (o && t.metaObject() && !o->metaObject()->inherits(t.metaObject())) return false;
        *static_cast<QObject**>(out.data()) = o;
        return true;
    }
    switch (t.id()) {
    case QMetaType::Bool:
        if (!value.IsBoolean()) return false;
        out = QVariant(value.AsBoolean());
        return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
        if (!value.IsInteger()) return false;
        if (t.id() == QMetaType::Int) {
            // Refused rather than cut: 2147483648 does not fit an int parameter but does fit a
            // qint64 one.
            if (value.AsInteger() < std::numeric_limits<int>::min()
                || value.AsInteger() > std::numeric_limits<int>::max())
                return false;
            out = QVariant(int(value.AsInteger()));
        } else {
            out = QVariant(qlonglong(value.AsInteger()));
        }
        return true;
    case QMetaType::QString:
        if (!value.IsString()) return false;
        out = QVariant(value.AsString());
        return true;
    case QMetaType::QVariant:
        switch (value.kind()) {
        case TValue::Kind::Empty: out = QVariant::fromValue(QVariant()); break;
        case TValue::Kind::Boolean: out = QVariant::fromValue(QVariant(value.AsBoolean())); break;
        case TValue::Kind::Integer: out = QVariant::fromValue(QVariant(qlonglong(value.AsInteger()))); break;
        case TValue::Kind::String: out = QVariant::fromValue(QVariant(value.AsString())); break;
        case TValue::Kind::Object: out = QVariant::fromValue(QVariant::fromValue(value.AsObject())); break;
        }
        return true;
    default: return false;
    }
}

class Evaluator {
public:
    // Keeps references only, so the scope and the text must outlive the evaluator.
    Evaluator(const IScope& scope, const QString& text) : scope_(scope), text_(text) {}

    TValue eval(const Node& n)
    {
        switch (n.kind) {
        case Node::Kind::Name: {
            TValue v;
            if (!scope_.Lookup(n.text, v)) fail(QStringLiteral("\"%1\" is not found").arg(n.text));
            return v;
        }
        case Node::Kind::String: return TValue(n.text);
        case Node::Kind::Integer: return TValue(n.integer);
        case Node::Kind::Nil: return TValue(nullptr);
        case Node::Kind::True: return TValue(true);
        case Node::Kind::False: return TValue(false);
        case Node::Kind::Member: return member(object(*n.args[0], n.text), n.text);
        case Node::Kind::Call: {
            QList<TValue> args;
            // Arguments are evaluated before the object in args[0], so when both would fail, the
            // argument's error is the one raised.
            for (size_t i = n.object ? 1 : 0; i < n.args.size(); ++i) args << eval(*n.args[i]);
            if (n.object) return call(object(*n.args[0], n.text), n.text, args);
            const TBindingMethod* m = scope_.LookupMethod(n.text);
            if (!m) fail(QStringLiteral("method \"%1\" is not found").arg(n.text));
            // Only EBindingError is caught, to add the expression; other exceptions pass through.
            // As fail() never returns, control cannot run on into the Index case.
            try {
                return (*m)(args);
            } catch (const EBindingError& e) {
                fail(e.Message());
            }
        }
        case Node::Kind::Index: {
            const Node& m = *n.args[0];
            // The indexed member is not read as a property: its own object is evaluated, before
            // the indices, and the member's name is called as a method.
            QObject* o = object(*m.args[0], m.text);
            QList<TValue> args;
            for (size_t i = 1; i < n.args.size(); ++i) args << eval(*n.args[i]);
            return call(o, m.text, args);
        }
        case Node::Kind::Equal:
        case Node::Kind::NotEqual: {
            // Both sides are always evaluated, but C++ does not fix which comes first.
            const bool same = eval(*n.args[0]) == eval(*n.args[1]);
            return TValue(n.kind == Node::Kind::Equal ? same : !same);
        }
        }
        fail(QStringLiteral("unknown node"));
    }

private:
    [[noreturn]] void fail(const QString& what) const
    {
        throw EBindingError(QStringLiteral("Expression %1: %2").arg(Quoted(text_), what));
    }

    // The object whose member `member` is asked.
    QObject* object(const Node& n, const QString& member)
    {
        // A value that is no object and a nil object get different messages; callers can rely on a
        // non-null result.
        const TValue v = eval(n);
        if (!v.IsObject())
            fail(QStringLiteral("\"%1\" is asked of a %2 value").arg(member, TValue::KindName(v.kind())));
        QObject* o = v.AsObject();
        if (!o) fail(QStringLiteral("\"%1\" is asked of nil").arg(member));
        return o;
    }

    // Tries the exact property name, then the first property that matches ignoring case, then a
    // method without arguments. A property therefore wins over a method even when only the method
    // matches in case.
    TValue member(QObject* o, const QString& name)
    {
        const QMetaObject* mo = o->metaObject();
        const QByteArray latin = name.toLatin1();
        int index = mo->indexOfProperty(latin.constData());
        // The index < 0 condition skips the loop after an exact hit and ends it at the first loose
        // one.
        for (int i = 0; index < 0 && i < mo->propertyCount(); ++i)
            if (QString::fromLatin1(mo->property(i).name()).compare(name, Qt::CaseInsensitive) == 0) index = i;
        if (index < 0) {
            // A method without arguments may be read as a member.
            if (findMethod(mo, name, 0) >= 0) return call(o, name, {});
            fail(QStringLiteral("%1 has no member \"%2\"").arg(QString::fromLatin1(mo->className()), name));
        }
        return fromVariant(mo->property(index).read(o), QStringLiteral("Member \"%1\"").arg(name));
    }

    // Gives the index of a public slot or invokable method with exactly `argc` parameters, or -1.
    // An exact name returns at once; the first match ignoring case is kept in case none follows.
    // Parameter types play no part: of two overloads with equal counts the lower index wins, and
    // call() may then refuse the arguments.
    static int findMethod(const QMetaObject* mo, const QString& name, qsizetype argc)
    {
        int loose = -1;
        for (int i = 0; i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            if ((m.methodType() != QMetaMethod::Method && m.methodType() != QMetaMethod::Slot)
                || m.access() != QMetaMethod::Public || m.parameterCount() != argc)
                continue;
            const QString n = QString::fromLatin1(m.name());
            if (n == name) return i;
            if (loose < 0 && n.compare(name, Qt::CaseInsensitive) == 0) loose = i;
        }
        return loose;
    }

    TValue call(QObject* o, const QString& name, const QList<TValue>& args)
    {
        const QMetaObject* mo = o->metaObject();
        const int index = findMethod(mo, name, args.size());
        if (index < 0)
            fail(QStringLiteral("%1 has no method \"%2\" with %3 arguments")
                     .arg(QString::fromLatin1(mo->className()), name)
                     .arg(args.size()));
        const QMetaMethod m = mo->method(index);
        // Sized once and not resized, because argv keeps pointers into its elements.
        QList<QVariant> values(args.size());
        // Qt's call convention puts the result in slot 0 and the arguments after it, so two
        // arguments take three slots.
        std::vector<void*> argv(size_t(args.size()) + 1, nullptr);
        for (int i = 0; i < args.size(); ++i) {
            if (!toVariant(args[i], m.parameterMetaType(i), values[i]))
                fail(QStringLiteral("argument %1 of \"%2\" cannot be a %3 value")
                         .arg(i + 1)
                         .arg(name, TValue::KindName(args[i].kind())));
            // Taken after toVariant, which replaces the variant and with it the storage.
            argv[size_t(i) + 1] = values[i].data();
        }
        QVariant result;
        // For void, argv[0] stays null and `result` invalid, which fromVariant turns into the
        // empty value.
        if (m.returnMetaType().isValid() && m.returnMetaType().id() != QMetaType::Void) {
            result = QVariant(m.returnMetaType());
            argv[0] = result.data();
        }
        // Runs the method directly in the calling thread, whichever thread the object belongs to.
        QMetaObject::metacall(o, QMetaObject::InvokeMetaMethod, m.methodIndex(), argv.data());
        return fromVariant(result, QStringLiteral("The result of \"%1\"").arg(name));
    }

    const IScope& scope_;
    const QString& text_;
};

// Parses by text, once: a parse is read-only and shared.
std::shared_ptr<const Node> parsed(const QString& text)
{
    static QMutex lock;
    static QHash<QString, std::shared_ptr<const Node>> cache;
    constexpr qsizetype kKept = 1024;
    {
        QMutexLocker l(&lock);
        if (auto it = cache.constFind(text); it != cache.constEnd()) return *it;
    }
    // Parsed without the lock, so two threads may parse the same text at once; the later insert
    // replaces an equal tree. Bad text throws here and is not cached.
    std::shared_ptr<const Node> tree = Parse(text);
    QMutexLocker l(&lock);
    // At 1024 texts the whole cache is dropped, and the next one starts it anew. Trees in use live
    // on through their shared pointers.
    if (cache.size() >= kKept) cache.clear();
    cache.insert(text, tree);
    return tree;
}

} // namespace

TValue Evaluate(const Node& tree, const IScope& scope, const QString& text)
{
    return Evaluator(scope, text).eval(tree);
}

TBindingExpression::TBindingExpression(TScopePtr scope, QString text) : scope_(std::move(scope)), text_(std::move(text))
{}

TValue TBindingExpression::Evaluate() const
{
    // The local pointer keeps the tree alive if a called method or another thread empties the
    // cache meanwhile.
    const std::shared_ptr<const Node> tree = parsed(text_);
    static const TDictionaryScope none;
    // With a null scope, literals still evaluate, while every name is reported as not found.
    return bindwise::Evaluate(*tree, scope_ ? *scope_ : static_cast<const IScope&>(none), text_);
}

// The text is not parsed yet: bad text raises at the first Evaluate().
std::unique_ptr<TBindingExpression> TBindings::CreateExpression(TScopePtr scope, const QString& text)
{
    return std::make_unique<TBindingExpression>(std::move(scope), text);
}

} // namespace bindwise
