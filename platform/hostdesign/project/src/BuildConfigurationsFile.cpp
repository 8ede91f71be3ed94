// Writing and reading a project's build configurations in its project file.
#include "hostdesign/BuildConfigurationsFile.h"

#include "hostdesign/MSProjectFile.h"
#include "hostdesign/ProjectModel.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Stores a project's build configurations in an MSBuild file as BuildConfiguration items plus
// labelled property groups with their values, and reads them back. Saving checks the value names,
// writes the items, drops the old labelled groups and writes new ones. Loading makes the
// configurations from the items first, because the groups refer to them by key. The label ties a
// group to its configuration and platform; the condition is written for MSBuild alone and is not
// read here.
const QString kItem = QStringLiteral("BuildConfiguration");
const QString kKey = QStringLiteral("Key");
const QString kParent = QStringLiteral("CfgParent");
const QString kLabel = QStringLiteral("Label");
const QString kLabelPrefix = QStringLiteral("BuildConfiguration:");

// What MSBuild accepts as a property name, and so as an element name here.
bool isPropertyName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_\\-]*$"));
    return re.match(name).hasMatch();
}

// A name inside a quoted operand of a condition, with MSBuild's escapes
// for the characters that would end or expand it.
QString quoted(const QString& text)
{
    QString r;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '%': r += QStringLiteral("%25"); break;
        case '\'': r += QStringLiteral("%27"); break;
        case '$': r += QStringLiteral("%24"); break;
        case '@': r += QStringLiteral("%40"); break;
        case ';': r += QStringLiteral("%3B"); break;
        default: r += c;
        }
    }
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

// A configuration counts as below itself, which is how configCondition comes to include the
// configuration's own name.
bool isBelow(const TBuildConfiguration* c, const TBuildConfiguration* ancestor)
{
    for (; c; c = c->Parent())
        if (c == ancestor) return true;
    return false;
}

// The configuration and every configuration below it, as one condition.
QString configCondition(TBuildConfiguration* c, const QList<TBuildConfiguration*>& all)
{
    QStringList terms;
    // For a Base with the children Debug and Release this gives three terms joined by Or, one per
    // name, so a value of Base also applies when a child is built.
    for (TBuildConfiguration* o : all)
        if (isBelow(o, c)) terms << QStringLiteral("'$(Config)'==") + quoted(o->Name());
    return terms.join(QStringLiteral(" Or "));
}

// A configuration with a parent is numbered by its position, so its key may differ from one save
// to the next. Only the items and groups of the same file have to agree on it.
QString keyOf(TBuildConfiguration* c, int index)
{
    return c->Parent() ? QStringLiteral("Cfg_%1").arg(index) : c->Name();
}

QString labelOf(const QString& key, const QString& platform = QString())
{
    return kLabelPrefix + key + (platform.isEmpty() ? QString() : QLatin1Char(':') + platform);
}

// Value names become element names here, so the caller must have checked them with isPropertyName
// first.
void writeValues(TProjectNode& root, const QString& label, const QString& condition, TBuildConfiguration* c)
{
    if (c->ValueNames().isEmpty()) return;
    TPropertyGroup g = root.AddPropertyGroup();
    g.Element().setAttribute(kLabel, label);
    g.SetCondition(condition);
    for (const QString& name : c->ValueNames()) g.SetProperty(name, c->GetValue(name));
}

} // namespace

void SaveBuildConfigurations(TConfigurableProject& Project, IMSProjectFile& File)
{
    const QList<TBuildConfiguration*> all = Project.Configurations();
    // Every name is checked before the old groups go.
    for (TBuildConfiguration* c : all) {
        // Values set for one platform live in a configuration object of their own, so their names
        // need the same check.
        QList<TBuildConfiguration*> holders{c};
        for (const QString& p : c->Platforms()) holders << c->PlatformConfiguration(p);
        for (TBuildConfiguration* h : holders)
            for (const QString& name : h->ValueNames())
                if (!isPropertyName(name))
                    throw EMSBuildError(QStringLiteral("The value \"%1\" of the build configuration \"%2\" cannot be "
                                                       "written to the project file %3")
                                            .arg(name, c->Name(), Project.GetFileName()));
    }

    QStringList keys;
    int n = 0;
    for (TBuildConfiguration* c : all) {
        // The counter moves only for configurations with a parent: Base, Debug, Release get the
        // keys Base, Cfg_1, Cfg_2.
        const QString key = keyOf(c, c->Parent() ? ++n : 0);
        keys << key;
        File.StartItem(kItem, c->Name());
        File.AddMetadata(kKey, key);
        if (c->Parent()) File.AddMetadata(kParent, c->Parent()->Name());
        File.EndItem();
    }

    TProjectNode root = File.Root();
    // Groups without the label prefix belong to someone else and stay in the file.
    for (TPropertyGroup g : root.PropertyGroups())
        if (g.Element().attribute(kLabel).startsWith(kLabelPrefix)) g.Element().parentNode().removeChild(g.Element());
    // MSBuild evaluates properties in document order and the last assignment wins, so the plain
    // groups come before the platform groups, whose values then override them.
    for (int i = 0; i < all.size(); ++i) writeValues(root, labelOf(keys[i]), configCondition(all[i], all), all[i]);
    for (int i = 0; i < all.size(); ++i) {
        TBuildConfiguration* c = all[i];
        for (const QString& p : c->Platforms()) {
            // The brackets keep the Or terms together, since And binds tighter than Or in a
            // condition.
            const QString condition =
                QStringLiteral("(%1) And '$(Platform)'==%2").arg(configCondition(c, all), quoted(p));
            writeValues(root, labelOf(keys[i], p), condition, c->PlatformConfiguration(p));
        }
    }
}

// Merges into the project: configurations it already has are kept, and values the file does not
// name are left as they were. What cannot be placed is returned as messages instead of being
// raised.
QStringList LoadBuildConfigurations(TConfigurableProject& Project, const TProjectNode& Root)
{
    QStringList skipped;
    QHash<QString, TBuildConfiguration*> byKey;
    // Items first, in document order: a parent named before its child.
    struct Entry {
        QString name, key, parent;
    };
    QList<Entry> entries;
    for (const TItemGroup& g : Root.ItemGroups())
        for (const TItem& item : g.Items())
            if (item.ItemType() == kItem && !item.Include().isEmpty())
                entries.append({item.Include(), item.GetMetadata(kKey), item.GetMetadata(kParent)});
    for (const Entry& e : entries) {
        TBuildConfiguration* c = Project.Configuration(e.name);
        if (!c) {
            TBuildConfiguration* parent = e.parent.isEmpty() ? nullptr : Project.Configuration(e.parent);
            // A parent that is unknown, or listed later than its child, is replaced by the base
            // configuration.
            if (!parent) parent = Project.BaseConfiguration();
            if (!parent) {
                skipped << QStringLiteral("The build configuration \"%1\" has no base to go below").arg(e.name);
                continue;
            }
            c = Project.AddConfiguration(e.name, parent);
        }
        // An item without a key still makes its configuration, but no property group can reach it.
        if (!e.key.isEmpty()) byKey.insert(e.key, c);
    }

    for (const TPropertyGroup& g : Root.PropertyGroups()) {
        const QString label = g.Element().attribute(kLabel);
        if (!label.startsWith(kLabelPrefix)) continue;
        const QString rest = label.mid(kLabelPrefix.size());
        // The first colon splits the label: Cfg_2:Win32 gives key Cfg_2 and platform Win32, while
        // Cfg_2 alone means the plain values. A colon with nothing after it is skipped below.
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        const QString key = colon < 0 ? rest : rest.left(colon);
        const QString platform = colon < 0 ? QString() : rest.mid(colon + 1);
        TBuildConfiguration* c = byKey.value(key);
        if (!c || (colon >= 0 && platform.isEmpty())) {
            skipped
                << QStringLiteral("The property group \"%1\" names no build configuration of the project").arg(label);
            continue;
        }
        if (!platform.isEmpty()) c = c->PlatformConfiguration(platform);
        for (QDomElement p = g.Element().firstChildElement(); !p.isNull(); p = p.nextSiblingElement()) {
            if (isPropertyName(p.tagName())) c->SetValue(p.tagName(), p.text());
            else
                skipped << QStringLiteral("The property \"%1\" of the group \"%2\" is no property name")
                               .arg(p.tagName(), label);
        }
    }
    return skipped;
}
