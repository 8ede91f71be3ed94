// The SOAP runtime's registries and remotable base classes (C++ face): the
// registries record every registration as a line of text, which tests read
// back through kxsoap::Registrations().
#ifndef KX_SOAP_CPPFACE_INVOKEREGISTRY_HPP
#define KX_SOAP_CPPFACE_INVOKEREGISTRY_HPP

#include <System.hpp>

#include <string>
#include <vector>

// Turns SOAP registration calls into lines of text, kept in call order in one list for the whole
// program. The two registry classes hold no state: their methods pass the call's name and
// arguments to Record, which converts each to UTF-8 with Narrow and appends the line to
// Registrations(). RemClassRegistry() and InvRegistry() hand out the shared instances. Options are
// recorded as numbers, so the order of these enumerators decides what appears in the lines.
enum TSerializationOption { soParamHolder, soReserved1, soInlineArray, soLiteralParam, soSimpleWrapper };
class TSerializationOptions {
public:
    // Returns a changed copy and leaves the operand as it was, so options are chained from an
    // empty set. Adding soReserved1 and soLiteralParam gives 2 + 8, recorded as "10".
    TSerializationOptions operator<<(TSerializationOption o) const
    {
        TSerializationOptions r = *this;
        r.bits_ |= 1u << o;
        return r;
    }
    unsigned bits() const { return bits_; }

private:
    unsigned bits_ = 0;
};

// Recorded as the plain value, not as a bit: ioSOAP12 appears as "9".
enum TIntfInvokeOption { ioDocument = 1, ioLiteral = 2, ioSOAP12 = 9 };

class TRemotable : public System::TObject {
public:
    __fastcall TRemotable() {}
};
class TSOAPHeader : public TRemotable {};
class ERemotableException : public TRemotable {};
class TSOAPAttachment : public TRemotable {};

namespace InvokeRegistry {
class TInvokableClass : public System::TInterfacedObject {};
} // namespace InvokeRegistry

namespace kxsoap {

// Being inline, the function shares one list among all source files that include the header. The
// reference it returns is to the list itself, so a caller can also empty it.
inline std::vector<std::string>& Registrations()
{
    static std::vector<std::string> lines;
    return lines;
}

// A wide literal as UTF-8.
inline std::string Narrow(const wchar_t* text)
{
    std::string r;
    // A null pointer gives an empty string, just as an empty literal does.
    for (; text && *text; ++text) {
        const unsigned long c = static_cast<unsigned long>(*text);
        if (c < 0x80) {
            r += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes: U+00E9 becomes C3 A9, the upper bits 3 in the first byte and the lower
            // six bits 29 in the second.
            r += static_cast<char>(0xC0 | (c >> 6));
            r += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes, six bits in each of the last two: U+20AC becomes E2 82 AC.
            r += static_cast<char>(0xE0 | (c >> 12));
            r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            r += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Four bytes: U+1F600 becomes F0 9F 98 80.
            r += static_cast<char>(0xF0 | (c >> 18));
            r += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            r += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return r;
}
// Lets Record take narrow and wide arguments in one call; the bytes are passed on unchanged.
inline std::string Narrow(const char* text) { return text ? text : ""; }

// One recorded line: the call's name and its arguments, separated by tabs.
template <class... A>
inline void Record(const char* call, const A&... args)
{
    // A tab precedes each argument, even an empty one, so a field keeps its position. A class TFoo
    // with the URI urn:x and the other arguments left out gives "RegisterXSClass", "TFoo", "urn:x"
    // and two empty fields.
    std::string line = call;
    ((line += '\t', line += Narrow(args)), ...);
    Registrations().push_back(line);
}

} // namespace kxsoap

class TRemotableClassRegistry {
public:
    // Omitted arguments are recorded as empty fields, so a line does not tell them from empty
    // strings that were passed.
    void RegisterXSClass(kxsoap::TypeRef c, const wchar_t* uri = L"", const wchar_t* name = L"",
                         const wchar_t* ext = L"")
    {
        kxsoap::Record("RegisterXSClass", c.name, uri, name, ext);
    }
    void RegisterXSInfo(kxsoap::TypeRef t, const wchar_t* uri = L"", const wchar_t* name = L"",
                        const wchar_t* ext = L"")
    {
        kxsoap::Record("RegisterXSInfo", t.name, uri, name, ext);
    }
    void RegisterExternalPropName(kxsoap::TypeRef t, const wchar_t* internal, const wchar_t* external)
    {
        kxsoap::Record("RegisterExternalPropName", t.name, internal, external);
    }
    void RegisterSerializeOptions(kxsoap::TypeRef t, TSerializationOptions o)
    {
        // The temporary string lives until the whole call has ended, so its characters are still
        // there when Record copies them.
        kxsoap::Record("RegisterSerializeOptions", t.name, std::to_string(o.bits()).c_str());
    }
};

class TInvokableClassRegistry {
public:
    void RegisterInterface(kxsoap::TypeRef i, const wchar_t* ns = L"", const wchar_t* encoding = L"",
                           const char* doc = "", const wchar_t* ext = L"")
    {
        kxsoap::Record("RegisterInterface", i.name, ns, encoding, doc, ext);
    }
    void RegisterInvokableClass(kxsoap::TypeRef c) { kxsoap::Record("RegisterInvokableClass", c.name); }
    void RegisterDefaultSOAPAction(kxsoap::TypeRef i, const wchar_t* action)
    {
        kxsoap::Record("RegisterDefaultSOAPAction", i.name, action);
    }
    void RegisterAllSOAPActions(kxsoap::TypeRef i, const wchar_t* actions)
    {
        kxsoap::Record("RegisterAllSOAPActions", i.name, actions);
    }
    void RegisterInvokeOptions(kxsoap::TypeRef i, TIntfInvokeOption o)
    {
        kxsoap::Record("RegisterInvokeOptions", i.name, std::to_string(int(o)).c_str());
    }
    void RegisterMethodInfo(kxsoap::TypeRef i, const char* internal, const char* external, const char* info,
                            int flags = 0)
    {
        kxsoap::Record("RegisterMethodInfo", i.name, internal, external, info, std::to_string(flags).c_str());
    }
    void RegisterParamInfo(kxsoap::TypeRef i, const char* method, const char* internal, const wchar_t* external,
                           const wchar_t* info, int flags = 0)
    {
        kxsoap::Record("RegisterParamInfo", i.name, method, internal, external, info, std::to_string(flags).c_str());
    }
};

inline TRemotableClassRegistry* RemClassRegistry()
{
    // One instance for the program; callers get a pointer they must not delete.
    static TRemotableClassRegistry registry;
    return &registry;
}
inline TInvokableClassRegistry* InvRegistry()
{
    static TInvokableClassRegistry registry;
    return &registry;
}

#endif
