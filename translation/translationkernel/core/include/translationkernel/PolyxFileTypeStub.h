// A file type that answers every question with an empty value: a name,
// its extensions and a description, no form, no pictures, no columns and
// no statistics.  Tools and tests that need a file type without a
// translator derive from it and answer what they use.
#pragma once

#include "translationkernel/PolyxOTA.h"

#include "rtl/Interfaces.h"
#include "rtl/StringList.h"

#include <QString>
#include <QStringList>

class TPolyxFileTypeStub : public TInterfacedObject, public IPolyxFileType {
public:
    KX_INTERFACES(IPolyxFileType)

    // `desc` empty: the description is the name.
    explicit TPolyxFileTypeStub(QString name, const QStringList& exts = {}, QString desc = {})
        : FName(std::move(name)), FDesc(desc.isEmpty() ? FName : std::move(desc))
    {
        for (const QString& e : exts) FExts.Add(e);
    }

    QString GetName() override { return FName; }
    TStringList* GetExts() override { return &FExts; }
    QString GetDesc() override { return FDesc; }
    TPolyxTranslatorForm* GetForm() override { return nullptr; }
    QString GetSubKey() override { return FName; }
    PPolyxBitmap GetFileBitmap(int) override { return nullptr; }
    PPolyxBitmap GetKindBitmap(int) override { return nullptr; }
    int GetColumnCount() override { return 0; }
    TColInfo GetColumnInfo(TPolyxAllColId) override { return {}; }
    TSearchSettings* GetSearchSettings() override { return &FSearchSettings; }
    IPtr<IPolyxTranslatorUpdater> GetUpdater() override { return FUpdater; }
    std::int32_t GetTranslatorCount() override { return 0; }
    void SetTranslatorCount(std::int32_t) override {}
    void ChangeSize(void*) override {}
    void Edit(const QString&) override {}
    QString FormatItem(const QString& text, void*) override { return text; }
    TFileStats GetStats(const QString&, bool) override { return {}; }
    void Idle(void*, bool&) override {}
    void List(TListEventType, const QStringList&, PPolyxListRequestData, const TCallBackFunc&) override {}
    void LoadFile(const QString&, int, int) override {}
    void Search(const TSearchInfo&, const QString&, bool, bool, bool, const TSearchFoundEvent&) override {}

protected:
    QString FName;
    QString FDesc;
    TStringList FExts;
    TSearchSettings FSearchSettings;
    IPtr<IPolyxTranslatorUpdater> FUpdater;
};
