// libFuzzer harness of the object inspector's rows over any page.  The first
// byte picks the value written (empty, false, true, a direction, text with
// markup characters, or the value read), and whether the rows are the
// fixed list or the element's own attributes; the rest is the page, loaded
// into the browser control the design commands drive.  For each element (at
// most 24) the inspector's selection names it, and one row is read and
// written: no undo unit is left open, updates are allowed again, and when
// the page changed the write made one undo unit and one undo gives the
// markup back byte for byte.
#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HTMLPropInsp.h"

#include "loom/Dialogs.h"
#include "webbrowser/HTMLWriter.h"
#include "webbrowser/WebBrowserEx.h"

#include "KxFuzzApp.h"

#include <QApplication>

#include <cstdint>
#include <cstdlib>

namespace {

const char* const kNames[] = {"class", "style",  "dir",      "href", "src",  "checked", "align", "title",
                              "value", "object", "disabled", "size", "type", "id",      "width"};
const char* const kValues[] = {"", "false", "true", "rtl", "sideways", "a \"b\" <c> & d", "12", "x"};

QString written(TWebBrowserEx& b) { return THTMLWriter::write(b.Document().get(), b.Document()->dialect(), true); }

// A schema attribute of that name with no listed values.
class TFuzzAttribute : public TInterfacedObject, public IOTAMLTagAttribute {
public:
    KX_INTERFACES(IOTAMLTagAttribute)
    explicit TFuzzAttribute(QString Name) : name(std::move(Name)) {}
    int GetID() override { return 0; }
    int GetOffsetEnd() override { return 0; }
    int GetOffsetStart() override { return 0; }
    void SetOffsetEnd(int) override {}
    void SetOffsetStart(int) override {}
    int GetAttributeValueStartOffset() override { return 0; }
    void SetAttributeValueStartOffset(int) override {}
    QString GetName() override { return name; }
    bool GetRequired() override { return false; }
    bool GetFixed() override { return false; }
    void SetFixed(bool) override {}
    QString GetFixedValue() override { return {}; }
    void SetFixedValue(const QString&) override {}
    void SetRequired(bool) override {}
    int GetCount() override { return 0; }
    QString GetValue(int) override { return {}; }
    void SetValue(int, const QString&) override {}
    void AddValue(const QString&) override {}
    void SetFilter(const QString&) override {}
    int FindSymbol(const QString&) override { return -1; }
    QString GetFilter() override { return {}; }
    QString name;
};

} // namespace

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kxfuzz::application<QApplication>(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::uint8_t pick = data[0];
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    TWebBrowserEx b;
    if (kx::web::Failed(b.LoadFromString(html))) return 0;
    for (int i = 0; i < 200 && b.ReadyState() != READYSTATE_COMPLETE; ++i) QCoreApplication::processEvents();
    if (b.ReadyState() != READYSTATE_COMPLETE || !b.Document()) return 0;
    THTMLDesignerCommands* commands = HTMLDesignerCommands();
    commands->AttachBrowser(&b);
    IPtr<THTMLSelection> selection(new THTMLSelection);
    const std::vector<THTMLElement*> all = b.Document()->all();
    for (std::size_t n = 0; n < all.size() && n < 24; ++n) {
        THTMLElement* e = all[n];
        b.SetControlSelection({e});
        THTMLElement* shown = selection->GetElement();
        if (shown) {
            if (selection->GetActiveName().isEmpty() && !selection->IsDocumentSelected() && shown->tagName().isEmpty())
                continue;
            const int entries = selection->GetDropDownCount();
            if (entries != 1 && entries != 2) std::abort();
        }
        selection->GetCount();
        // The row: one of the fixed names, or one of the element's own.
        QString name = QLatin1String(kNames[(pick + n) % (sizeof kNames / sizeof kNames[0])]);
        if ((pick & 0x80) && !e->attributes().empty()) name = e->attributes()[(pick + n) % e->attributes().size()].name;
        IPtr<THTMLProperty> row(new THTMLProperty(e, nullptr, IPtr<IOTAMLTagAttribute>(new TFuzzAttribute(name))));
        const QString read = row->GetValue();
        row->GetAttributes();
        const std::uint8_t kind = (pick >> 3) & 7;
        const QString value = kind == 7 ? read : QLatin1String(kValues[kind]);
        const QString before = written(b);
        const int undos = b.UndoManager().UndoCount();
        try {
            row->SetValue(value);
        } catch (const std::exception&) {
            // The control refused the value; the page must still be whole.
        }
        if (b.UndoManager().OpenUnits() != 0) std::abort();
        if (!commands->HTMLSelectionManager()->GetAllowUpdates()) std::abort();
        if (written(b) == before) continue;
        if (b.UndoManager().UndoCount() != undos + 1) std::abort();
        if (b.UndoManager().Undo() != kx::web::S_OK) std::abort();
        if (written(b) != before) std::abort();
    }
    selection = nullptr;
    commands->DetachBrowser();
    kx::DialogScript::clear();
    return 0;
}
