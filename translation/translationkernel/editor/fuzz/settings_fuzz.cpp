// Fuzz harness of the translation editor's settings readers: the input is
// the host's settings file; the option store, the colour schemes, the grid
// fonts and the history combo box's reader load from it, must end with
// usable values, and save again.
#include "../../core/fuzz/TranslationFuzz.h"

#include "translationkernel/PolyxControls.h"
#include "translationkernel/PolyxGridColor.h"
#include "translationkernel/PolyxGridFont.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxStrs.h"

#include "hostcore/Settings.h"

#include "rtl/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("KPX_SETTINGS_FILE", tfz::scratch()->filePath(QStringLiteral("settings.json")).toUtf8());
    kx::SettingsStore::instance().reset();
    tfz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tfz::writeInput(QStringLiteral("settings.json"), data, size);
    kx::SettingsStore::instance().reset();
    try {
        for (int mask : {1, 2}) {
            TPolyxINTOptionProps props(mask);
            check(!props.RepositoryFilename.Value().isEmpty());
            check(props.GridSizeX.InRange(props.GridSizeX.Value()));
            check(props.GridSizeY.InRange(props.GridSizeY.Value()));
            check(props.ChangeStatusNewStatus.IsValid(props.ChangeStatusNewStatus.Value()));
            check(props.PolyxHistoryManager.Items(hlRepositoryFilename).size() <= props.PolyxHistoryManager.MaxItems());
        }
        TPolyxColorSchemes schemes;
        schemes.LoadAll();
        check(schemes.Count() == 0 || (schemes.Selected >= 0 && schemes.Selected < schemes.Count()));
        for (int i = 0; i < schemes.Count(); ++i) check(schemes.GetColorScheme(i)->Count() == PolyxColorCount);
        schemes.SaveAll(false);
        TPolyxGridFonts fonts;
        fonts.LoadAll();
        for (int i = 0; i < fonts.Count(); ++i)
            check(fonts.Font(i)->Pitch >= fpDefault && fonts.Font(i)->Pitch <= fpFixed);
        fonts.SaveAll();
        const QString historyKey = PolyxBaseRegKey() + QStringLiteral("\\Search History");
        const QStringList history = PolyxLoadHistoryItems(historyKey);
        TRegistry historyReg;
        check(history.isEmpty()
              || (historyReg.OpenKeyReadOnly(historyKey) && history.size() <= historyReg.GetValueNames().size()));
    } catch (const Exception&) {
        // A settings file that cannot be written back is reported by the store.
    }
    return 0;
}
