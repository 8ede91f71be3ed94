// The COM and ActiveX gallery wizards of the Pascal personality: their
// gallery identity and the source creator each chooses for what its dialog
// collected; the Active Server Object's test page.
#include "ornithcomwizards/ComProReg.h"
#include "ornithcomwizards/PasProCrtrs.h"

#include "hostdesign/Gallery.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hosttypelib/TypeLibrary.h"
#include "ornithhostcore/CommonPasReg.h"
#include "rtl/Format.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

using namespace PasProCrtrs;

namespace PasProCmd {

namespace {

// The gallery identity every wizard of this unit sets.
void setIdentity(TComGalleryItem& Item, const char* Id, const char* Category, const QString& Name,
                 const QString& Description, const char* Icon)
{
    // The identifiers are plain literals and are widened from Latin-1; Name and Description are
    // display texts that arrive as QString.
    Item.IDString = QString::fromLatin1(Id);
    Item.Category = QString::fromLatin1(Category);
    Item.Name = Name;
    Item.Comment = Description;
    Item.Icon = QString::fromLatin1(Icon);
    Item.Personality = sOrnithPersonality;
}

// The host's end step of the unit wizards: the new file holds the class.
void noteCoClass(const QString& FileName, const QString& ClassName)
{
    // The project is looked up at the time of the call, so the class is noted in whichever project
    // is active when the wizard ends.
    UpdateFileCoClassInfo(ActiveProject(), FileName, ClassName);
}

} // namespace

TPascalTypeLibrary::TPascalTypeLibrary()
{
    setIdentity(*this, "Kestrix.Ornith.TypeLibrary", "Kestrix.Ornith.Windows", ComConst::STypeLibraryWizardName,
                ComConst::STypeLibraryWizardDescription, "XTLIB");
}

TPascalActiveLibrary::TPascalActiveLibrary()
{
    setIdentity(*this, "Kestrix.Ornith.ActiveXLibrary", "Kestrix.Ornith.Windows", ComConst::SActiveXLibraryWizardName,
                ComConst::SActiveXLibraryWizardDescription, "XLIB");
}

// Each call asks for a fresh unique name built on Project with the extension .opr; the creator
// receives it as its file name.
IPtr<IOTAProjectCreator> TPascalActiveLibrary::GetProjectCreator()
{
    return IPtr<IOTAProjectCreator>(
        new TPascalActiveLibraryCreator(MakeUniqueModuleName(QStringLiteral("Project"), QStringLiteral(".opr"))));
}

TPascalNewComObject::TPascalNewComObject()
{
    setIdentity(*this, "Kestrix.Ornith.ComObject", "Kestrix.Ornith.IndividualFiles", ComConst::SComObjectWizardName,
                ComConst::SComObjectWizardDescription, "XCOMOBJ");
    Kind = 3;
}

// Suggests a file name and a class name that share a number, then lets the base class collect the
// rest. The suggestion is made only if the dialog supports ITypeLibComWizard; for another dialog
// the base class starts with an empty FileName.
void TPascalNewComObject::CollectData()
{
    FileName.clear();
    if (auto tlb = Supports<ITypeLibComWizard>(Wizard)) {
        AxData.UseTypeLibrary = true;
        FileName = TNewComObject::CreateUniqueFileName(tlb->ClassName());
        static const QRegularExpression trailingDigits(QStringLiteral("(\\d+)$"));
        // The number is taken from the file name: Unit12.pas has the base name Unit12, so 12 is
        // appended to sDefaultComClassName. A base name without trailing digits leaves the default
        // class name bare.
        const auto m = trailingDigits.match(QFileInfo(FileName).completeBaseName());
        tlb->SetClassName(sDefaultComClassName + (m.hasMatch() ? m.captured(1) : QString()));
    }
    // Comes last, so that the base collection starts with the file name and the suggested class
    // name already in place.
    TNewComObject::CollectData();
}

// The automation flag decides which source is made. Its branch passes an empty interface list,
// which sends TPascalAutomationCreator::CreateCodeGenStrings to the type library for the coclass's
// default interface.
IPtr<IOTAModuleCreator> TPascalNewComObject::GetUnitCreator()
{
    if (AxData.AutomationObject)
        return IPtr<IOTAModuleCreator>(new TPascalAutoObjectCreator(FileName, Data.ClassName, Data.Instancing,
                                                                    Data.ThreadingModel, Data.GenerateEvents,
                                                                    AxData.Description, QString()));
    // The last two flags belong together: the creator marks the interface for OLE automation only
    // if a type library is used as well.
    return IPtr<IOTAModuleCreator>(new TPascalComObjectCreator(FileName, Data.ClassName, AxData.ImplementedInterfaces,
                                                               Data.Instancing, AxData.Description, Data.ThreadingModel,
                                                               AxData.UseTypeLibrary, AxData.MarkOleAutomation));
}

// The class is noted after the base step, from the same FileName and Data.ClassName fields that
// GetUnitCreator hands to the creator.
void TPascalNewComObject::EndWizard()
{
    TNewComObject::EndWizard();
    noteCoClass(FileName, Data.ClassName);
}

TPascalNewAutoObject::TPascalNewAutoObject()
{
    setIdentity(*this, "Kestrix.Ornith.AutoObject", "Kestrix.Ornith.IndividualFiles", ComConst::SAutoObjectWizardName,
                ComConst::SAutoObjectWizardDescription, "XAUTO");
    Kind = 4;
}

// A non-empty ImplementedInterfaces is used as it stands; an empty one makes the creator look up
// the coclass's default interface.
IPtr<IOTAModuleCreator> TPascalNewAutoObject::GetUnitCreator()
{
    return IPtr<IOTAModuleCreator>(new TPascalAutoObjectCreator(FileName, Data.ClassName, Data.Instancing,
                                                                Data.ThreadingModel, Data.GenerateEvents,
                                                                AxData.Description, AxData.ImplementedInterfaces));
}

void TPascalNewAutoObject::EndWizard()
{
    TNewAutoObject::EndWizard();
    noteCoClass(FileName, Data.ClassName);
}

TPascalNewActiveForm::TPascalNewActiveForm()
{
    setIdentity(*this, "Kestrix.Ornith.ActiveForm", "Kestrix.Ornith.IndividualFiles", ComConst::SActiveFormWizardName,
                ComConst::SActiveFormWizardDescription, "XFORM");
}

// With Licensed set, the creator draws a license string once, in its constructor, and repeats it
// in each source it formats.
IPtr<IOTAModuleCreator> TPascalNewActiveForm::GetUnitCreator()
{
    return IPtr<IOTAModuleCreator>(new TPascalActiveFormCreator(FileName, Data.ClassName, Data.ThreadingModel,
                                                                AxData.ToolboxBitmapId, AxData.Licensed));
}

// The class name serves twice: as the name shown in the box and as the stem of its form name, so
// Gauge gives the form GaugeAboutBox.
IPtr<IOTAModuleCreator> TPascalNewActiveForm::GetAboutUnitCreator()
{
    return IPtr<IOTAModuleCreator>(new TPascalAboutBoxCreator(Data.ClassName, Data.ClassName));
}

void TPascalNewActiveForm::EndWizard()
{
    // The type library is marked as changed before the base step runs; a project without a type
    // library module is passed over.
    if (TTypeLibModule* tlb = GetTypeLibModule(ActiveProject())) tlb->MarkModified();
    TNewActiveForm::EndWizard();
    noteCoClass(FileName, Data.ClassName);
}

TPascalNewPropertyPage::TPascalNewPropertyPage()
{
    setIdentity(*this, "Kestrix.Ornith.PropertyPage", "Kestrix.Ornith.IndividualFiles",
                ComConst::SPropertyPageWizardName, ComConst::SPropertyPageWizardDescription, "XPROP");
}

// The page's class ID is not passed in: the creator draws it while formatting the source.
IPtr<IOTAModuleCreator> TPascalNewPropertyPage::GetUnitCreator()
{
    return IPtr<IOTAModuleCreator>(new TPascalPropertyPageCreator(FileName, Data.ClassName));
}

void TPascalNewPropertyPage::EndWizard()
{
    TNewPropertyPage::EndWizard();
    noteCoClass(FileName, Data.ClassName);
}

TPascalNewActiveServerObject::TPascalNewActiveServerObject()
{
    setIdentity(*this, "Kestrix.Ornith.ActiveServerObject", "Kestrix.Ornith.IndividualFiles",
                ComConst::SActiveServerObjectWizardName, ComConst::SActiveServerObjectWizardDescription, "XASPOBJ");
}

// Asking for a creator has side effects. Constructing TPascalActiveServerPageCreator adds page
// methods to the type library's interface, and the test page may be written to disk, so a second
// call would repeat this work.
IPtr<IOTAModuleCreator> TPascalNewActiveServerObject::GetUnitCreator()
{
    IPtr<IOTAModuleCreator> creator;
    if (AxData.ObjectContext)
        creator = IPtr<IOTAModuleCreator>(new TPascalActiveServerPageObjContextCreator(
            FileName, Data.ClassName, Data.Instancing, Data.ThreadingModel, Data.GenerateEvents));
    else
        creator = IPtr<IOTAModuleCreator>(new TPascalActiveServerPageCreator(FileName, Data.ClassName, Data.Instancing,
                                                                             Data.ThreadingModel, Data.GenerateEvents));
    // The page is a by-product: the returned path is not used, and the creator is returned even if
    // no page was written.
    if (AxData.TestPage) GenerateTestPage();
    return creator;
}

void TPascalNewActiveServerObject::EndWizard()
{
    TNewASPObject::EndWizard();
    noteCoClass(FileName, Data.ClassName);
}

QString TPascalNewActiveServerObject::TestPageText(const QString& ProgID)
{
    // The product's name goes into the title and the heading; the script
    // part ("<% ... %>") holds percent signs of its own and is not a format.
    const QString head = QStringLiteral(
        "<HTML>\r\n<BODY>\r\n<TITLE> Testing %s ASP </TITLE>\r\n<CENTER>\r\n<H3> You should see the results of your "
        "%0:s Active Server method below </H3>\r\n</CENTER>\r\n<HR>\r\n");
    // The script creates the object by its ProgID. The braced words in the tail are a placeholder
    // for the user to replace with a method call.
    const QString script = QStringLiteral("<% Set OrnithASPObj = Server.CreateObject(\"");
    const QString tail =
        QStringLiteral("\") \r\n   OrnithASPObj.{Insert Method name here}\r\n%>\r\n<HR>\r\n</BODY>\r\n</HTML>");
    // Only the head passes through Format: %s takes the display name and %0:s goes back to
    // argument 0, so one value fills both places. ProgID is joined on afterwards, so a percent
    // sign in it would stay as it is.
    return Format(head, {TVarRec(OrnithDisplayName)}) + script + ProgID + tail;
}

// Writes the page into the project file's folder and returns its path. The result is empty if
// there is no project, no class name, or the file cannot be opened or committed.
QString TPascalNewActiveServerObject::GenerateTestPage()
{
    const IPtr<IOTAProject> project = ActiveProject();
    if (!project || Data.ClassName.isEmpty()) return {};
    const QString path =
        QDir(QFileInfo(project->GetFileName()).absolutePath()).filePath(Data.ClassName + QStringLiteral(".asp"));
    // Project Shop with class Cart gives the ProgID Shop.Cart and the file Cart.asp.
    // Server.CreateObject finds the object only if it is registered under exactly this name.
    const QString progId = project->GetProjectName() + QLatin1Char('.') + Data.ClassName;
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an earlier page of that name as it was. commit() also fails after a write error,
    // which is why write() is not tested by itself.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(TestPageText(progId).toUtf8());
    return f.commit() ? path : QString();
}

TPascalNewActiveXControl::TPascalNewActiveXControl()
{
    setIdentity(*this, "Kestrix.Ornith.ActiveXControl", "Kestrix.Ornith.IndividualFiles",
                ComConst::SActiveXControlWizardName, ComConst::SActiveXControlWizardDescription, "XCTRL");
}

// Two class names are in play: LoomClassName is the component, CoClassName the class generated for
// it. Data.ClassName has no part in this wizard's unit. The flags are requested with or, Pascal's
// bitwise operator.
IPtr<IOTAModuleCreator> TPascalNewActiveXControl::GetUnitCreator()
{
    return IPtr<IOTAModuleCreator>(new TPascalActiveControlCreator(
        FileName, AxData.LoomUnit, AxData.LoomClassName, AxData.CoClassName, AxData.ToolboxBitmapId, AxData.Licensed,
        GetMiscFlags(AxData.LoomClassName, QStringLiteral("or")), Data.ThreadingModel));
}

IPtr<IOTAModuleCreator> TPascalNewActiveXControl::GetAboutUnitCreator()
{
    return IPtr<IOTAModuleCreator>(new TPascalAboutBoxCreator(AxData.CoClassName, AxData.CoClassName));
}

// Notes AxData.CoClassName instead of Data.ClassName, because that is the class the unit creator
// was given.
void TPascalNewActiveXControl::EndWizard()
{
    TNewActiveControl::EndWizard();
    noteCoClass(FileName, AxData.CoClassName);
}

} // namespace PasProCmd

namespace PasComPlus {

TPascalNewComPlusEventObject::TPascalNewComPlusEventObject()
{
    // Sets the same six fields as setIdentity in PasProCmd. A field added there has to be added
    // here and in the subscription wizard's constructor too.
    IDString = QStringLiteral("Kestrix.Ornith.ComPlusEventObject");
    Category = QStringLiteral("Kestrix.Ornith.ActiveX");
    Name = ComConst::SComPlusEventObjectWizardName;
    Comment = ComConst::SComPlusEventObjectWizardDescription;
    Icon = QStringLiteral("COMPLUSEVENT");
    Personality = sOrnithPersonality;
}

// Event support is fixed to false whatever Data.GenerateEvents holds, so the creator leaves out
// the connection point code.
IPtr<IOTAModuleCreator> TPascalNewComPlusEventObject::GetUnitCreator()
{
    return IPtr<IOTAModuleCreator>(new TPascalAutoObjectCreator(FileName, Data.ClassName, Data.Instancing,
                                                                Data.ThreadingModel, false, AxData.Description,
                                                                AxData.ImplementedInterfaces));
}

TPascalNewSubscriptionObject::TPascalNewSubscriptionObject()
{
    IDString = QStringLiteral("Kestrix.Ornith.ComPlusSubscriptionObject");
    Category = QStringLiteral("Kestrix.Ornith.ActiveX");
    Name = ComConst::SComPlusSubscriptionObjectWizardName;
    Comment = ComConst::SComPlusSubscriptionObjectWizardDescription;
    Icon = QStringLiteral("COMPLUSSUBSCRIPTION");
    Personality = sOrnithPersonality;
}

// Chooses between the same two creators as TPascalNewComObject, but here the interface list goes
// to the automation creator as well, and events are off.
IPtr<IOTAModuleCreator> TPascalNewSubscriptionObject::GetUnitCreator()
{
    if (AxData.AutomationObject)
        return IPtr<IOTAModuleCreator>(new TPascalAutoObjectCreator(FileName, Data.ClassName, Data.Instancing,
                                                                    Data.ThreadingModel, false, AxData.Description,
                                                                    AxData.ImplementedInterfaces));
    // The type library is fixed on and the OLE automation mark off. The unit therefore names the
    // library's unit, declares no class ID of its own, and the creator's constructor leaves the
    // library alone.
    return IPtr<IOTAModuleCreator>(new TPascalComObjectCreator(FileName, Data.ClassName, AxData.ImplementedInterfaces,
                                                               Data.Instancing, AxData.Description, Data.ThreadingModel,
                                                               true, false));
}

} // namespace PasComPlus
