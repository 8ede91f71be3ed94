// The manager of one resource script's notes while the editor shows it or a
// bulk operation works on it: stale statistics and the read-back of an
// edited translated script, saving with the translated script, purging,
// pseudo-translation of the literals and the dictionary export.
#pragma once

#include "resscripttranslator/Export.h"

#include "translationkernel/PolyxTranslatorMgr.h"

class RESSCRIPTTRANSLATOR_EXPORT TRCMgr : public TPolyxTranslatorMgr {
public:
    // Opens the notes of the script fileName, or the script itself when it
    // has no notes file (only a script with embedded notes opens; another
    // gives the XML reader's error); with performCheck the statistics are
    // checked as well.
    TRCMgr(const QString& fileName, bool performCheck);

    TColInfo GetColInfo(TPolyxAllColId col) override;
    void CheckStats() override;
    void EggBuild() override;
    void MakeDictionary(TStringList& list) override;
    void Purge() override;
    void Save(bool createXlat, std::uint32_t origLCID, std::uint32_t xlatLCID, bool ignoreOrigDate) override;

    static QString ConvertFromRawString(const QString& text);
    static QString ConvertToRawString(const QString& text);
    // The notes file name when that file exists, else the name given.
    static QString FileNameToNoteName(const QString& fileName);
    static TPolyxBaseNotesFileClass GetNotesClass();
};

RESSCRIPTTRANSLATOR_EXPORT TPolyxTranslatorMgrClass RCMgrClass();

// The statistics of a script's notes: from its open manager (its CheckStats
// first with performCheck), else from a manager made for the file and freed.
RESSCRIPTTRANSLATOR_EXPORT TFileStats GetStats(const QString& fileName, bool performCheck);
