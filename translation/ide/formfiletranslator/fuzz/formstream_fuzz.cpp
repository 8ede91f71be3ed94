// Any bytes as a form file: loading (text, bare binary stream or form
// resource), the walker, the form text the creator spells from the items,
// the updater's marker repair (which gives the walker's markers back, from
// items in either form), reading the form into components, the
// root-property operations and saving in every layout must end with a
// result or one of the stream's errors, never a crash, a hang or a read
// past the data.
#include "formfiletranslator/PolyxFormMarkers.h"
#include "formfiletranslator/PolyxFormNotes.h"
#include "formfiletranslator/PolyxFormUtils.h"
#include "formfiletranslator/PolyxOFMCreator.h"
#include "formfiletranslator/PolyxOFMIds.h"

#include "loom/Classes.h"

#include "../../../translationkernel/core/fuzz/TranslationFuzz.h"

#include "rtl/Exceptions.h"

#include "KxFuzzApp.h"

#include <QApplication>
#include <QSet>

#include <cstdlib>
#include <memory>

namespace {

// Every class of the form is read as this one.
class TFuzzComponent : public TComponent {
public:
    using TComponent::TComponent;
    QString Caption;
    TStrings Items;
};

const TPersistentClassInfo* fuzzClass()
{
    static const TPersistentClassInfo* info = [] {
        auto* c = new TPersistentClassInfo;
        c->ClassName = "TFuzzComponent";
        TPropInfo caption;
        caption.Name = "Caption";
        caption.Kind = pkString;
        caption.Get = [](TPersistent& o) { return QVariant(dynamic_cast<TFuzzComponent&>(o).Caption); };
        caption.Set = [](TPersistent& o, const QVariant& v) {
            dynamic_cast<TFuzzComponent&>(o).Caption = v.toString();
        };
        TPropInfo items;
        items.Name = "Items";
        items.Kind = pkClass;
        items.Object = [](TPersistent& o) -> TPersistent* { return &dynamic_cast<TFuzzComponent&>(o).Items; };
        c->Properties = {caption, items};
        c->Create = [](TComponent* owner) -> TComponent* { return new TFuzzComponent(owner); };
        RegisterClass<TFuzzComponent>(c);
        return c;
    }();
    return info;
}

} // namespace

// Fontconfig keeps its caches to the end of the process (the application
// that loads it is never freed here); that is no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The package registers the standard controls, which read into widgets.
    static const bool started = [] {
        kxfuzz::application<QApplication>();
        tfz::initialize();
        return true;
    }();
    (void)started;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TPolyxFormStream fs(0x409);
    try {
        fs.LoadFromBytes(bytes);
    } catch (const Exception&) {
        return 0;
    }
    try {
        TPolyxFormDataList list;
        fs.GetData(list);
        std::vector<IPtr<IPolyxFormNotesItem>> items;
        for (int i = 0; i < list.Count(); ++i) {
            const TPolyxFormDataString* d = list.Data(i);
            if (d == nullptr) std::abort();
            IPtr<IPolyxFormNotesItem> item = Supports<IPolyxFormNotesItem>(NewPolyxFormNotesItem(1252, 1252));
            item->SetID(list.Strings(i));
            item->SetOrigText(d->OrigText);
            item->SetOrder(i);
            item->SetClassType(d->ObjClass);
            item->SetOpen(d->Open);
            item->SetClose(d->Close);
            items.push_back(item);
        }
        const QByteArray text = TPolyxCreator::GenerateFormText(items, true);
        // The updater's marker repair, one component at a time, gives the
        // walker's markers back; the same items in the spelled form spell the
        // same markers and the same text, and a repair lists them again.
        const auto byComponent = [&items](auto f) {
            std::size_t from = 0;
            for (std::size_t i = 1; i <= items.size(); ++i)
                if (i == items.size()
                    || GetFullObjectName(items[i]->GetID()) != GetFullObjectName(items[from]->GetID())) {
                    f(std::vector<IPtr<IPolyxFormNotesItem>>(items.begin() + static_cast<std::ptrdiff_t>(from),
                                                             items.begin() + static_cast<std::ptrdiff_t>(i)));
                    from = i;
                }
        };
        const auto markers = [&items] {
            std::vector<std::pair<QString, QString>> r;
            for (const auto& item : items) r.emplace_back(item->GetOpen(), item->GetClose());
            return r;
        };
        const auto spell = [&] {
            std::vector<std::pair<QString, QString>> r;
            byComponent([&r](const std::vector<IPtr<IPolyxFormNotesItem>>& run) {
                for (const FormMarkers& m : SpelledFormMarkers(run)) r.emplace_back(m.open, m.close);
            });
            return r;
        };
        const auto repair = [&] { byComponent([](const auto& run) { RepairFormMarkers(run); }); };
        // A component that sets a property twice gives two values one path:
        // the paths cannot tell them apart (nor can the notes, which merge
        // items of one id), so the checks below hold for distinct paths.
        // Property names are not case-sensitive: "S" sets "s" again.
        QSet<QString> ids;
        for (const auto& item : items) ids.insert(item->GetID().toCaseFolded());
        const bool distinct = ids.size() == static_cast<qsizetype>(items.size());
        const std::vector<std::pair<QString, QString>> listed = markers();
        repair();
        if (distinct && markers() != listed) std::abort();
        const std::vector<std::pair<QString, QString>> spelled = spell();
        for (std::size_t i = 0; i < items.size(); ++i) {
            items[i]->SetOpen(spelled[i].first);
            items[i]->SetClose(spelled[i].second);
        }
        if (distinct && spell() != spelled) std::abort();
        if (distinct && TPolyxCreator::GenerateFormText(items, true) != text) std::abort();
        repair();
        if (distinct && markers() != listed) std::abort();
    } catch (const Exception&) {
    }
    try {
        fs.OnFindComponentClass = [](const QString&) { return fuzzClass(); };
        std::unique_ptr<TComponent> root(fs.ReadComponent(nullptr));
    } catch (const Exception&) {
    }
    try {
        if (fs.RootPropExists(QStringLiteral("Caption"))) {
            const qsizetype before = fs.Content().size();
            fs.RemoveRootProp(QStringLiteral("Caption"));
            if (fs.Content().size() >= before) std::abort();
        }
    } catch (const Exception&) {
    }
    for (const TPolyxFormStreamFormat f : {fsBinary, fsResource, fsText}) {
        try {
            fs.SaveToBytes(f);
        } catch (const Exception&) {
        }
    }
    return 0;
}
