// C++ units as testable code objects over the declaration tree.
#include "testwizards/CppParser.h"

#include <QHash>
#include <QList>

EUnitTestCallError::~EUnitTestCallError() = default;

namespace CppParser {

namespace {

// One mask for two uses: TClassDecl counts with it to decide whether a class starts enabled, and
// methods() filters with it. Keep both on the same mask so that the state and the list agree.
constexpr int kTestable = 0x28000000;

// The base of the object model: the dispatch operations are not there.
class TDispatchStub : public TInterfacedObject {
protected:
    HResult stubTypeInfoCount(int& Count)
    {
        Count = 0;
        return E_NOTIMPL;
    }
};

// Repeated in each class because the stub base does not derive from the interfaces, and a function
// in one base does not override a virtual of another. Output values are cleared where there is one
// to clear, except the list of ids, which is left as it came.
#define KX_DISPATCH_STUB                                                                                               \
    HResult GetTypeInfoCount(int& Count) override { return stubTypeInfoCount(Count); }                                 \
    HResult GetTypeInfo(int, int, void*& TypeInfo) override                                                            \
    {                                                                                                                  \
        TypeInfo = nullptr;                                                                                            \
        return E_NOTIMPL;                                                                                              \
    }                                                                                                                  \
    HResult GetIDsOfNames(const TGUID&, const QStringList&, int, QList<int>&) override { return E_NOTIMPL; }           \
    HResult Invoke(int, const TGUID&, int, int, void*, void*) override { return E_NOTIMPL; }

// One method of a class, seen through two interfaces on the same object. Texts that come from the
// declaration are fetched on first request and then kept, each with its own flag, since an empty
// text is a valid result.
class TMethodDecl : public TDispatchStub, public ICppMethodDecl, public ITestableCodeObject {
public:
    KX_INTERFACES(ICppMethodDecl, ITestableCodeObject)
    KX_DISPATCH_STUB
    TMethodDecl(IPtr<IBaseDecl> Method, QString Name) : FName(std::move(Name)), FMethod(std::move(Method)) {}

    // ITestableCodeObject
    HResult Get_Name(QString& Value) override
    {
        return UTGuard([&] { Value = FName; });
    }
    HResult Get_Enabled(bool& Value) override
    {
        return UTGuard([&] { Value = FEnabled; });
    }
    HResult Set_Enabled(bool Value) override
    {
        return UTGuard([&] { FEnabled = Value; });
    }
    // IMethodDecl
    HResult Get_Parameters(IPtr<IMethodParamCollection>& Value) override
    {
        // Parameters are not supplied: the call succeeds with a null collection, so a caller has
        // to test the pointer as well as the status.
        return UTGuard([&] { Value.reset(); });
    }
    HResult Get_ReturnType(QString& Value) override
    {
        return UTGuard([&] { Value = returnType(); });
    }
    HResult Get_OverloadIndex(int& Value) override
    {
        // Zero means that the name occurs once in its class; overloads are numbered from 1.
        return UTGuard([&] { Value = FOverloadIndex; });
    }
    HResult Get_Signature(QString& Value) override
    {
        return UTGuard([&] {
            if (!FHasSignature) {
                // With \"int\" as return type, \"Add\" as name and \"(int)\" from getData(1) this
                // gives \"int Add(int)\". The flag is set after the text is complete, so a call
                // that throws here is tried again next time.
                FSignature = returnType() + QLatin1Char(' ') + FName + FMethod->getData(1);
                FHasSignature = true;
            }
            Value = FSignature;
        });
    }
    // ICppMethodDecl
    HResult SetOverloadIndex(int Index) override
    {
        return UTGuard([&] { FOverloadIndex = Index; });
    }
    HResult GetName(QString& Value) override { return Get_Name(Value); }

    const QString& name() const { return FName; }
    void setOverload(int Index) { FOverloadIndex = Index; }

private:
    QString returnType()
    {
        if (!FHasReturnType) {
            FReturnType = FMethod->getData(2);
            FHasReturnType = true;
        }
        return FReturnType;
    }
    QString FName;
    bool FEnabled = true;
    IPtr<IBaseDecl> FMethod;
    int FOverloadIndex = 0;
    QString FSignature;
    bool FHasSignature = false;
    QString FReturnType;
    bool FHasReturnType = false;
};

class TMethodDeclCollection : public TDispatchStub, public IMethodDeclCollection {
public:
    KX_INTERFACES(IMethodDeclCollection)
    KX_DISPATCH_STUB
    explicit TMethodDeclCollection(IPtr<IScope> Class) : FClass(std::move(Class)) {}
    HResult Get_Count(int& Value) override
    {
        return UTGuard([&] { Value = int(methods().size()); });
    }
    HResult Get_Item(int Index, IPtr<IMethodDecl>& Value) override
    {
        // The guard reports on the lambda as a whole, so a bad index travels in a variable of its
        // own. A failure from the guard takes precedence, and Value is left untouched for a bad
        // index.
        HResult result = S_OK;
        const HResult guarded = UTGuard([&] {
            const auto& list = methods();
            if (Index < 0 || Index >= list.size()) {
                result = E_INVALIDARG;
                return;
            }
            Value = IPtr<IMethodDecl>(static_cast<ICppMethodDecl*>(list[Index].get()));
        });
        return guarded != S_OK ? guarded : result;
    }

private:
    const QList<IPtr<TMethodDecl>>& methods()
    {
        if (built_) return FMethodColl;
        // Set before the scan, so the declarations are gone through at most once.
        built_ = true;
        QHash<QString, int> counts;
        for (int i = 0; i < FClass->getDeclarationCount(); ++i) {
            const auto decl = FClass->getDeclaration(i);
            // Skipped declarations leave no gap, so an index in this list is not the index of the
            // declaration in the class.
            if (!decl || !decl->hasFlag(kTestable)) continue;
            const QString name = decl->getName();
            FMethodColl.append(IPtr<TMethodDecl>(new TMethodDecl(decl, name)));
            ++counts[name];
        }
        // Names that occur once are dropped, which leaves their methods at overload index 0. erase
        // returns the next entry, so the loop header has no step of its own.
        for (auto it = counts.begin(); it != counts.end();) it = it.value() == 1 ? counts.erase(it) : std::next(it);
        // Runs backwards while the count falls, which numbers overloads in declaration order: with
        // three methods of one name the last gets 3, the middle one 2 and the first 1.
        for (qsizetype i = FMethodColl.size() - 1; i >= 0; --i) {
            const auto found = counts.find(FMethodColl[i]->name());
            if (found == counts.end()) continue;
            FMethodColl[i]->setOverload(found.value());
            --found.value();
        }
        return FMethodColl;
    }
    IPtr<IScope> FClass;
    QList<IPtr<TMethodDecl>> FMethodColl;
    bool built_ = false;
};

class TClassDecl : public TDispatchStub, public ITestableCodeObject, public IClassDecl {
public:
    KX_INTERFACES(ITestableCodeObject, IClassDecl)
    KX_DISPATCH_STUB
    explicit TClassDecl(IPtr<IScope> Class)
        : FName(Class->getName()), FEnabled(Class->getDeclarationCount_2(kTestable) > 0), FClass(std::move(Class))
    {}
    HResult Get_Name(QString& Value) override
    {
        return UTGuard([&] { Value = FName; });
    }
    HResult Get_Enabled(bool& Value) override
    {
        return UTGuard([&] { Value = FEnabled; });
    }
    // Changes this flag alone; the methods of the class keep their own.
    HResult Set_Enabled(bool Value) override
    {
        return UTGuard([&] { FEnabled = Value; });
    }
    HResult Get_ClassNamespace(QString& Value) override
    {
        return UTGuard([&] { Value = FClass->getFullScopeName(); });
    }
    HResult Get_Methods(IPtr<IMethodDeclCollection>& Value) override
    {
        return UTGuard([&] {
            // The same collection is handed out on every later call, so an enabled flag or
            // overload index set on a method is still there when the caller asks again.
            if (!FMethodColl) FMethodColl = IPtr<IMethodDeclCollection>(new TMethodDeclCollection(FClass));
            Value = FMethodColl;
        });
    }

private:
    // The order of these fields matters: the constructor reads name and state through its
    // parameter and then moves the parameter into FClass. With FClass declared first, the other
    // two would read a pointer already moved away.
    QString FName;
    bool FEnabled;
    IPtr<IScope> FClass;
    IPtr<IMethodDeclCollection> FMethodColl;
};

class TClassDeclCollection : public TDispatchStub, public IClassDeclCollection {
public:
    KX_INTERFACES(IClassDeclCollection)
    KX_DISPATCH_STUB
    explicit TClassDeclCollection(IPtr<IScope> Scope) : FScope(std::move(Scope)) {}
    HResult Get_Count(int& Value) override
    {
        return UTGuard([&] { Value = int(classes().size()); });
    }
    HResult Get_Item(int Index, IPtr<IClassDecl>& Value) override
    {
        HResult result = S_OK;
        const HResult guarded = UTGuard([&] {
            const auto& list = classes();
            if (Index < 0 || Index >= list.size()) {
                result = E_INVALIDARG;
                return;
            }
            Value = list[Index];
        });
        return guarded != S_OK ? guarded : result;
    }

private:
    // Namespaces nest no deeper than kMaxDepth and no more than kMaxScopes
    // of them are walked: a library that reports a scope inside itself ends
    // here instead of in an endless walk.
    static constexpr int kMaxDepth = 256;
    static constexpr int kMaxScopes = 4096;
    // Lists classes in the order they are met and enters a namespace at its place among them. The
    // visit count is shared by the whole walk and includes the starting scope. Reaching a limit
    // raises no error: the list just ends up shorter.
    void walk(const IPtr<IScope>& Scope, int Depth = 0)
    {
        if (Depth > kMaxDepth || ++visits_ > kMaxScopes) return;
        for (int i = 0; i < Scope->getDeclarationCount(); ++i) {
            const auto decl = Scope->getDeclaration(i);
            if (!decl) continue;
            const int flags = decl->getFlags();
            // Tested before the rest, so such a declaration is neither listed nor entered.
            if (flags & 0x1) continue;
            const auto scope = Supports<IScope>(decl);
            // Listing and entering are separate decisions. Flags of 0x204 with a scope are listed
            // and also walked, 0x404 is neither, and 0x600 is walked without being listed.
            if (!(flags & 0x400) && (flags & (0x4 | 0x10)) && scope)
                FClassColl.append(IPtr<IClassDecl>(static_cast<IClassDecl*>(new TClassDecl(scope))));
            if ((flags & 0x200) && scope) walk(scope, Depth + 1);
        }
    }
    const QList<IPtr<IClassDecl>>& classes()
    {
        if (!built_) {
            built_ = true;
            // Without a scope the list stays empty and the count is 0, which is not an error.
            if (FScope) walk(FScope);
        }
        return FClassColl;
    }
    IPtr<IScope> FScope;
    QList<IPtr<IClassDecl>> FClassColl;
    bool built_ = false;
    int visits_ = 0;
};

// Reports no imports. Get_Item answers null for any index, where the other collections return
// E_INVALIDARG for one out of range.
class TNamespaceImportCollection : public TDispatchStub, public INamespaceImportCollection {
public:
    KX_INTERFACES(INamespaceImportCollection)
    KX_DISPATCH_STUB
    HResult Get_Count(int& Value) override
    {
        return UTGuard([&] { Value = 0; });
    }
    HResult Get_Item(int, IPtr<INamespaceImport>& Value) override
    {
        return UTGuard([&] { Value.reset(); });
    }
};

class TUnitTestUnit : public TDispatchStub, public IUnitTestUnit {
public:
    KX_INTERFACES(IUnitTestUnit)
    KX_DISPATCH_STUB
    explicit TUnitTestUnit(IPtr<ISymbolManager> SymbolManager) : FSymbolManager(std::move(SymbolManager)) {}
    HResult Get_Classes(IPtr<IClassDeclCollection>& Value) override
    {
        return UTGuard([&] {
            // A missing symbol manager is passed on as a null scope, so the caller still gets a
            // collection, an empty one.
            if (!FClassColl)
                FClassColl = IPtr<IClassDeclCollection>(
                    new TClassDeclCollection(FSymbolManager ? FSymbolManager->getGlobalScope() : IPtr<IScope>()));
            Value = FClassColl;
        });
    }
    HResult Get_Imports(IPtr<INamespaceImportCollection>& Value) override
    {
        return UTGuard([&] {
            if (!FNamespaceColl) FNamespaceColl = IPtr<INamespaceImportCollection>(new TNamespaceImportCollection);
            Value = FNamespaceColl;
        });
    }

private:
    // The parser of the file: its result lives as long as the unit does.
    IPtr<ISymbolManager> FSymbolManager;
    IPtr<IClassDeclCollection> FClassColl;
    IPtr<INamespaceImportCollection> FNamespaceColl;
};

class TCppUnitParser : public TInterfacedObject, public ICppUnitParser {
public:
    KX_INTERFACES(ICppUnitParser)
    IPtr<IUnitTestUnit> ParseUnit(const QString& FileName) override
    {
        // Created at the first parse and kept for further files.
        if (!FDefaultFactory) FDefaultFactory = CppParserImporter::CoDefaultFactory::Create();
        const auto parser = FDefaultFactory->getcstructscan(FileName);
        // No scanner for the file means a null unit, which the caller has to check for.
        if (!parser) return {};
        // Both passes come before the symbol manager is taken. The scanner is released on return,
        // and the unit holds on to the symbol manager alone.
        parser->parsePreInclude();
        parser->parse();
        return UnitOf(parser->getSymbolManager());
    }

private:
    IPtr<IDefaultFactory> FDefaultFactory;
};

} // namespace

IPtr<ICppUnitParser> GetCppUnitParser() { return IPtr<ICppUnitParser>(new TCppUnitParser); }

// Wraps symbols that have already been parsed; ParseUnit ends here too. Nothing is walked until
// the classes are asked for.
IPtr<IUnitTestUnit> UnitOf(const IPtr<ISymbolManager>& SymbolManager)
{
    return IPtr<IUnitTestUnit>(new TUnitTestUnit(SymbolManager));
}

} // namespace CppParser
