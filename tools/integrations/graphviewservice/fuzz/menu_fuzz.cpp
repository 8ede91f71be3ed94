// Any bytes as a scripted graph model: elements of every kind with names,
// layers, components, members and link ends taken from the input (related
// elements may form cycles), and menu items whose categories, captions and
// shortcuts carry quotes, angle brackets and control characters.  The menu
// is built (a duplicate key is the one refusal) and read back with
// rtl/Xml.h: its action ids run from 1, each once.  Every element's
// alpha is computed for each state; each computation ends.
#include "graphviewservice/VGAlpha.h"
#include "graphviewservice/VGXMLMenu.h"

#include "VGModelDouble.h"

#include "rtl/Exceptions.h"
#include "rtl/Xml.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

class TFuzzInput {
public:
    TFuzzInput(const std::uint8_t* Data, std::size_t Size) : FData(Data), FSize(Size) {}
    bool more() const { return FPos < FSize; }
    int byte() { return more() ? FData[FPos++] : 0; }
    // A short text of the input's bytes as Latin-1 (control characters included).
    QString text()
    {
        const int n = byte() % 12;
        QString s;
        for (int i = 0; i < n && more(); ++i) s += QChar(byte());
        return s;
    }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

// Collects the action ids; commands have no children, categories no id.
void collectIds(const QDomElement& Parent, QList<int>& Ids)
{
    for (QDomElement e = Parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() != QLatin1String("item")) std::abort();
        if (e.hasAttribute(QStringLiteral("actionId"))) {
            Ids.append(e.attribute(QStringLiteral("actionId")).toInt());
            if (e.hasChildNodes()) std::abort();
        } else {
            collectIds(e, Ids);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput in(data, size);
    const IPtr<vgtest::TModel> m(new vgtest::TModel);
    const int elements = in.byte() % 40;
    for (int id = 0; id < elements; ++id) {
        vgtest::TElementData d;
        d.kind = vgtest::TElementData::Kind(in.byte() % 4);
        d.name = in.text();
        d.caption = in.text();
        for (int l = in.byte() % 3; l > 0; --l) d.layers.append(in.text());
        d.component = reinterpret_cast<TComponent*>(quintptr(0x100 * (1 + in.byte() % 5)));
        d.member = in.text();
        d.parent = in.byte() % (elements + 2) - 1;
        for (int& end : d.ends) end = in.byte() % (elements + 2) - 1;
        m->add(id, d);
        if (in.byte() % 5 == 0) m->Selected.insert(id);
    }
    const int items = in.byte() % 16;
    for (int i = 0; i < items; ++i) {
        const QString category = in.text();
        const QString caption = in.text();
        const QString shortcut = in.text();
        m->Items.append(IPtr<IVGMenuItem>(new vgtest::TMenuItem(category, caption, shortcut, in.byte() % 2)));
    }
    QStringList layers;
    for (int l = in.byte() % 3; l > 0; --l) layers.append(in.text());

    TIDEVGXMLMenu menu;
    int added = 0;
    try {
        for (const auto& item : m->Items) {
            if (menu.AddMenuItem(item) != added + 1) std::abort();
            ++added;
        }
    } catch (const EListError&) {
        // A duplicate key fails the menu.
    }
    QDomDocument doc;
    if (!kx::xmlParse(menu.XML().toUtf8(), &doc)) std::abort();
    // Ids run from 1, each once (a category keeps its place, so a later
    // command of an earlier category stands before earlier ids).
    QList<int> ids;
    collectIds(doc.documentElement(), ids);
    std::sort(ids.begin(), ids.end());
    for (int i = 0; i < ids.size(); ++i)
        if (ids[i] != i + 1) std::abort();
    if (ids.size() != added) std::abort();

    const IPtr<IVGModel> model(m.get());
    for (int id = -1; id <= elements; ++id)
        for (int state = 0; state < 3; ++state) {
            const QString alpha = VGElementAlpha(model, layers, id, state);
            if (alpha != sAlphaOpaque && alpha != sAlphaFaded) std::abort();
        }
    return 0;
}
