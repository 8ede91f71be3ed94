// Tile-style ZUV applications and forms: the gallery's application item (a
// blank, grid or split-pane application chosen in the host's tile-style
// wizard) and form item, the project creator that writes the program and
// makes the application's forms, and the five form creators over the
// package's three tile-style template sets.
#pragma once

#include "ornithmdforms/Export.h"

#include "ornithhostcore/FormCreators.h"
#include "ornithworkbench/PasReg.h"

namespace ZuvTilvoIDECmd {

// The kind of a tile-style form item.
enum TTypeTilvoForm : unsigned char { mf_blank = 0, mf_grid = 1, mf_items = 2, mf_gridsplit = 3, mf_itemssplit = 4 };
// The template sets, each loaded on demand.
enum TTilvoSet { tsGrid, tsSplit, tsBlank };

ORNITHMDFORMS_EXPORT bool SetLoaded(TTilvoSet Set);
// An entry of a set; empty while the set is not loaded.
ORNITHMDFORMS_EXPORT QString SetEntry(TTilvoSet Set, int Index);

// A form creator over a unit entry and a form-text entry of one set.
class ORNITHMDFORMS_EXPORT TTilvoZuvFormCreator : public TPascalFormCreator {
public:
    TTilvoZuvFormCreator(const QString& FileName, const QString& FormName, const QString& Ancestor, TTilvoSet Set,
                         int UnitIndex, int FormIndex);
    QString FormFileExtension() const override { return QStringLiteral(".zuv"); }
    // The unit entry with the module name; raises EInvalidIdent when the
    // module name is not an identifier.
    IPtr<IOTAFile> GetSource() override;
    // The form-text entry as it is.
    IPtr<IOTAFile> GetFormFile() override;

protected:
    TTilvoSet FSet;
    int FUnitIndex, FFormIndex;
};

class ORNITHMDFORMS_EXPORT TTilvoPascalZuvGridFormCreator : public TTilvoZuvFormCreator {
public:
    TTilvoPascalZuvGridFormCreator(const QString& F, const QString& N, const QString& A)
        : TTilvoZuvFormCreator(F, N, A, tsGrid, 1, 3)
    {}
};
class ORNITHMDFORMS_EXPORT TTilvoPascalZuvDetailFormCreator : public TTilvoZuvFormCreator {
public:
    TTilvoPascalZuvDetailFormCreator(const QString& F, const QString& N, const QString& A)
        : TTilvoZuvFormCreator(F, N, A, tsGrid, 2, 4)
    {}
};
class ORNITHMDFORMS_EXPORT TTilvoPascalZuvGridSplitFormCreator : public TTilvoZuvFormCreator {
public:
    TTilvoPascalZuvGridSplitFormCreator(const QString& F, const QString& N, const QString& A)
        : TTilvoZuvFormCreator(F, N, A, tsSplit, 1, 3)
    {}
};
class ORNITHMDFORMS_EXPORT TTilvoPascalZuvSplitPaneFormCreator : public TTilvoZuvFormCreator {
public:
    TTilvoPascalZuvSplitPaneFormCreator(const QString& F, const QString& N, const QString& A)
        : TTilvoZuvFormCreator(F, N, A, tsSplit, 2, 4)
    {}
};
// The blank form: its unit formatted with the module, form and ancestor
// names, its form text with the form name.
class ORNITHMDFORMS_EXPORT TTilvoPascalZuvBlankFormCreator : public TTilvoZuvFormCreator {
public:
    TTilvoPascalZuvBlankFormCreator(const QString& F, const QString& N, const QString& A)
        : TTilvoZuvFormCreator(F, N, A, tsBlank, 1, 2)
    {}
    IPtr<IOTAFile> GetSource() override;
    IPtr<IOTAFile> GetFormFile() override;
};

class ORNITHMDFORMS_EXPORT TNewTilvoZuvForm : public TNewPascalFormItem {
public:
    // Loads the blank set; the destructor releases it.
    TNewTilvoZuvForm();
    ~TNewTilvoZuvForm() override;
    QStringList GetFrameworks() override { return {QStringLiteral("ZUV")}; }
    IPtr<ISourceCreator> CreateFormModule(const QString& Ancestor) override;
    IPtr<ISourceCreator> BlankForm() override { return {}; }
    TTypeTilvoForm FTypeTilvoForm = mf_blank;
};

class ORNITHMDFORMS_EXPORT TPascalZuvTilvoProjectCreator : public TPascalProjectCreator,
                                                           public IOTAPersonalityProjectCreator {
public:
    KX_INTERFACES(IOTAProjectCreator, IOTAPersonalityProjectCreator)
    TPascalZuvTilvoProjectCreator(const QString& AFileName, int NewTilvoAppType);
    // What the host asks once the project exists: its initial settings and
    // its pages, made through the host's module creation.
    QString GetPersonality() override;
    bool GetShowSource() override { return true; }
    void CreateDefaultModule(const IPtr<IInterface>& Module) override;
    // Entry 0 of the kind's set with the project name; empty for a kind
    // other than blank, grid or split.
    QString NewProjectSource(const QString& ProjectName) override;
    // The kind's forms in order, then every set released.
    void CreateDefaultModule(TNewProjectModules& Module);
    QString GetFrameworkType() const { return QStringLiteral("ZUV"); }
    QStringList GetSupportedPlatforms() const { return {QStringLiteral("Win32"), QStringLiteral("Win64")}; }
    QString PreferredPlatform() const { return GetSupportedPlatforms().first(); }
    void SetInitialOptions(const IPtr<IOTAProject>& Project);
    int NewTilvoType() const { return FNewTilvoType; }

private:
    int FNewTilvoType;
};

class ORNITHMDFORMS_EXPORT TNewPascalZuvTilvoApp : public PasReg::TNewPascalApplicationItem {
public:
    // Runs the wizard on the stored kind; a cancelled wizard makes nothing
    // and keeps the stored kind.
    void Execute() override;
    IPtr<IOTAProjectCreator> GetProjectCreator() override;
    int FNewTilvoType = ntvBlank;
};

ORNITHMDFORMS_EXPORT void finalization();
ORNITHMDFORMS_EXPORT void IDERegister();

} // namespace ZuvTilvoIDECmd
