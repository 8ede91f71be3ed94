// The host's update records: one planned source change each (an insert, a
// delete, a commit or a coclass-rename notice) with its group number (the
// records of one logical change share it), the insertion mode, the heading
// and action texts shown to the user, and the displayable, accepted and
// superseded flags.  A new record is displayable, accepted and not
// superseded.  Execute performs the record's edit on a source updater.
#pragma once

#include "hostcomsupport/Export.h"

#include "ornithhostcore/PascalCodeUpdater.h"

#include <QString>

#include <memory>
#include <vector>

enum class TUpdateKind {
    Insert,             // Text at Offset
    InsertBySection,    // Text at the end of the class's section
    Delete,             // Offset to EndOffset
    DeleteBySection,    // Offset to EndOffset, inside the class's section
    DeleteLen,          // Length characters at Offset
    DeleteLenBySection, // Length characters at Offset, inside the class's section
    Commit,             // the source updater's queued edits
    CoClassRename       // a notice: coclass OldName becomes NewName
};

class HOSTCOMSUPPORT_EXPORT TUpdateInfoClass {
public:
    static std::unique_ptr<TUpdateInfoClass> Insert(int Group, qsizetype Offset, const QString& Text, int Mode,
                                                    const QString& Heading, const QString& Action);
    static std::unique_ptr<TUpdateInfoClass> InsertBySection(int Group, const QString& ClassName,
                                                             TPasVisibility Section, const QString& Text, int Mode,
                                                             const QString& Heading, const QString& Action);
    static std::unique_ptr<TUpdateInfoClass> Delete(int Group, qsizetype Offset, qsizetype EndOffset,
                                                    const QString& Heading, const QString& Action);
    static std::unique_ptr<TUpdateInfoClass> DeleteBySection(int Group, const QString& ClassName,
                                                             TPasVisibility Section, qsizetype Offset,
                                                             qsizetype EndOffset, const QString& Heading,
                                                             const QString& Action);
    static std::unique_ptr<TUpdateInfoClass> DeleteLen(int Group, qsizetype Offset, qsizetype Length,
                                                       const QString& Heading, const QString& Action);
    static std::unique_ptr<TUpdateInfoClass> DeleteLenBySection(int Group, const QString& ClassName,
                                                                TPasVisibility Section, qsizetype Offset,
                                                                qsizetype Length, const QString& Heading,
                                                                const QString& Action);
    static std::unique_ptr<TUpdateInfoClass> Commit(int Group);
    static std::unique_ptr<TUpdateInfoClass> CoClassRename(int Group, const QString& OldName, const QString& NewName,
                                                           const QString& Heading, const QString& Action);

    TUpdateKind Kind() const { return FKind; }
    int Group() const { return FGroup; }
    int Mode() const { return FMode; }
    QString Heading() const { return FHeading; }
    void SetHeading(const QString& Value) { FHeading = Value; }
    QString Action() const { return FAction; }
    bool Displayable() const { return FDisplayable; }
    void SetDisplayable(bool Value) { FDisplayable = Value; }
    bool Accepted() const { return FAccepted; }
    void SetAccepted(bool Value) { FAccepted = Value; }
    bool Superseded() const { return FSuperseded; }
    void SetSuperseded(bool Value) { FSuperseded = Value; }

    qsizetype Offset() const { return FOffset; }
    qsizetype EndOffset() const { return FEndOffset; }
    qsizetype Length() const { return FLength; }
    QString Text() const { return FText; }
    QString ClassName() const { return FClassName; }
    TPasVisibility Section() const { return FSection; }
    QString OldName() const { return FOldName; }
    QString NewName() const { return FNewName; }

    // The same planned change: the same kind and action text.
    bool SameChange(const TUpdateInfoClass& Other) const { return FKind == Other.FKind && FAction == Other.FAction; }
    // Queues the edit on the updater (Commit commits it); a rename notice
    // does nothing here.  False when a by-section edit finds no such class
    // or section.
    bool Execute(TPascalCodeUpdater& Updater) const;

private:
    TUpdateInfoClass(TUpdateKind Kind, int Group, const QString& Heading, const QString& Action);

    TUpdateKind FKind;
    int FGroup;
    int FMode = 2;
    QString FHeading, FAction;
    bool FDisplayable = true, FAccepted = true, FSuperseded = false;
    qsizetype FOffset = -1, FEndOffset = -1, FLength = 0;
    QString FText, FClassName, FOldName, FNewName;
    TPasVisibility FSection = TPasVisibility::Default;
};

// An owning list of update records in batch order.
using TUpdateList = std::vector<std::unique_ptr<TUpdateInfoClass>>;
