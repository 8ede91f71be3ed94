// The UDDI browser's registry routines against the loopback registry stub,
// its trace ring and its settings file "UDDIBrow.ini".
#include "webserviceeditors/UDDIBrow.h"
#include "webserviceeditors/UDDIHlprDesign.h"

#include "rtl/IniFiles.h"
#include "uddistub/UddiStubProcess.h"

#include <gtest/gtest.h>

namespace {

// Checks the non-visual parts of the browser one by one, from hand-made data where possible and
// through a stub process for the routines that send requests. Choosing the WSDL tModel and caching
// results are tested on structures built in memory, and the registry routines then use the same
// choice on real replies. The trace tests feed numbered requests and responses into a ring and
// walk the display position through it. The settings tests read ini texts, write the result and
// read it again, so that reading and writing must agree.
const QString kForecastKey = QStringLiteral("10000000-0000-0000-0000-0000000000c1");
const QString kWsdlBinding = QStringLiteral("10000000-0000-0000-0000-0000000000d1");   // a wsdlSpec tModel second
const QString kPlainBinding = QStringLiteral("10000000-0000-0000-0000-0000000000d2");  // no WSDL tModel
const QString kAlertsBinding = QStringLiteral("10000000-0000-0000-0000-0000000000d3"); // by the WSDL key only

// Makes a tModel with at most one category reference. `refKey` and `value` have no effect without
// `bag`, and the overview URL stays empty without `overview`, so each condition can be dropped on
// its own while the others still hold.
uddi::TModel tModel(const QString& key, bool overview, bool bag, const QString& refKey, const QString& value)
{
    uddi::TModel m;
    m.tModelKey = key;
    m.hasOverviewDoc = overview;
    m.overviewURL = overview ? QStringLiteral("http://x/") + key : QString();
    m.hasCategoryBag = bag;
    if (bag) m.categoryBag << uddi::KeyedReference{refKey, QString(), value};
    return m;
}

// A tModel qualifies when it has an overview document and a category bag with a reference that
// fits by key or by value; one of the two is enough. The whole list is gone through, so a later
// qualifying tModel replaces an earlier one, while a later one that does not qualify leaves it in
// place.
TEST(UDDIHlprDesign, TheLastQualifyingTModelIsTheWsdlOne)
{
    const QString other = QStringLiteral("uuid:other");
    struct Case {
        const char* what;
        QList<uddi::TModel> tModels;
        QString expected; // key, or empty for none
    };
    const Case cases[] = {
        {"by value", {tModel("a", true, true, other, sWSDLSpec)}, "a"},
        {"by key", {tModel("a", true, true, sWSDLTModelKey, "x")}, "a"},
        {"neither", {tModel("a", true, true, other, "x")}, ""},
        {"value in another case", {tModel("a", true, true, other, "WSDLSPEC")}, ""},
        {"no overview document", {tModel("a", false, true, other, sWSDLSpec)}, ""},
        {"no category bag", {tModel("a", true, false, other, sWSDLSpec)}, ""},
        {"the last of two",
         {tModel("a", true, true, other, sWSDLSpec), tModel("b", true, true, sWSDLTModelKey, "")},
         "b"},
        {"a later one that does not qualify",
         {tModel("a", true, true, other, sWSDLSpec), tModel("b", true, true, other, "x")},
         "a"},
        {"none", {}, ""},
    };
    for (const Case& c : cases) {
        uddi::TModelDetail detail;
        detail.tModels = c.tModels;
        const std::optional<uddi::TModel> found = GetTModelOfWSDL(detail);
        // No result is turned into an empty key, so one comparison covers both outcomes; the keys
        // used in the table are never empty.
        EXPECT_EQ(found ? found->tModelKey : QString(), c.expected) << c.what;
    }
}

TEST(UDDIHlprDesign, TheCacheFindsByTheFirstServiceAndAnyTModel)
{
    IUDDIResultCache cache = GetUDDIResultCache();
    // One reply with two services, stored under the first one's key, shows which of its entries a
    // lookup considers.
    uddi::ServiceDetail two;
    two.businessServices << uddi::BusinessService{QStringLiteral("s1"), {}, {}, {}, {}, {}}
                         << uddi::BusinessService{QStringLiteral("s2"), {}, {}, {}, {}, {}};
    cache->SetServiceDetail(QStringLiteral("s1"), two);
    // Two lookups must give the same stored object, and the next check rules out that they agree
    // just because both are null.
    EXPECT_EQ(cache->FindServiceDetail(QStringLiteral("s1")), cache->FindServiceDetail(QStringLiteral("s1")));
    EXPECT_NE(cache->FindServiceDetail(QStringLiteral("s1")), nullptr);
    EXPECT_EQ(cache->FindServiceDetail(QStringLiteral("s2")), nullptr); // only the first service counts
    EXPECT_EQ(cache->FindServiceDetail(QStringLiteral("S1")), nullptr); // exact comparison
    // A reply without services has no first service to compare. The lookup must pass over it, and
    // an empty key must not match it.
    cache->SetServiceDetail(QStringLiteral("none"), uddi::ServiceDetail{});
    EXPECT_EQ(cache->FindServiceDetail(QString()), nullptr);

    uddi::TModelDetail tm;
    // Unlike services, a tModel reply is found through each of its entries: it is stored under "a"
    // and asked for by "b".
    tm.tModels << tModel("a", true, true, "", "") << tModel("b", true, true, "", "");
    cache->SetTModelDetail(QStringLiteral("a"), tm);
    EXPECT_NE(cache->FindTModelDetail(QStringLiteral("b")), nullptr);
    cache->SetBusinessList(uddi::BusinessList{true, {}});
    ASSERT_NE(cache->GetBusinessList(), nullptr);
    EXPECT_TRUE(cache->GetBusinessList()->truncated);
    cache->Clear();
    EXPECT_EQ(cache->GetBusinessList(), nullptr);
    EXPECT_EQ(cache->FindServiceDetail(QStringLiteral("s1")), nullptr);
    EXPECT_EQ(cache->FindTModelDetail(QStringLiteral("a")), nullptr);
}

TEST(UDDIHlprDesign, RegistryRoutinesAgainstTheStub)
{
    UddiStubProcess stub;
    ASSERT_TRUE(stub.ready());
    uddi::InquireSoap service(stub.url());
    QList<QByteArray> requests;
    // Keeps each outgoing request, so the checks can look at the XML that was sent as well as at
    // the reply.
    service.BeforeExecute = [&](const QByteArray& r) { requests << r; };

    // Qualifiers only when they apply, in the Part's order.
    EXPECT_EQ(FindBus(service, QStringLiteral("kestrix"), 20, false, false).businessInfos.size(), 3);
    EXPECT_FALSE(requests.last().contains("findQualifiers"));
    // The business is stored as "Kestrix Weather", so the lower-case name finds nothing once both
    // match options are on.
    EXPECT_EQ(FindBus(service, QStringLiteral("kestrix weather"), 20, true, true).businessInfos.size(), 0);
    const qsizetype exact = requests.last().indexOf("exactNameMatch");
    // Must be checked first: a missing qualifier gives -1, and the order check below would then
    // pass for the wrong reason.
    EXPECT_GE(exact, 0);
    EXPECT_GT(requests.last().indexOf("caseSensitiveMatch"), exact);
    const uddi::BusinessList paged = FindBus(service, QStringLiteral("Paging"), 10, false, false);
    EXPECT_TRUE(paged.truncated);
    EXPECT_EQ(paged.businessInfos.size(), 10);
    EXPECT_EQ(FindSvc(service, QStringLiteral("Al"), 20, false, false).serviceInfos.size(), 1);

    // The exact match shuts out "Kestrix Weather Archive", which makes `first()` the intended
    // business.
    const uddi::BusinessDetail detail = GetBusDetail(
        service, FindBus(service, QStringLiteral("Kestrix Weather"), 20, true, false).businessInfos.first());
    ASSERT_EQ(detail.businessEntities.size(), 1);
    // The discovery-URL form, one URL per line (empty lines left out).
    const uddi::BusinessList byUrl =
        FindBus(service, {detail.businessEntities[0].discoveryURLs.first(), QString()}, 20);
    ASSERT_EQ(byUrl.businessInfos.size(), 1);
    EXPECT_EQ(GetSvcDetail(service, kForecastKey).businessServices.size(), 1);

    struct Case {
        QString binding;
        bool found;
        QString location;
    };
    const Case cases[] = {
        {kWsdlBinding, true, stub.base() + QStringLiteral("/forecast.wsdl")}, // the second tModel is the WSDL one
        {kPlainBinding, false, QString()},
        {kAlertsBinding, true, stub.base() + QStringLiteral("/alerts.wsdl")},
    };
    for (const Case& c : cases) {
        // Starts with a leftover value to show that `GetWSDL` sets the location even when it finds
        // nothing: for the plain binding it has to come back empty.
        QString location = QStringLiteral("stale");
        EXPECT_EQ(GetWSDL(service, c.binding, location), c.found) << c.binding.toStdString();
        EXPECT_EQ(location, c.location) << c.binding.toStdString();
        QString byRegistry;
        // The overload that takes a registry URL must give the same answer as the one working on
        // an existing service.
        EXPECT_EQ(GetWSDL(stub.url(), c.binding, byRegistry), c.found);
        EXPECT_EQ(byRegistry, c.location);
    }
    // A template without tModel instances has no WSDL.
    QString none;
    EXPECT_FALSE(GetWSDL(service, uddi::BindingTemplate{}, none));

    const IImportBindingInfo info = GetBindingkeyImportInfo(stub.url(), kWsdlBinding);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetWSDLLocation(), stub.base() + QStringLiteral("/forecast.wsdl"));
    EXPECT_EQ(info->GetSOAPEndpoint(), stub.base() + QStringLiteral("/forecast"));
    EXPECT_EQ(info->GetUDDIOperator(), stub.url());
    EXPECT_EQ(info->GetBindingKey(), kWsdlBinding);
    // A binding without a WSDL is no error here: the information object is still returned, with an
    // empty location. An unknown key, below, throws instead.
    const IImportBindingInfo plain = GetBindingkeyImportInfo(service, stub.url(), kPlainBinding);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->GetWSDLLocation().isEmpty());

    // An unknown key is refused by the registry and arrives as a remote exception, while an
    // unusable URL is reported as `EUddiError`. Callers that want to cover both cases have to
    // expect both types.
    EXPECT_THROW(GetBindingkeyImportInfo(service, stub.url(), QStringLiteral("unknown")), uddi::ERemotableException);
    EXPECT_THROW(GetBindingkeyDetail(QStringLiteral("not a url"), kWsdlBinding), uddi::EUddiError);
}

TEST(UDDITrace, StepsThroughTheRing)
{
    TUDDITrace trace(15);
    EXPECT_FALSE(trace.StepDown()); // nothing before the first request
    EXPECT_FALSE(trace.StepUp());
    // Each `BeforeExecute` takes the next slot and moves the display to it; `AfterExecute` then
    // adds the response to that same slot. With 15 slots and 20 requests, numbers 1 to 5 are
    // overwritten.
    for (int i = 1; i <= 20; ++i) {
        trace.BeforeExecute(QStringLiteral("req %1").arg(i));
        trace.AfterExecute(QStringLiteral("resp %1").arg(i));
    }
    EXPECT_EQ(trace.Label(), QStringLiteral("(20 of 20)"));
    EXPECT_FALSE(trace.StepUp());
    int steps = 0;
    while (trace.StepDown()) ++steps;
    // The display starts at request 20 and the oldest one kept is 20 - 15 + 1 = 6, hence 14 steps.
    // The label counts requests over the whole run, not slots.
    EXPECT_EQ(steps, 14);
    EXPECT_EQ(trace.Label(), QStringLiteral("(6 of 20)"));
    EXPECT_EQ(trace.DisplayedRequest(), QStringLiteral("req 6"));
    EXPECT_EQ(trace.DisplayedResponse(), QStringLiteral("resp 6"));
    EXPECT_TRUE(trace.StepUp());
    EXPECT_EQ(trace.DisplayedRequest(), QStringLiteral("req 7"));

    TUDDITrace few(15); // fewer than N+1 requests: slot 0 is the oldest
    for (int i = 1; i <= 3; ++i) few.BeforeExecute(QStringLiteral("r%1").arg(i));
    // No `AfterExecute` has run for these requests, so the response of the newest one consists of
    // the appended text alone.
    few.AppendToResponse(QStringLiteral("Missing  : A.b\r\n"));
    EXPECT_EQ(few.DisplayedResponse(), QStringLiteral("Missing  : A.b\r\n"));
    steps = 0;
    while (few.StepDown()) ++steps;
    // Stepping stops at slot 0 after two steps and does not wrap round into the twelve slots that
    // were never filled.
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(few.Label(), QStringLiteral("(1 of 3)"));
}

TEST(UDDITrace, SizesBelowOneKeepOneSlotAndShrinkingStaysInside)
{
    for (int size : {0, -5}) {
        TUDDITrace trace(size);
        EXPECT_EQ(trace.Size(), 1);
        trace.BeforeExecute(QStringLiteral("a"));
        // The single slot is overwritten by the second request, while the label goes on counting
        // both.
        trace.BeforeExecute(QStringLiteral("b"));
        EXPECT_EQ(trace.DisplayedRequest(), QStringLiteral("b"));
        EXPECT_EQ(trace.Label(), QStringLiteral("(2 of 2)"));
        EXPECT_FALSE(trace.StepDown());
    }
    EXPECT_EQ(TUDDITrace(2000000000).Size(), kMaxUDDITraceSlots); // a damaged size takes no memory
    TUDDITrace trace(10);
    for (int i = 0; i < 8; ++i) trace.BeforeExecute(QString::number(i));
    // Eight requests fill slots 0 to 7, and the display is put on slot 6 by hand. Shrinking to
    // five slots keeps 0 to 4, so both positions fall outside and are set back to 0.
    trace.CurrentDisplayIndex = 6;
    trace.SetXMLStringsCacheSize(5); // the newest (7) no longer fits
    EXPECT_EQ(trace.LastRequestIndex, 0);
    EXPECT_EQ(trace.CurrentDisplayIndex, 0);
    EXPECT_EQ(trace.DisplayedRequest(), QStringLiteral("0")); // the first entries are kept
    TUDDITrace edge(10);
    for (int i = 0; i < 5; ++i) edge.BeforeExecute(QString::number(i));
    // Five requests end in slot 4, while four slots allow indexes 0 to 3. An index equal to the
    // new size is already out of range, and the request that follows must land inside the ring.
    edge.SetXMLStringsCacheSize(4); // newest slot 4 equals the new size
    EXPECT_EQ(edge.LastRequestIndex, 0);
    edge.BeforeExecute(QStringLiteral("next"));
    EXPECT_LT(edge.LastRequestIndex, edge.Size());
}

TEST(UDDIBrowSettings, ReadsDefaultsStoredValuesAndDamagedFiles)
{
    const QRect current(10, 20, 600, 400);
    TMemIniFile empty;
    // The current bounds serve as the fallback for a file that stores none. The last argument is
    // the path of the running program.
    TUDDIBrowSettings s = TUDDIBrowSettings::Read(empty, current, QStringLiteral("/opt/kestrix/bin/kpxhost"));
    EXPECT_EQ(s.Bounds, current);
    EXPECT_FALSE(s.ExactMatch);
    EXPECT_EQ(s.Rows, QStringLiteral("20"));
    EXPECT_EQ(s.Timeout, 30000);
    EXPECT_FALSE(s.DebugTraces);
    EXPECT_EQ(s.XMLTraceSize, 15);
    EXPECT_EQ(s.Registries, UDDIBuiltInRegistries());
    EXPECT_EQ(s.LastRegistry, QStringLiteral("XMethods"));
    // With nothing stored, the program's name decides the default: traces are off for kpxhost
    // above and on for UDDIBrowser.
    EXPECT_TRUE(TUDDIBrowSettings::Read(empty, current, QStringLiteral("/tmp/UDDIBrowser")).DebugTraces);
    TMemIniFile huge;
    huge.SetText(QStringLiteral("[Settings]\nXMLTraceSize=2000000000\n"));
    EXPECT_EQ(TUDDIBrowSettings::Read(huge, current, {}).XMLTraceSize, kMaxUDDITraceSlots);

    struct Case {
        const char* maxRows;
        const char* rows;
    };
    // A stored number counts only if it is one of the choices offered: 50 and 1000 are kept, while
    // 33, 0, -10 and a word all fall back to 20.
    for (const Case& c : {Case{"50", "50"}, Case{"1000", "1000"}, Case{"33", "20"}, Case{"0", "20"}, Case{"-10", "20"},
                          Case{"many", "20"}}) {
        TMemIniFile ini;
        ini.SetText(QStringLiteral("[Wizard State]\nMaxRows=%1\n").arg(QLatin1String(c.maxRows)));
        EXPECT_EQ(TUDDIBrowSettings::Read(ini, current, {}).Rows, QLatin1String(c.rows)) << c.maxRows;
    }

    TMemIniFile stored;
    stored.SetText(QStringLiteral("[Wizard State]\nFormLeft=1\nFormTop=2\nFormWidth=500\nFormHeight=350\n"
                                  "ExactMatch=TRUE\nCaseSensitive=yes\n[Settings]\nTimeout=5000\nDebugTraces=True\n"
                                  "XMLTraceSize=0\nLastRegistry=Local\n[Registries]\nLocal=http://127.0.0.1:1/inquire\n"
                                  "IBM=http://ibm.local/inquire\n"));
    s = TUDDIBrowSettings::Read(stored, current, {});
    EXPECT_EQ(s.Bounds, QRect(1, 2, 500, 350));
    EXPECT_TRUE(s.ExactMatch);
    EXPECT_FALSE(s.CaseSensitive); // only "true" ticks the box
    EXPECT_EQ(s.Timeout, 5000);
    EXPECT_TRUE(s.DebugTraces);
    EXPECT_EQ(s.XMLTraceSize, 1); // at least one trace slot
    EXPECT_EQ(s.RegistryURL(QStringLiteral("Local")), QStringLiteral("http://127.0.0.1:1/inquire"));
    EXPECT_EQ(s.RegistryURL(QStringLiteral("IBM")), QStringLiteral("http://ibm.local/inquire")); // the file's wins
    // A text that is no registry name is returned as it stands, which is how a typed URL gets
    // through.
    EXPECT_EQ(s.RegistryURL(QStringLiteral("http://typed/inquire")), QStringLiteral("http://typed/inquire"));
    // The file names two registries, and "IBM" is also a built-in one. It replaces that entry
    // instead of adding a second, hence the 1 taken off.
    EXPECT_EQ(s.Registries.size(), 2 + UDDIBuiltInRegistries().size() - 1);

    // Written and read again: the same settings (the traces are never written).
    s.Registries << QStringLiteral("http://bare.local/inquire");
    TMemIniFile out;
    s.Write(out);
    EXPECT_FALSE(out.ValueExists(QStringLiteral("Settings"), QStringLiteral("DebugTraces")));
    EXPECT_FALSE(out.ValueExists(QStringLiteral("Settings"), QStringLiteral("XMLTraceSize")));
    // `current` differs from the stored bounds, so equal bounds must have come from the file. The
    // trace size is not compared: it was not written, so it is back at its default of 15 where `s`
    // holds 1.
    const TUDDIBrowSettings again = TUDDIBrowSettings::Read(out, current, {});
    EXPECT_EQ(again.Bounds, s.Bounds);
    EXPECT_EQ(again.ExactMatch, s.ExactMatch);
    EXPECT_EQ(again.Rows, s.Rows);
    EXPECT_EQ(again.LastRegistry, s.LastRegistry);
    EXPECT_EQ(again.RegistryURL(QString::number(s.Registries.size() - 1)), QStringLiteral("http://bare.local/inquire"));
    EXPECT_EQ(again.Registries.size(), s.Registries.size());
}

} // namespace
