// The option store of the translation tools: key paths, defaults and the
// load and save of the sets that belong where the process runs.
#include "translationkernel/PolyxINTOptionProp.h"

#include "translationkernel/PolyxStrs.h"

#include "PolyxLog.h"
#include "hostcontrols/PropSets.h"
#include "hostcore/Settings.h"
#include "rtl/Exceptions.h"

// Holds the options of the translation tools in property sets, each tied to a key path, and loads
// and saves the sets whose tags match the mask given at construction. The constructor sets the
// paths, hooks the change events, sets the default repository file and then loads; the destructor
// saves. Changes to the hooked fields raise a modified flag, which loading and saving clear. The
// global instance is made with mask 1 inside the IDE and 2 elsewhere.
TPolyxINTOptionProps* PolyxINTOptionProps = nullptr;

QList<std::pair<QString, int>> TPolyxINTOptionProps::DuplicateActionValues()
{
    return {{QStringLiteral("Skip"), daSkip},
            {QStringLiteral("Add"), daAdd},
            {QStringLiteral("ForceAdd"), daForceAdd},
            {QStringLiteral("Replace"), daReplace},
            {QStringLiteral("Selection"), daSelection}};
}

QList<std::pair<QString, int>> TPolyxINTOptionProps::ValueValues()
{
    return {{QStringLiteral("Changed"), avChanged},
            {QStringLiteral("Unchanged"), avUnchanged},
            {QStringLiteral("DontCare"), avDontCare}};
}

// The ordinals of the statuses a change may set.
QList<std::pair<QString, int>> TPolyxINTOptionProps::StatusValues()
{
    // The ordinals are written out because 3 isn't offered: NewlyTranslated is at position 3 of
    // the list but carries 4, so a list position can't serve as a status.
    return {{QStringLiteral("Untranslated"), 0},   {QStringLiteral("Translated"), 1},
            {QStringLiteral("AutoTranslated"), 2}, {QStringLiteral("NewlyTranslated"), 4},
            {QStringLiteral("Hold"), 5},           {QStringLiteral("DoNotTranslate"), 6}};
}

QList<std::pair<QString, int>> TPolyxINTOptionProps::MultipleFindValues()
{
    return {{QStringLiteral("Skip"), mfSkip},
            {QStringLiteral("First"), mfFirst},
            {QStringLiteral("Selection"), mfSelection}};
}

TPolyxINTOptionProps::TPolyxINTOptionProps(int tagMask) : tagMask_(tagMask)
{
    const QString base = PolyxBaseRegKey();
    // A set added here must also be added to PropSets, or it gets a path but is never loaded or
    // saved by this class.
    const std::pair<TRegistryPropSet*, const char*> paths[] = {
        {&PolyxPropSet, ""},
        {&QDKPropSet, ""},
        {&CommonPropSet, ""},
        {&FormDesignerPropSet, "Form\\Form Design"},
        {&AddToRepositoryPropSet, "AddToRepository"},
        {&ChangeStatusPropSet, "ChangeStatus"},
        {&GetFromRepositoryPropSet, "GetFromRepository"},
        {&PascalPropSet, "Pas"},
        {&RepositoryPropSet, "Repository"},
        {&RepositorySearchPropSet, "Repository\\Search"},
    };
    for (const auto& [set, path] : paths) {
        const QString own = QString::fromLatin1(path);
        // An empty path puts the set directly on the base key, without a trailing backslash; the
        // others get a subkey of their own.
        set->SetKeyPath(own.isEmpty() ? base : base + QLatin1Char('\\') + own);
    }
    // The manager brings its own relative path, which is put behind the base. This must happen
    // before LoadOptions reads the lists.
    PolyxHistoryManager.SetKeyPath(base + QLatin1Char('\\') + PolyxHistoryManager.KeyPath());
    PolyxHistoryManager.AddList(hlRepositoryFilename);

    // The hook captures this, so the fields must not fire it after the store is gone.
    auto hook = [this](TPropField* f) { OptionChange(f); };
    for (TPropField* f : std::initializer_list<TPropField*>{
             &AutomaticallyCompileProjects, &ShowTranslationManagerAfterRDW, &EditorFilename,
             &AutomaticallyQueryRepository, &AutomaticQuoteStrings, &AutomaticSaveFiles, &UseNewlyTranslated,
             &HideEmptyItems, &AddToRepositoryDuplicateAction, &GetFromRepositoryMultipleFindAction,
             &RepositoryFilename})
        f->OnChange = hook;

    // The default depends on the program folder, so it is set at run time, and before loading so
    // that a stored name can replace it.
    RepositoryFilename.SetDefault(PolyxBinDir() + QStringLiteral("default.tmx"));
    RepositoryFilename.Reset();
    LoadOptions();
}

TPolyxINTOptionProps::~TPolyxINTOptionProps()
{
    // An exception that left the destructor would end the process, so a failed save is logged and
    // dropped.
    try {
        SaveOptions();
    } catch (...) {
        qCWarning(lcTranslationKernel, "Saving the options failed: %s", qUtf8Printable(currentExceptionText()));
        // The settings file could not be written; the store has reported it.
    }
}

QList<TRegistryPropSet*> TPolyxINTOptionProps::PropSets()
{
    return {&PolyxPropSet,
            &QDKPropSet,
            &CommonPropSet,
            &FormDesignerPropSet,
            &AddToRepositoryPropSet,
            &ChangeStatusPropSet,
            &GetFromRepositoryPropSet,
            &PascalPropSet,
            &RepositoryPropSet,
            &RepositorySearchPropSet};
}

void TPolyxINTOptionProps::LoadOptions()
{
    modified_ = false;
    for (TRegistryPropSet* set : PropSets())
        if (set->Matches(tagMask_)) set->Load();
    // The history lists are loaded whatever the tag mask is, and SaveOptions treats them the same
    // way.
    PolyxHistoryManager.LoadLists();
    // A stored but empty name would leave no repository file, so the field is reset once more
    // after loading.
    if (RepositoryFilename.Value().isEmpty()) RepositoryFilename.Reset();
}

void TPolyxINTOptionProps::SaveOptions()
{
    modified_ = false;
    kx::SettingsUpdate bracket;
    for (TRegistryPropSet* set : PropSets())
        if (set->Matches(tagMask_)) set->Save();
    PolyxHistoryManager.SaveLists();
}

void TPolyxINTOptionProps::OptionChange(TPropField*) { modified_ = true; }

namespace PolyxINTOptionProp {

void initialization()
{
    // Deleting an earlier instance saves its options first, so the new one loads the current
    // values.
    delete PolyxINTOptionProps;
    PolyxINTOptionProps = new TPolyxINTOptionProps(InIDE ? 1 : 2);
}

void finalization()
{
    // The delete also saves, so the settings must still be usable at this point.
    delete PolyxINTOptionProps;
    PolyxINTOptionProps = nullptr;
}

} // namespace PolyxINTOptionProp
