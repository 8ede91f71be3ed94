// The host's update records (see UpdateInfo.h).
#include "hostcomsupport/UpdateInfo.h"

// Builds records of planned edits to Pascal source and replays them on a TPascalCodeUpdater. A
// static factory fills just the fields its kind needs, and Execute switches on that kind to read
// the same fields back, so the two must be changed together. The updater queues edits until
// CommitUpdates, so a Commit record belongs after the edits it is to apply.
TUpdateInfoClass::TUpdateInfoClass(TUpdateKind Kind, int Group, const QString& Heading, const QString& Action)
    : FKind(Kind), FGroup(Group), FHeading(Heading), FAction(Action)
{}

// Offset is a position in the source text, and Mode is handed on to the updater without being
// interpreted here.
std::unique_ptr<TUpdateInfoClass> TUpdateInfoClass::Insert(int Group, qsizetype Offset, const QString& Text, int Mode,
                                                           const QString& Heading, const QString& Action)
{
    std::unique_ptr<TUpdateInfoClass> r(new TUpdateInfoClass(TUpdateKind::Insert, Group, Heading, Action));
    r->FOffset = Offset;
    r->FText = Text;
    r->FMode = Mode;
    return r;
}

// No offset is kept, because the updater finds the place from the class name and section when the
// record runs.
std::unique_ptr<TUpdateInfoClass> TUpdateInfoClass::InsertBySection(int Group, const QString& ClassName,
                                                                    TPasVisibility Section, const QString& Text,
                                                                    int Mode, const QString& Heading,
                                                                    const QString& Action)
{
    std::unique_ptr<TUpdateInfoClass> r(new TUpdateInfoClass(TUpdateKind::InsertBySection, Group, Heading, Action));
    r->FClassName = ClassName;
    r->FSection = Section;
    r->FText = Text;
    r->FMode = Mode;
    return r;
}

// The range is given by its two ends: 10 and 14 cover four characters, as EndOffset lies just past
// the last one.
std::unique_ptr<TUpdateInfoClass> TUpdateInfoClass::Delete(int Group, qsizetype Offset, qsizetype EndOffset,
                                                           const QString& Heading, const QString& Action)
{
    std::unique_ptr<TUpdateInfoClass> r(new TUpdateInfoClass(TUpdateKind::Delete, Group, Heading, Action));
    r->FOffset = Offset;
    r->FEndOffset = EndOffset;
    return r;
}

// The class and section go along with the range, so this deletion can fail where a plain Delete
// reports success.
std::unique_ptr<TUpdateInfoClass> TUpdateInfoClass::DeleteBySection(int Group, const QString& ClassName,
                                                                    TPasVisibility Section, qsizetype Offset,
                                                                    qsizetype EndOffset, const QString& Heading,
                                                                    const QString& Action)
{
    std::unique_ptr<TUpdateInfoClass> r(new TUpdateInfoClass(TUpdateKind::DeleteBySection, Group, Heading, Action));
    r->FClassName = ClassName;
    r->FSection = Section;
    r->FOffset = Offset;
    r->FEndOffset = EndOffset;
    return r;
}

// Length is a count, not an end position: offset 10 with length 4 names the range that Delete
// takes as 10 and 14.
std::unique_ptr<TUpdateInfoClass> TUpdateInfoClass::DeleteLen(int Group, qsizetype Offset, qsizetype Length,
                                                              const QString& Heading, const QString& Action)
{
    std::unique_ptr<TUpdateInfoClass> r(new TUpdateInfoClass(TUpdateKind::DeleteLen, Group, Heading, Action));
    r->FOffset = Offset;
    r->FLength = Length;
    return r;
}

// Offset still counts from the start of the whole source, not from the section.
std::unique_ptr<TUpdateInfoClass> TUpdateInfoClass::DeleteLenBySection(int Group, const QString& ClassName,
                                                                       TPasVisibility Section, qsizetype Offset,
                                                                       qsizetype Length, const QString& Heading,
                                                                       const QString& Action)
{
    std::unique_ptr<TUpdateInfoClass> r(new TUpdateInfoClass(TUpdateKind::DeleteLenBySection, Group, Heading, Action));
    r->FClassName = ClassName;
    r->FSection = Section;
    r->FOffset = Offset;
    r->FLength = Length;
    return r;
}

// Heading and action stay empty because this record describes no change of its own.
std::unique_ptr<TUpdateInfoClass> TUpdateInfoClass::Commit(int Group)
{
    return std::unique_ptr<TUpdateInfoClass>(new TUpdateInfoClass(TUpdateKind::Commit, Group, QString(), QString()));
}

// Holds the two names for whoever reads the batch; running the record edits no source.
std::unique_ptr<TUpdateInfoClass> TUpdateInfoClass::CoClassRename(int Group, const QString& OldName,
                                                                  const QString& NewName, const QString& Heading,
                                                                  const QString& Action)
{
    std::unique_ptr<TUpdateInfoClass> r(new TUpdateInfoClass(TUpdateKind::CoClassRename, Group, Heading, Action));
    r->FOldName = OldName;
    r->FNewName = NewName;
    return r;
}

// Accepted and Displayable are not consulted here, so a caller that honours the user's choice must
// test them first. The result is false when the updater turns down a by-section edit, for example
// because the class is missing.
bool TUpdateInfoClass::Execute(TPascalCodeUpdater& Updater) const
{
    switch (FKind) {
    case TUpdateKind::Insert: Updater.Add(FOffset, FText, FMode); return true;
    case TUpdateKind::InsertBySection: return Updater.AddBySection(FClassName, FSection, FText, FMode);
    case TUpdateKind::Delete: Updater.Delete(FOffset, FEndOffset); return true;
    case TUpdateKind::DeleteBySection: return Updater.DeleteBySection(FClassName, FSection, FOffset, FEndOffset);
    case TUpdateKind::DeleteLen: Updater.DeleteLen(FOffset, FLength); return true;
    case TUpdateKind::DeleteLenBySection: return Updater.DeleteLenBySection(FClassName, FSection, FOffset, FLength);
    case TUpdateKind::Commit: Updater.CommitUpdates(); return true;
    case TUpdateKind::CoClassRename: return true;
    }
    // Reached just for a value outside the listed kinds.
    return false;
}
