// The manager of one form notes file while the form editor shows it or a
// bulk operation works on it: which items are shown and counted (the
// localizable ones unless all properties are asked for), stale statistics
// and the read-back of an edited translated form, saving with the
// translated form, purging, pseudo-translation and the dictionary export.
// The routines that take item ids apart are in PolyxOFMIds.h.
#pragma once

#include "formfiletranslator/Export.h"
#include "formfiletranslator/PolyxOFMIds.h"

#include "translationkernel/PolyxTranslatorMgr.h"

class FORMFILETRANSLATOR_EXPORT TOFMMgr : public TPolyxTranslatorMgr {
public:
    // Opens the notes of the translated form fileName; with performCheck
    // the statistics are checked (CheckStats) as well.
    TOFMMgr(const QString& fileName, bool performCheck);

    TColInfo GetColInfo(TPolyxAllColId col) override;
    int GetItemCount(TResStatuses statuses) override;
    void CheckStats() override;
    void EggBuild() override;
    bool IsLineVisible(int index) override;
    bool IsStorable(int index) override;
    bool IsStringType(int index) override;
    void MakeDictionary(TStringList& list) override;
    void Purge() override;
    void RecreateXlat() override;
    void Save(bool createXlat, std::uint32_t origLCID, std::uint32_t xlatLCID, bool ignoreOrigDate) override;

    static QString ConvertFromRawString(const QString& text);
    static QString ConvertToRawString(const QString& text);
    static QString FileNameToNoteName(const QString& fileName);
    static TPolyxBaseNotesFileClass GetNotesClass();

    // The item's Localize flag; an item whose translation is longer than
    // 20000 characters is made not localizable (status rsTranslated).
    bool CanLocalize(int index);
};

TPolyxTranslatorMgrClass OFMMgrClass();

// The statistics of a translated form's notes: from its open manager (its
// CheckStats first with performCheck), else from a manager made for the
// file and freed; empty when the form has no notes file.
FORMFILETRANSLATOR_EXPORT TFileStats GetStats(const QString& fileName, bool performCheck);
