// libFuzzer harness of the XSD reader: any bytes are read as a schema (named
// "asp.xsd", so the namespace prefix is taken).  Reading never raises; every
// error goes to the handler with a message.  Every object is then walked as
// the symbol manager walks them: element types, their children and
// attributes, simple types and their values, and each named object is found
// again by name.
#include "markupcompletion/XSDReader.h"

#include <cstdint>
#include <cstdlib>

namespace {

void walkBase(const TXSDBaseType* T)
{
    for (int i = 0; i < T->AttributeCount(); ++i) {
        const TXSDAttribute* a = T->Attributes(i);
        if (!a) std::abort();
        for (int j = 0; j < a->Count(); ++j)
            for (int k = 0; k < a->Value(j)->RestrictionCount(); ++k)
                if (a->Value(j)->Restrictions(k)->EnumerationCount() < 0) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TXSDReader reader;
    reader.SetOnParseError([](TXSDReader*, const QString&, const QString& Msg) {
        if (Msg.isEmpty()) std::abort();
    });
    reader.LoadFromData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), QStringLiteral("asp.xsd"));
    for (TXSDClassEntry* e = reader.GetFirstElement(); e; e = reader.GetNextElement(e)) {
        const auto* el = static_cast<const TXSDElement*>(e->XSDClass);
        if (const auto* t = dynamic_cast<const TXSDType*>(el->XSDType())) {
            walkBase(t);
            for (int i = 0; i < t->ChildCount(); ++i)
                if (!t->Child(i)) std::abort();
        }
        if (!el->TypeName().isEmpty()) reader.LookupType(el->TypeName());
        if (!el->Name().isEmpty() && el->Ref().isEmpty()
            && !reader.LookupElement(el->Name(), el->Container(), el->Level()))
            std::abort();
    }
    for (TXSDClassEntry* e = reader.TypeList(); e; e = e->Next) {
        walkBase(static_cast<const TXSDBaseType*>(e->XSDClass));
        if (!e->XSDClass->Name().isEmpty() && !reader.LookupType(e->XSDClass->Name())) std::abort();
    }
    for (TXSDClassEntry* e = reader.AttrGroupList(); e; e = e->Next) {
        walkBase(static_cast<const TXSDBaseType*>(e->XSDClass));
        if (!reader.LookupAttrGroup(e->XSDClass->Name())) std::abort();
    }
    for (TXSDClassEntry* e = reader.SimpleTypeList(); e; e = e->Next)
        if (!reader.LookupSimpleType(e->XSDClass->Name())) std::abort();
    return 0;
}
