// Tile-style Loom applications and forms: the New items (an application in
// one of three layouts chosen in the host's wizard, and a blank tile form),
// the project creator that names its three page units, writes the program
// with its style and tells the project where the style file lies, and the
// page creators over the "TILVOLOOMIDECMD" templates.
#pragma once

#include "ornithloomforms/Export.h"

#include "ornithhostcore/FormCreators.h"
#include "ornithworkbench/PasReg.h"

namespace TilvoIDECmd {

// The templates (eleven; empty while not loaded) and their loaded flag.
QString TilvoTemplate(int Index);
ORNITHLOOMFORMS_EXPORT bool TemplatesLoaded();
// The unit names the last project creator made (file names).
ORNITHLOOMFORMS_EXPORT QString GroupedItemsUnit();
ORNITHLOOMFORMS_EXPORT QString ItemDetailUnit();
ORNITHLOOMFORMS_EXPORT QString SplitItemDetailUnit();
// Where the style file lies, written with a root macro; empty when none of
// the candidates exists.
ORNITHLOOMFORMS_EXPORT QString FindStyleFile();

// A page: its source and form templates are taken when the creator is made.
class TTilvoPageCreator : public TPascalFormCreator {
public:
    TTilvoPageCreator(const QString& UnitFileName, const QString& FormName, const QString& Ancestor, int SourceIndex,
                      int FormIndex, const QString& OtherUnit);
    IPtr<IOTAFile> GetSource() override;
    IPtr<IOTAFile> GetFormFile() override;

protected:
    QString FSource, FForm, FOtherUnit;
    int FSourceIndex;
};

class TTilvoPascalLoomBlankFormCreator : public TTilvoPageCreator {
public:
    TTilvoPascalLoomBlankFormCreator(const QString& UnitFileName, const QString& FormName, const QString& Ancestor);
};
class TTilvoPascalLoomGridGroupFormCreator : public TTilvoPageCreator {
public:
    using TTilvoPageCreator::TTilvoPageCreator;
};
class TTilvoPascalLoomItemsFormCreator : public TTilvoPageCreator {
public:
    using TTilvoPageCreator::TTilvoPageCreator;
};
class TTilvoPascalLoomGridGroupSplitFormCreator : public TTilvoPageCreator {
public:
    using TTilvoPageCreator::TTilvoPageCreator;
};
class TTilvoPascalLoomItemsSplitFormCreator : public TTilvoPageCreator {
public:
    using TTilvoPageCreator::TTilvoPageCreator;
};

class ORNITHLOOMFORMS_EXPORT TPascalLoomTilvoProjectCreator : public TPascalProjectCreator,
                                                              public IOTAPersonalityProjectCreator {
public:
    KX_INTERFACES(IOTAProjectCreator, IOTAPersonalityProjectCreator)
    TPascalLoomTilvoProjectCreator(const QString& AFileName, int NewTilvoAppType);
    // What the host asks once the project exists: its initial settings and
    // its pages, made through the host's module creation.
    QString GetPersonality() override;
    bool GetShowSource() override { return true; }
    void CreateDefaultModule(const IPtr<IInterface>& Module) override;
    static IPtr<TPascalLoomTilvoProjectCreator> CreateDefault();
    QString NewProjectSource(const QString& ProjectName) override;
    void CreateDefaultModule(TNewProjectModules& Module);
    QString GetFrameworkType() const { return QStringLiteral("Loom"); }
    QStringList GetSupportedPlatforms() const { return {QStringLiteral("Win32"), QStringLiteral("Win64")}; }
    QString PreferredPlatform() const { return QStringLiteral("Win32"); }
    void SetInitialOptions(const IPtr<IOTAProject>& Project);
    int NewTilvoType() const { return FNewTilvoType; }
    QString StyleName() const { return FStyleName; }

private:
    bool FIsDefaultProj = false;
    int FNewTilvoType;
    QString FStyleName;
};

class ORNITHLOOMFORMS_EXPORT TNewTilvoLoomApplication : public PasReg::TNewPascalApplicationItem {
public:
    // Runs the wizard with the stored type; nothing happens when cancelled.
    void Execute() override;
    IPtr<IOTAProjectCreator> GetProjectCreator() override;
    int FNewTilvoType = 0;
};

class ORNITHLOOMFORMS_EXPORT TNewTilvoLoomBlankForm : public TNewPascalFormItem {
public:
    TNewTilvoLoomBlankForm();
    ~TNewTilvoLoomBlankForm() override;
    QStringList GetFrameworks() override { return {QStringLiteral("Loom")}; }
    IPtr<ISourceCreator> CreateFormModule(const QString& Ancestor) override;
};

class TNewTilvoLoomGridForm : public TNewPascalFormItem {
public:
    explicit TNewTilvoLoomGridForm(int TypeTilvoForm) : FTypeTilvoForm(TypeTilvoForm) {}
    QStringList GetFrameworks() override { return {QStringLiteral("Loom")}; }
    IPtr<ISourceCreator> CreateFormModule(const QString& Ancestor) override;
    int FTypeTilvoForm;
};

ORNITHLOOMFORMS_EXPORT void finalization();
ORNITHLOOMFORMS_EXPORT void IDERegister();

} // namespace TilvoIDECmd
