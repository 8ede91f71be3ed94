// The class library's C++ face as generated web-service code uses it: the
// string, variant and dynamic array types, the base classes, interface
// smart pointers, and the compiler's extensions as macros.  Header-only;
// generated units compile against it with any C++17 compiler.
// Generated units write each "__property" declaration inside
// SOAP_PROPERTY(...); a compiler without the extension takes the form
// below, which declares nothing (no compiler here reads "__property").
#ifndef KX_SOAP_CPPFACE_SYSTEM_HPP
#define KX_SOAP_CPPFACE_SYSTEM_HPP

#include <cstdint>
#include <string>
#include <vector>

// The compiler's extensions.
#define __fastcall
#define __declspec(x)
#define __published public
#define __interface struct
#define INTERFACE_UUID(guid)
#define STDMETHODCALLTYPE
#define __int64 long long
#define SOAP_PROPERTY(...) static_assert(true, "property")

namespace kxsoap {
// What the type-information operators hand to the registries: the type's
// name (the operand must name a declared type).
struct TypeRef {
    const char* name;
};
template <class T>
inline TypeRef typeRef(const char* name)
{
    return TypeRef{name};
}
} // namespace kxsoap

#define __classid(T) (::kxsoap::typeRef<T>(#T))
#define __typeinfo(T) (::kxsoap::typeRef<T>(#T))
#define __ornithrtti(T) (::kxsoap::typeRef<T>(#T))

// The holder class of an enumeration stands for the enumeration.
inline ::kxsoap::TypeRef GetClsMemberTypeInfo(::kxsoap::TypeRef holder) { return holder; }

typedef std::int32_t HRESULT;
typedef std::uint32_t ULONG;
struct GUID {
    std::uint32_t D1;
    std::uint16_t D2, D3;
    std::uint8_t D4[8];
};
#define S_OK 0
#define E_NOINTERFACE ((HRESULT)0x80004002L)

typedef std::uint8_t Byte;
typedef std::uint16_t Word;
typedef std::int8_t Int8;

class UnicodeString : public std::string {
public:
    using std::string::string;
    UnicodeString() = default;
    UnicodeString(const std::string& s) : std::string(s) {}
};
typedef UnicodeString WideString;

class Variant {
public:
    Variant() = default;
};

// A dynamic array: Length reads and sets the element count.
template <class T>
class DynamicArray {
public:
    DynamicArray() : Length(this) {}
    DynamicArray(const DynamicArray& other) : Length(this), items_(other.items_) {}
    DynamicArray& operator=(const DynamicArray& other)
    {
        items_ = other.items_;
        return *this;
    }
    int get_length() const { return static_cast<int>(items_.size()); }
    void set_length(int n) { items_.resize(n < 0 ? 0 : static_cast<std::size_t>(n)); }
    T& operator[](int i) { return items_[static_cast<std::size_t>(i)]; }
    const T& operator[](int i) const { return items_[static_cast<std::size_t>(i)]; }

    class LengthProperty {
    public:
        explicit LengthProperty(DynamicArray* owner) : owner_(owner) {}
        operator int() const { return owner_->get_length(); }
        LengthProperty& operator=(int n)
        {
            owner_->set_length(n);
            return *this;
        }

    private:
        DynamicArray* owner_;
    } Length;

private:
    std::vector<T> items_;
};

typedef DynamicArray<bool> TBooleanDynArray;
typedef DynamicArray<Byte> TByteDynArray;
typedef DynamicArray<Int8> TShortIntDynArray;
typedef DynamicArray<short> TSmallIntDynArray;
typedef DynamicArray<Word> TWordDynArray;
typedef DynamicArray<int> TIntegerDynArray;
typedef DynamicArray<unsigned int> TCardinalDynArray;
typedef DynamicArray<long long> TInt64DynArray;
typedef DynamicArray<unsigned long long> TUInt64DynArray;
typedef DynamicArray<float> TSingleDynArray;
typedef DynamicArray<double> TDoubleDynArray;
typedef DynamicArray<UnicodeString> TStringDynArray;
typedef DynamicArray<WideString> TWideStringDynArray;

namespace System {
typedef ::UnicodeString String;

class TObject {
public:
    virtual ~TObject() = default;
};

class TInterfacedObject : public TObject {
public:
    ULONG _AddRef() { return ++refCount_; }
    ULONG _Release() { return --refCount_; }
    bool GetInterface(const GUID&, void** obj)
    {
        *obj = nullptr;
        return false;
    }

private:
    ULONG refCount_ = 0;
};
} // namespace System

using System::TObject;

// The base of invokable interfaces.
struct IInvokable {
    virtual ~IInvokable() = default;
};

// An interface smart pointer: empty until an interface is handed over.
template <class T>
class OrnithInterface {
public:
    OrnithInterface() = default;
    explicit OrnithInterface(T* p) : p_(p) {}
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator!() const { return p_ == nullptr; }
    T* get() const { return p_; }
    void reset(T* p) { p_ = p; }

private:
    T* p_ = nullptr;
};

#endif
