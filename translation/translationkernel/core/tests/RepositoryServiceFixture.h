// The repository service's test fixture: an empty repository and no
// scripted dialog answers, a fresh batch from English to French, and
// helpers that store and read back translations.
#pragma once

#include "KernelTestSupport.h"

#include "translationkernel/PolyxNewRepositoryEngine.h"
#include "translationkernel/PolyxRepositoryService.h"

#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstdint>
#include <functional>
#include <initializer_list>

namespace servicetest {

// These ids must name the same languages as the "en-US" and "fr-FR" used in store(); otherwise
// stored() would look under a language that holds no texts.
constexpr std::uint32_t EN = 0x409;
constexpr std::uint32_t FR = 0x40C;

// The repository and the service object are shared by the whole process, so both SetUp and
// TearDown empty the repository and the dialog script.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::DialogScript::clear();
        PolyxRepositoryGetRepository()->Clear();
        s = PolyxRepositoryServices;
        s->Init();
        // The languages are set after Init, so they hold whatever Init does to the batch.
        s->OrigLCID = EN;
        s->XlatLCID = FR;
    }
    void TearDown() override
    {
        kx::DialogScript::clear();
        PolyxRepositoryGetRepository()->Clear();
        // The comment fields live on the shared service object and would otherwise carry over into
        // the next test.
        s->Comment.clear();
        s->CommentEnabled = false;
    }
    static void store(const QString& orig, std::initializer_list<const char*> xlats)
    {
        // One record per translation.
        const auto r = PolyxRepositoryGetRepository();
        r->AddLang(QStringLiteral("en-US"));
        r->AddLang(QStringLiteral("fr-FR"));
        for (const char* x : xlats) {
            const auto rec = r->AddRecord();
            rec->Put(QStringLiteral("en-US"), orig);
            rec->Put(QStringLiteral("fr-FR"), QString::fromUtf8(x));
        }
    }
    // The result is sorted, so tests can compare it without relying on the order of the records.
    static QStringList stored(const QString& orig)
    {
        IPtr<IPolyxWideStrings> list(new TPolyxWideStringList);
        PolyxRepositoryGetString(orig, EN, list, FR, QString());
        QStringList out;
        for (int i = 0; i < list->GetCount(); ++i) out << list->Get(i);
        out.sort();
        return out;
    }
    // Points to the shared service object, which the fixture does not own; null until SetUp has
    // run.
    TPolyxRepositoryServices* s = nullptr;
};

} // namespace servicetest
