// The featured-files list reader, the record of handled classes and the
// entry point that offers the featured files.
#include "shipmentmanager/DeployFeatures.h"

#include "shipmentmanager/DeployFeatureForm.h"

#include "hostcore/Folders.h"
#include "hostdesign/ProjectModel.h"
#include "rtl/Exceptions.h"
#include "rtl/LocaleFiles.h"
#include "rtl/Xml.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>

namespace {

// Reads the featured-files list from XML, keeps a record of handled classes in the project's base
// configuration, and offers the files in a dialog. Reading takes the classes first, because
// features are filtered by extension through the class map. ModifyFeaturedFiles joins the parts:
// it loads the list, stops if a matching class is already recorded, runs the form, applies the
// choice and updates the record. SplitDelimitedText and JoinDelimitedText are the two directions
// of the record's text form. Tags are matched here without regard to case, while attribute names
// must match exactly.
bool sameTag(const QDomElement& e, const char* name)
{
    return e.tagName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Looks at direct children only and keeps document order, which lastChildText and the
// first-directory choice in TDeployFile rely on.
QList<QDomElement> childrenNamed(const QDomElement& parent, const char* name)
{
    QList<QDomElement> r;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (sameTag(e, name)) r.append(e);
    return r;
}

// The text of the last child of that name; empty without one.
QString lastChildText(const QDomElement& parent, const char* name)
{
    const auto all = childrenNamed(parent, name);
    return all.isEmpty() ? QString() : all.last().text();
}

bool forThisProduct(const QDomElement& e)
{
    return e.attribute(QStringLiteral("ProductName")).compare(CoreProductName, Qt::CaseInsensitive) == 0;
}

// The key for storing and for looking up classes. Both sides must use this form, or names
// differing in case or outer blanks would miss each other.
QString classKey(const QString& name) { return name.trimmed().toLower(); }

// Keeps empty parts and blanks around the separators: "a; b" gives "a" and " b". Class names are
// trimmed later by classKey.
QStringList splitStrict(const QString& text) { return text.split(QLatin1Char(';')); }

} // namespace

TFeatureClass::TFeatureClass(const QDomElement& Element)
    : TFeatureClass(Element.attribute(QStringLiteral("Name")), lastChildText(Element, "Extensions"))
{}

// Extensions are lower-cased here because the lookups lower-case only the extension they are
// given.
TFeatureClass::TFeatureClass(const QString& AName, const QString& ExtensionText)
    : Name(AName), Extensions(splitStrict(ExtensionText.trimmed().toLower()))
{}

TDeployFile::TDeployFile(const QDomElement& Element)
    : LocalName(Element.attribute(QStringLiteral("LocalName"))), ClassDesc(Element.attribute(QStringLiteral("Class")))
{
    for (const QDomElement& p : childrenNamed(Element, "Platform")) {
        const QString name = p.attribute(QStringLiteral("Name"));
        // The platform is listed before its directory is looked for, so one without a RemoteDir
        // still takes part.
        Platforms.append(name);
        const auto dirs = childrenNamed(p, "RemoteDir");
        if (dirs.isEmpty()) continue;
        QString dir = dirs.first().text();
        // A non-empty directory ends with a separator: "lib" becomes "lib\", while "lib/" stays as
        // it is.
        if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('\\')) && !dir.endsWith(QLatin1Char('/')))
            dir += QLatin1Char('\\');
        FRemoteDirs.insert(name, dir);
    }
}

QString FeaturedFilesFileName() { return fnRootDir() + QStringLiteral("/ObjRepos/Deploy/featuredfiles.xml"); }

TFeatures::TFeatures(const QString& Extension) : TFeatures(Extension, GetLocaleFile(FeaturedFilesFileName())) {}

TFeatures::TFeatures(const QString& Extension, const QString& FileName)
{
    // A list that does not exist is no error and leaves everything empty; one that exists but
    // cannot be opened throws.
    if (!QFileInfo(FileName).isFile()) return;
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EConvertError(QStringLiteral("%1: cannot be read: %2").arg(FileName, f.errorString()));
    read(f.readAll(), Extension, FileName);
}

TFeatures TFeatures::FromData(const QByteArray& Data, const QString& Extension, const QString& NameForErrors)
{
    TFeatures r;
    r.read(Data, Extension, NameForErrors);
    return r;
}

void TFeatures::read(const QByteArray& Data, const QString& Extension, const QString& NameForErrors)
{
    QDomDocument doc;
    QString error;
    if (!kx::xmlParse(Data, &doc, &error, false))
        throw EConvertError(QStringLiteral("%1: not a featured-files list: %2").arg(NameForErrors, error));
    const QDomElement root = doc.documentElement();
    for (const QDomElement& e : childrenNamed(root, "FeatureClass")) {
        // Entries of other products are passed over before the duplicate check, so they cannot
        // clash with this product's classes.
        if (!forThisProduct(e)) continue;
        TFeatureClass c(e);
        const QString key = classKey(c.Name);
        // Insert would silently replace the earlier class, so a second one with the same key is
        // reported instead.
        if (FeaturesClasses.contains(key))
            throw EConvertError(
                QStringLiteral("%1: the feature class \"%2\" is defined twice").arg(NameForErrors, c.Name));
        FeaturesClasses.insert(key, c);
    }
    // No class lists the extension, so no feature could pass. The class map stays filled and can
    // still be queried.
    if (!Extension.isEmpty() && !ExtensionInFeaturesClasses(Extension)) return;
    for (const QDomElement& e : childrenNamed(root, "Feature")) {
        if (!forThisProduct(e)) continue;
        TFeature feature;
        if (e.hasAttribute(QStringLiteral("FeatureClass"))) {
            feature.FeatureClassText = e.attribute(QStringLiteral("FeatureClass"));
            feature.FeaturesClasses = splitStrict(feature.FeatureClassText);
        }
        // With an extension, a feature needs at least one class that lists it; without one, every
        // feature of this product is taken.
        if (!Extension.isEmpty() && !ExtensionInFeatureClass(feature.FeatureClassText, Extension)) continue;
        feature.Title = lastChildText(e, "Title");
        for (const QDomElement& f : childrenNamed(e, "DeployFile")) feature.DeployFile.append(TDeployFile(f));
        List.append(feature);
    }
}

TFeatureClasses TFeatures::GetFeaturesClassesByExtension(const QString& Extension) const
{
    const QString ext = Extension.trimmed().toLower();
    TFeatureClasses r;
    // The result is keyed by the name as written, not by classKey as in FeaturesClasses.
    for (const TFeatureClass& c : FeaturesClasses)
        if (c.Extensions.contains(ext)) r.insert(c.Name, c);
    return r;
}

bool TFeatures::ExtensionInFeaturesClasses(const QString& Extension) const
{
    const QString ext = Extension.trimmed().toLower();
    for (const TFeatureClass& c : FeaturesClasses)
        if (c.Extensions.contains(ext)) return true;
    return false;
}

bool TFeatures::ExtensionInFeatureClass(const QString& ClassListText, const QString& Extension) const
{
    const QString ext = Extension.trimmed().toLower();
    for (const QString& name : splitStrict(ClassListText)) {
        // A class name that the list does not define is skipped rather than reported.
        const auto it = FeaturesClasses.constFind(classKey(name));
        if (it != FeaturesClasses.constEnd() && it->Extensions.contains(ext)) return true;
    }
    return false;
}

// ---- delimited text and the record --------------------------------------------

QStringList SplitDelimitedText(const QString& Text)
{
    QStringList r;
    // Empty text means no entries at all; without this the loop would return one empty entry.
    if (Text.isEmpty()) return r;
    QString current;
    bool quoted = false;
    // Runs one step past the text to store the last entry, so "a;" gives "a" and an empty entry.
    // The text "a;b";c, with its quotes, gives a;b and c.
    for (qsizetype i = 0; i <= Text.size(); ++i) {
        if (i == Text.size()) {
            r.append(current);
            break;
        }
        const QChar c = Text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one literal quote; the extra step skips
                // its second half.
                if (i + 1 < Text.size() && Text[i + 1] == QLatin1Char('"')) {
                    current += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"') && current.isEmpty()) {
            // A quote opens a quoted part only while the entry is still empty; in a"b it is an
            // ordinary character.
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            r.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    return r;
}

// Quotes just the entries that a plain split would damage: a;b is written as "a;b", and a quote
// inside is doubled, so SplitDelimitedText gets the same entry back.
QString JoinDelimitedText(const QStringList& Entries)
{
    QStringList out;
    for (const QString& e : Entries) {
        if (e.contains(QLatin1Char(';')) || e.contains(QLatin1Char('"')))
            out.append(QLatin1Char('"') + QString(e).replace(QStringLiteral("\""), QStringLiteral("\"\""))
                       + QLatin1Char('"'));
        else out.append(e);
    }
    return out.join(QLatin1Char(';'));
}

namespace {
// Null when the project has no build configurations; reading the record then gives empty text, and
// writing or clearing it does nothing.
TBuildConfiguration* baseConfiguration(const IPtr<IInterface>& Project)
{
    const auto configs = Supports<IProjectBuildConfigurations>(Project);
    return configs ? configs->BaseConfiguration() : nullptr;
}
} // namespace

QString ReadFeatureFilesAdded(const IPtr<IInterface>& Project)
{
    TBuildConfiguration* base = baseConfiguration(Project);
    return base ? base->GetValue(cFeatureFilesAdded) : QString();
}

void RecordFeatureFilesAdded(const IPtr<IInterface>& Project, const QString& Text)
{
    TBuildConfiguration* base = baseConfiguration(Project);
    if (!base) return;
    const QString record = base->GetValue(cFeatureFilesAdded);
    if (record.isEmpty()) {
        base->SetValue(cFeatureFilesAdded, Text);
        return;
    }
    QStringList entries = SplitDelimitedText(record);
    bool replaced = false;
    // An entry that differs only in case is overwritten in place, so the order holds and no second
    // spelling is added.
    for (QString& e : entries)
        if (e.compare(Text, Qt::CaseInsensitive) == 0) {
            e = Text;
            replaced = true;
            break;
        }
    if (!replaced) entries.append(Text);
    base->SetValue(cFeatureFilesAdded, JoinDelimitedText(entries));
}

void ClearFeatureFilesAdded(const IPtr<IInterface>& Project)
{
    if (TBuildConfiguration* base = baseConfiguration(Project)) base->SetValue(cFeatureFilesAdded, QString());
}

void ModifyFeaturedFiles(const IPtr<IInterface>& Project, bool& ShowAutomatically, const QString& Extension)
{
    const TFeatures features(Extension);
    // Nothing to offer: no dialog opens, and the record and ShowAutomatically stay as they are.
    if (features.List.isEmpty()) return;
    const bool configs = bool(Supports<IProjectBuildConfigurations>(Project));
    TFeatureClasses classes;
    // An empty extension asks for the full offer: the record is not consulted, and classes stays
    // empty.
    if (!Extension.isEmpty()) {
        classes = features.GetFeaturesClassesByExtension(Extension);
        if (configs) {
            const QStringList handled = SplitDelimitedText(ReadFeatureFilesAdded(Project));
            // One recorded class among those matching the extension is enough to suppress the
            // dialog.
            for (const TFeatureClass& c : classes)
                if (handled.contains(c.Name, Qt::CaseInsensitive)) return;
        }
    }
    TFeatureFileForm form(features, Project);
    form.cbShowAuto()->setChecked(ShowAutomatically);
    const TModalResult result = ShowModalForm(&form, TFeatureFileForm::kHelpContext);
    if (result == mrOk) {
        // Must precede GetAddedFiles, whose text is set while FormClose writes the checked files.
        form.FormClose();
        ShowAutomatically = form.cbShowAuto()->isChecked();
        if (ShowAutomatically && configs) {
            const QString added = form.GetAddedFiles(Extension);
            // When no class text came back, as when nothing was checked, the classes of the
            // extension are recorded instead, so they count as handled too.
            if (!added.isEmpty()) RecordFeatureFilesAdded(Project, added);
            else
                for (const TFeatureClass& c : classes) RecordFeatureFilesAdded(Project, c.Name);
        } else if (const auto p = Supports<IOTAProject>(Project)) {
            // Reached when the box was cleared or there are no configurations: nothing is
            // recorded, but the project is still marked modified.
            p->MarkModified();
        }
    } else if (configs) {
        // Cancelling counts as handled as well, so these classes are not offered again.
        // ShowAutomatically keeps the caller's value.
        for (const TFeatureClass& c : classes) RecordFeatureFilesAdded(Project, c.Name);
    }
}
