// The popup menus as XML text (see VGXMLMenu.h).
#include "graphviewservice/VGXMLMenu.h"

#include "rtl/Exceptions.h"

#include <QXmlStreamWriter>

#include <functional>

namespace {

// The text without the characters XML 1.0 cannot carry.
QString xmlText(const QString& Text)
{
    // The text is walked in UTF-16 units, so a character outside the basic plane takes two of
    // them.
    QString out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        // A complete pair is kept and the index moves past its second half. Testing for it first
        // means the surrogate check below drops unpaired halves and nothing else.
        if (c.isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate()) {
            out += c;
            out += Text[++i];
            continue;
        }
        const char16_t u = c.unicode();
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF) continue;
        // Tab, line feed and carriage return pass, other units below 0x20 do not: "A", 0x01, "B"
        // becomes "AB".
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) continue;
        out += c;
    }
    return out;
}

} // namespace

TIDEVGXMLMenu::TIDEVGXMLMenu() = default;

void TIDEVGXMLMenu::Reset()
{
    // Ids start at 1 because an ActionId of 0 marks a category node, which AddItem and XML test
    // for.
    FActionIdCounter = 1;
    FIdDict.clear();
    FCustomMenuItems.clear();
    FRoot.clear();
}

int TIDEVGXMLMenu::AddItem(const QString& Category, const QString& Caption, bool Disabled, const QString& Shortcut)
{
    const QString key = Category + QLatin1Char('.') + Caption;
    // The throw comes before the counter or the tree changes, so a refused item uses up no id. The
    // key is built from the raw texts: "Scale" and "Zoom In" give "Scale.Zoom In".
    if (FIdDict.contains(key)) throw EListError(QStringLiteral("Duplicates not allowed"));
    const int id = FActionIdCounter++;
    FIdDict.insert(key, id);
    TMenuNode item;
    item.ActionId = id;
    item.Caption = xmlText(Caption);
    item.Shortcut = xmlText(Shortcut);
    item.Disabled = Disabled;
    if (Category.isEmpty()) {
        FRoot.append(item);
        return id;
    }
    const QString caption = xmlText(Category);
    // Categories exist at the top level only. The test for id 0 keeps a plain item with the same
    // caption from being taken for the category.
    for (TMenuNode& c : FRoot)
        if (c.ActionId == 0 && c.Caption == caption) {
            c.Items.append(item);
            return id;
        }
    TMenuNode category;
    category.Caption = caption;
    category.Items.append(item);
    FRoot.append(category);
    return id;
}

int TIDEVGXMLMenu::AddMenuItem(const IPtr<IVGMenuItem>& Item)
{
    const int id = AddItem(Item->Category(), Item->Caption(), !Item->Enabled(), Item->Shortcut());
    // Reached only when AddItem did not throw, so a duplicate never replaces a stored item.
    FCustomMenuItems.insert(id, Item);
    return id;
}

IPtr<IVGMenuItem> TIDEVGXMLMenu::MenuItem(int ActionId) const { return FCustomMenuItems.value(ActionId); }

QString TIDEVGXMLMenu::XML() const
{
    QString text;
    QXmlStreamWriter w(&text);
    // A std::function, so that the lambda can call itself for the children. Attributes must be
    // written before the first child, because that child closes the start tag.
    std::function<void(const TMenuNode&)> write = [&](const TMenuNode& n) {
        w.writeStartElement(QStringLiteral("item"));
        if (n.ActionId != 0) w.writeAttribute(QStringLiteral("actionId"), QString::number(n.ActionId));
        w.writeAttribute(QStringLiteral("caption"), n.Caption);
        if (n.ActionId != 0) {
            w.writeAttribute(QStringLiteral("shortcut"), n.Shortcut);
            if (n.Disabled) w.writeAttribute(QStringLiteral("disabled"), QStringLiteral("true"));
        }
        for (const TMenuNode& c : n.Items) write(c);
        w.writeEndElement();
    };
    w.writeStartElement(QStringLiteral("menu"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    for (const TMenuNode& n : FRoot) write(n);
    w.writeEndElement();
    return text;
}
