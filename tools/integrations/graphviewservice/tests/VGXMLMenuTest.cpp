// The drawing control's popup menus as XML: ids, categories, disabled
// commands, reset, the duplicate key, and texts that need escaping; every
// menu is read back with rtl/Xml.h.
#include "graphviewservice/VGXMLMenu.h"

#include "VGModelDouble.h"

#include "rtl/Exceptions.h"
#include "rtl/Xml.h"

#include <gtest/gtest.h>

namespace {

// Checks the XML that the popup menu builder writes, once as exact text and otherwise by parsing
// it back and walking the elements. Items get ids in the order they are added, whether they come
// from the model or as plain texts, and are grouped under one element for each category. The
// helper parses into one static document, so a later call replaces what an earlier result belonged
// to. A parse error fails the test but does not stop it.
QDomElement readBack(const TIDEVGXMLMenu& Menu)
{
    static QDomDocument doc; // the returned element lives in it
    QString error;
    EXPECT_TRUE(kx::xmlParse(Menu.XML().toUtf8(), &doc, &error)) << error.toStdString() << Menu.XML().toStdString();
    return doc.documentElement();
}

} // namespace

TEST(VGXMLMenu, ModelItemsThenTheScaleItems)
{
    TIDEVGXMLMenu menu;
    const IPtr<IVGMenuItem> item(new vgtest::TMenuItem("Edit", "Delete link", "", true));
    EXPECT_EQ(menu.AddMenuItem(item), 1);
    EXPECT_EQ(menu.AddItem("Scale", "Zoom In", false, "Ctrl+"), 2);
    EXPECT_EQ(menu.AddItem("Scale", "Zoom Out", false, "Ctrl-"), 3);
    EXPECT_EQ(menu.AddItem("Scale", "Actual Size", false, ""), 4);
    EXPECT_EQ(menu.AddItem("Scale", "Fit in Window", false, "Ctrl/"), 5);
    EXPECT_EQ(menu.MenuItem(1), item);
    // Only items added from the model can be looked up by id; id 2 was added as plain text and
    // gives null.
    EXPECT_EQ(menu.MenuItem(2), nullptr);
    // An exact comparison, so the order of the attributes and the empty shortcut attributes count
    // too.
    EXPECT_EQ(menu.XML(), "<menu version=\"1.0\">"
                          "<item caption=\"Edit\"><item actionId=\"1\" caption=\"Delete link\" shortcut=\"\"/></item>"
                          "<item caption=\"Scale\">"
                          "<item actionId=\"2\" caption=\"Zoom In\" shortcut=\"Ctrl+\"/>"
                          "<item actionId=\"3\" caption=\"Zoom Out\" shortcut=\"Ctrl-\"/>"
                          "<item actionId=\"4\" caption=\"Actual Size\" shortcut=\"\"/>"
                          "<item actionId=\"5\" caption=\"Fit in Window\" shortcut=\"Ctrl/\"/>"
                          "</item></menu>");
}

TEST(VGXMLMenu, CategoriesDisabledItemsAndReset)
{
    TIDEVGXMLMenu menu;
    // With an empty category the item stands directly under the menu element.
    menu.AddItem("", "Top", false, "");
    menu.AddItem("A", "One", true, "F2");
    menu.AddItem("B", "Two", false, "");
    menu.AddItem("A", "Three", false, "");
    menu.AddMenuItem(IPtr<IVGMenuItem>(new vgtest::TMenuItem("B", "Off", "", false)));
    const QDomElement root = readBack(menu);
    EXPECT_EQ(root.attribute("version"), "1.0");
    const QDomElement top = root.firstChildElement();
    EXPECT_EQ(top.attribute("actionId"), "1");
    const QDomElement a = top.nextSiblingElement();
    EXPECT_EQ(a.attribute("caption"), "A");
    EXPECT_FALSE(a.hasAttribute("actionId"));
    EXPECT_EQ(a.childNodes().size(), 2);
    EXPECT_EQ(a.firstChildElement().attribute("disabled"), "true");
    // Ids follow the order of adding, not the place in the menu: "Three" was added fourth and
    // keeps 4 although it is the second item of "A".
    EXPECT_EQ(a.lastChildElement().attribute("actionId"), "4");
    EXPECT_FALSE(a.lastChildElement().hasAttribute("disabled"));
    const QDomElement b = a.nextSiblingElement();
    EXPECT_EQ(b.childNodes().size(), 2);
    EXPECT_EQ(b.lastChildElement().attribute("disabled"), "true") << "a model item not enabled";
    EXPECT_TRUE(b.nextSiblingElement().isNull());
    menu.Reset();
    EXPECT_EQ(menu.XML(), "<menu version=\"1.0\"/>");
    // Id 5 was the model item "Off" before the reset.
    EXPECT_EQ(menu.MenuItem(5), nullptr);
    EXPECT_EQ(menu.AddItem("A", "One", false, ""), 1) << "ids and keys start again";
}

TEST(VGXMLMenu, ADuplicateKeyFailsTheMenu)
{
    TIDEVGXMLMenu menu;
    menu.AddItem("A", "One", false, "");
    // Category and caption make the key; the other disabled state and shortcut do not make this a
    // different item.
    EXPECT_THROW(menu.AddItem("A", "One", true, "x"), EListError);
    // The id is 2, so the refused item used none up.
    EXPECT_EQ(menu.AddItem("A.One", "", false, ""), 2) << "\"A.One.\" is another key";
    EXPECT_EQ(menu.AddItem("B", "One", false, ""), 3);
}

TEST(VGXMLMenu, TextsWithMarkupAndControlCharacters)
{
    TIDEVGXMLMenu menu;
    // XML 1.0 allows a tab but not U+0001, a lone surrogate or U+FFFF, so those three have to be
    // dropped for the menu to parse.
    const QString caption = QStringLiteral("<b>\"quoted\" & 'single'\x01\tend") + QChar(0xD800) + QChar(0xFFFF);
    menu.AddItem("Cat<egory>\x1f", caption, false, "Ctrl+<");
    menu.AddItem("Cat<egory>", "Second", false, ""); // the category as written lands in the same item
    const QDomElement root = readBack(menu);
    const QDomElement category = root.firstChildElement();
    EXPECT_EQ(category.attribute("caption"), "Cat<egory>");
    EXPECT_EQ(category.childNodes().size(), 2);
    EXPECT_EQ(category.firstChildElement().attribute("caption"), "<b>\"quoted\" & 'single'\tend");
    EXPECT_EQ(category.firstChildElement().attribute("shortcut"), "Ctrl+<");
    // Both spellings of the category ended in one element; the control character in the first did
    // not make a second one.
    EXPECT_EQ(root.childNodes().size(), 1);
}
