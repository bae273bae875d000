/*
 * Walks the old English files one by one and builds a new localized file from each, all decisions
 * being logged in one report stream. The entry function at the end settles the four folders, opens
 * the report and collects the paths, then hands each path to the localizer. A path goes through
 * output creation, then type by type and id by id through the resources of the new English file.
 * Results and skips gather in the caller's batch result, which the localizer shares by reference.
 * A file that fails is recorded there and the walk goes on with the next one.
 */
#include "VLIncrementalLocalizer.h"

#include "QRComponentRecord.h"
#include "QRFileStream.h"
#include "QRFolderIterator.h"
#include "QRResourceFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr TQRFourCC kOutputType = 'dta ';

// Types whose changes are carried over without a line in the report.
constexpr TQRFourCC kQuietTypes[] = {'Body', 'CPUI', 'CURS', 'GUID', 'MBAR', 'UImg', 'data', 'modu', 'reqX'};

constexpr int32 kRuleLength = 72;

// Gives the reference back through Release instead of delete, so each THandle stands for exactly
// one reference. The unique_ptr does not call it for a null pointer.
struct TRelease {
    void operator()(TQRResource* resource) const noexcept { resource->Release(); }
};
using THandle = std::unique_ptr<TQRResource, TRelease>;

// Indexes into fFolders, which starts at the second entry of the caller's array: kNewEnglish is
// folders[1] and kOutput is folders[3]. The order here and the order of that array must change
// together.
enum { kNewEnglish, kOldLocalized, kOutput, kFolderCount };

// Decides only whether a line is written; a quiet resource is copied by the same rules as any
// other. Component merges do not ask for it and report their changes regardless.
bool IsQuiet(TQRFourCC type) noexcept
{
    return std::find(std::begin(kQuietTypes), std::end(kQuietTypes), type) != std::end(kQuietTypes);
}

// Takes an output file that is in the way out of it. Unlinking, rather than writing over it,
// keeps a link or a second name of some other file from carrying the write there.
int32 RemoveOldOutput(TQRFileBase& file)
{
    // A file that is not there counts as success, so the call can stand in a chain of steps that
    // each must answer kQRNoError.
    if (!file.Exists())
        return kQRNoError;
    return file.Delete();
}

// The answer is the state of the stream after the read, so the record may be used only when this
// is true.
bool ReadRecord(TQRResource& resource, TQRComponentRecord& record)
{
    TQRResourceStream stream(&resource, kQRStreamRead);
    QRReadComponentRecord(stream, record);
    return stream.IsGood();
}

// Borrows everything it is given: the folder array, the report, the result and the document test
// must all outlive it.
class TVLIncrementalLocalizer {
public:
    // folders: old English, new English, old localized, output; canonical, with separators.
    TVLIncrementalLocalizer(const TQRHeapString* folders, TQRFileStream& report, TVLBatchResult& result,
                            const TVLOpenDocumentTest& isOpenDocument)
        : fOldEnglish(folders[0]), fFolders(folders + 1), fReport(report), fResult(result),
          fIsOpenDocument(isOpenDocument)
    {
    }

    void ProcessFile(const TQRString& path);
    void ReportSkip(const TVLSkippedFile& skip);
    // The report's last line, when the walk passed over names it could not read.
    void ReportUnreadableNames();

private:
    void Write(const char* text) { fReport.WriteBytes(text, int32(std::strlen(text))); }
    void Write(const TQRString& text) { fReport.WriteBytes(text.Buffer(), text.GetByteLength()); }
    void WriteNumber(int32 value);
    void EndLine() { QRWriteLineEnd(fReport); }
    void Line(const char* text)
    {
        Write(text);
        EndLine();
    }
    void WritePrefix(const TQRResource& resource);
    void Skip(const TQRString& path, TVLSkipReason reason, int32 code);

    // Makes the empty output file; false when the file is skipped (and reported).
    bool MakeOutput(TQRFileBase& output);
    // False when the output is not to be kept.
    bool LocalizeFile(TQRFileBase& output, const TQRString& newEnglish, const TQRString& oldEnglish,
                      const TQRString& oldLocalized);
    void LocalizeType(TQRResourceFile& output, TQRResourceFile& newEnglish, TQRResourceFile& oldEnglish,
                      TQRResourceFile& oldLocalized, TQRFourCC type);
    void LocalizeResource(TQRResourceFile& output, TQRResource& fresh, TQRResource& english,
                          TQRResource& localized, bool reported);
    void LocalizeComponent(TQRResourceFile& output, TQRResource& fresh, TQRResource& english,
                           TQRResource& localized);
    void CopyResource(TQRResourceFile& output, const TQRResource& resource);

    const TQRHeapString& fOldEnglish;
    const TQRHeapString* fFolders;
    TQRFileStream& fReport;
    TVLBatchResult& fResult;
    const TVLOpenDocumentTest& fIsOpenDocument;
};

void TVLIncrementalLocalizer::WriteNumber(int32 value)
{
    TQRString15 number;
    number.AssignNumber(value);
    Write(number);
}

void TVLIncrementalLocalizer::WritePrefix(const TQRResource& resource)
{
    // The unsigned type keeps the shifts free of sign bits. The highest byte comes first, so
    // 'MBAR' is printed as M, B, A, R.
    const uint32 type = uint32(resource.GetType());
    const char code[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
    char prefix[80];
    // Names are padded and cut to 40 characters, which lines up the remarks that follow. Even an
    // id of -32768 makes 54 characters plus the terminator, well inside the 80.
    std::snprintf(prefix, sizeof prefix, "\t%s %5d %-40.40s ", code, int(resource.GetID()),
                  resource.GetName().Buffer());
    Write(prefix);
}

void TVLIncrementalLocalizer::ReportSkip(const TVLSkippedFile& skip)
{
    TQRHeapString text;
    VLDescribeSkip(skip, text);
    Write("\t ");
    Write(text);
    EndLine();
}

void TVLIncrementalLocalizer::ReportUnreadableNames()
{
    if (fResult.unreadableNames == 0)
        return;
    Write("\t Names that cannot be read: ");
    WriteNumber(fResult.unreadableNames);
    EndLine();
}

void TVLIncrementalLocalizer::Skip(const TQRString& path, TVLSkipReason reason, int32 code)
{
    // The entry is recorded first because the report line is made from it: back() counts on Skip
    // having appended it.
    fResult.Skip(path, reason, code);
    ReportSkip(fResult.skipped.back());
}

void TVLIncrementalLocalizer::ProcessFile(const TQRString& path)
{
    ++fResult.visited;
    // What remains of the path after the old English folder. As that folder ends in a separator,
    // the rest has none in front: with "/en1/" (5 characters), "/en1/ui/a" leaves "ui/a", and
    // appended to "/en2/" it gives "/en2/ui/a".
    const TQRHeapString relative(path, fOldEnglish.GetCharCount(), 0);
    TQRHeapString counterparts[kFolderCount];
    for (int32 i = 0; i < kFolderCount; ++i) {
        counterparts[i].Assign(fFolders[i]);
        counterparts[i].Append(relative);
    }

    char rule[kRuleLength + 1];
    std::memset(rule, '_', kRuleLength);
    rule[kRuleLength] = 0;
    Line(rule);
    Write("Processing : ");
    Write(path);
    EndLine();
    EndLine();

    // Only names the output; nothing is created until both counterparts are known to exist. A
    // missing counterpart gets a report line but no entry in the skipped list.
    TQRCountedPtr<TQRFileBase> output = VLFileAt(counterparts[kOutput]);
    if (!VLFileAt(counterparts[kNewEnglish])->Exists()) {
        Line("\t This file does not exist anymore");
    } else if (!VLFileAt(counterparts[kOldLocalized])->Exists()) {
        Line("\t This file does not exist in the old localized version !!!");
    } else {
        // Only an output made here is ever deleted again: its path is known to lie inside.
        bool made = false;
        // The resource file objects are locals of LocalizeFile, so they are destroyed before
        // either Delete runs, on a plain return as well as on an exception. If MakeOutput itself
        // throws, made is still false and the file is left alone.
        try {
            made = MakeOutput(*output.Get());
            if (made && LocalizeFile(*output.Get(), counterparts[kNewEnglish], path, counterparts[kOldLocalized]))
                fResult.written.push_back(counterparts[kOutput]);
            else if (made)
                output->Delete();
        } catch (const TQRException& e) {
            Skip(counterparts[kOutput], TVLSkipReason::kNotWritten, e.GetCode());
            if (made)
                output->Delete();
        }
    }
    EndLine();
    EndLine();
}

// The checks come first and touch nothing on disk; folders and files are made only after all of
// them have passed. Each way out with false has already gone through Skip, so the caller must not
// report it again.
bool TVLIncrementalLocalizer::MakeOutput(TQRFileBase& output)
{
    const TQRString& path = output.GetPathText();
    // An empty test means that no file counts as open.
    if (fIsOpenDocument && fIsOpenDocument(output)) {
        Skip(path, TVLSkipReason::kOpenAsDocument, kQRErrSharing);
        return false;
    }
    // The deepest folder on the way that exists must lie in the output folder: the folders
    // made below it are new, so nothing made here can land outside through a link.
    TQRHeapString parentPath;
    output.GetParentPath(parentPath);
    TQRCountedPtr<TQRFileBase> existing = VLFileAt(parentPath);
    // Climbs one parent at a time. For out/ui/de/a with only out present, it looks at out/ui/de,
    // then out/ui, and stops at out.
    while (!existing->Exists()) {
        TQRHeapString above;
        existing->GetParentPath(above);
        existing = VLFileAt(above);
    }
    TQRHeapString canonical;
    int32 code = VLCanonicalFolder(existing->GetPathText(), canonical);
    if (code != kQRNoError) {
        Skip(path, TVLSkipReason::kNoOutput, code);
        return false;
    }
    // Both sides are in canonical form here; comparing the path as spelled would not show where a
    // link on the way leads.
    if (!VLIsInFolder(canonical, fFolders[kOutput])) {
        Skip(path, TVLSkipReason::kOutsideFolder, kQRErrAccessDenied);
        return false;
    }
    // The chain stops at the first step that fails and leaves its code behind. Delete runs only
    // when the last step, creating the resource file, has failed, so it clears away a partly made
    // file and does not run after a failure of the earlier steps.
    if ((code = VLFileAt(parentPath)->CreateWithFolders()) == kQRNoError &&
        (code = RemoveOldOutput(output)) == kQRNoError &&
        (code = QRCreateResourceFile(&output, kQRCreatorTarvolin, kOutputType, true)) != kQRNoError)
        output.Delete();
    if (code != kQRNoError) {
        Skip(path, TVLSkipReason::kNoOutput, code);
        return false;
    }
    return true;
}

bool TVLIncrementalLocalizer::LocalizeFile(TQRFileBase& output, const TQRString& newEnglish,
                                           const TQRString& oldEnglish, const TQRString& oldLocalized)
{
    TQRResourceFile out(&output, true, false);
    TQRResourceFile fresh(VLFileAt(newEnglish).Get(), false, false);
    TQRResourceFile english(VLFileAt(oldEnglish).Get(), false, false);
    TQRResourceFile localized(VLFileAt(oldLocalized).Get(), false, false);
    bool opened = true;
    // Looks at all four files before giving up, so that each one that did not open gets its own
    // entry with its own error.
    for (TQRResourceFile* file : {&out, &fresh, &english, &localized})
        if (!file->IsOnChain()) {
            Skip(file->GetFileObject()->GetPathText(), TVLSkipReason::kNotOpened, file->GetOpenError());
            opened = false;
        }
    if (!opened)
        return false;

    // The new English file alone decides what is visited. A type or id found only in the old files
    // is therefore left out of the output. Indexes run from 1 to the count inclusive.
    const int32 types = fresh.CountTypes();
    for (int32 t = 1; t <= types; ++t) {
        TQRFourCC type = 0;
        int32 code = fresh.GetIndType(&type, t);
        if (code != kQRNoError) {
            Write("\t error in GetIndType: ");
            WriteNumber(code);
            EndLine();
            continue;
        }
        LocalizeType(out, fresh, english, localized, type);
    }
    // Closed by hand because the destructor could not hand back an error code. A failure here
    // answers false, which makes ProcessFile delete the output.
    int32 code = out.Close();
    if (code != kQRNoError) {
        Skip(output.GetPathText(), TVLSkipReason::kNotWritten, code);
        return false;
    }
    return true;
}

// Loads every new English resource of the type first, then looks up its two old partners by type
// and id. Without an old English or an old localized partner the new English resource is copied;
// with both, the choice depends on what changed between the English versions.
void TVLIncrementalLocalizer::LocalizeType(TQRResourceFile& output, TQRResourceFile& newEnglish,
                                           TQRResourceFile& oldEnglish, TQRResourceFile& oldLocalized,
                                           TQRFourCC type)
{
    const bool reported = !IsQuiet(type);
    std::vector<THandle> resources;
    const int32 count = newEnglish.CountResources(type);
    for (int32 i = 1; i <= count; ++i) {
        TQRResource* resource = nullptr;
        int32 code = newEnglish.GetIndResource(type, i, &resource, true);
        if (code != kQRNoError) {
            Write("\t error in GetIndResource: ");
            WriteNumber(code);
            EndLine();
            continue;
        }
        // The handle takes over the reference received from the look-up and holds it until the
        // whole type is done.
        resources.emplace_back(resource);
    }
    // Puts the output and the report in id order whatever the order in the file: 300, 128, 129
    // become 128, 129, 300.
    std::stable_sort(resources.begin(), resources.end(),
                     [](const THandle& a, const THandle& b) { return a->GetID() < b->GetID(); });

    for (const THandle& fresh : resources) {
        const int16 id = fresh->GetID();
        TQRResource* found = nullptr;
        // Any code other than kQRNoError counts as absent. The old localized file is not asked in
        // that case, even if it has a resource with this id.
        if (oldEnglish.GetResource(type, id, &found, true) != kQRNoError) {
            if (reported) {
                WritePrefix(*fresh);
                Line("NEW RESOURCE");
            }
            CopyResource(output, *fresh);
            continue;
        }
        // Takes ownership before the next look-up reuses found; otherwise the first reference
        // would be lost.
        THandle english(found);
        if (oldLocalized.GetResource(type, id, &found, true) != kQRNoError) {
            if (reported) {
                WritePrefix(*fresh);
                Line("This resource did not exist in the localised version, but was in the old english one...");
            }
            CopyResource(output, *fresh);
            continue;
        }
        THandle localized(found);
        if (type == kQRTypeComponent)
            LocalizeComponent(output, *fresh, *english, *localized);
        else
            LocalizeResource(output, *fresh, *english, *localized, reported);
    }
}

void TVLIncrementalLocalizer::LocalizeResource(TQRResourceFile& output, TQRResource& fresh,
                                               TQRResource& english, TQRResource& localized, bool reported)
{
    // Compares English with English; the translation plays no part in the decision. Sizes of 12
    // and 13 bytes differ at once, two of 12 are compared byte by byte, and two empty ones are
    // equal without touching their data pointers. Only the bytes count, not the resource's name.
    if (fresh.size == english.size && (fresh.size == 0 || std::memcmp(fresh.data, english.data, size_t(fresh.size)) == 0)) {
        CopyResource(output, localized);
        return;
    }
    if (reported) {
        WritePrefix(fresh);
        Line("RELOCALIZE");
    }
    CopyResource(output, fresh);
}

void TVLIncrementalLocalizer::LocalizeComponent(TQRResourceFile& output, TQRResource& fresh,
                                                TQRResource& english, TQRResource& localized)
{
    TQRComponentRecord now;
    TQRComponentRecord before;
    TQRComponentRecord translated;
    // A record too short to read cannot be merged: the new English one goes out as it is.
    if (!ReadRecord(fresh, now) || !ReadRecord(english, before) || !ReadRecord(localized, translated)) {
        Line("\t Error in LocalizeCOMPResource");
        CopyResource(output, fresh);
        return;
    }
    // All four flags compare the new English record with the old English one, never with the
    // translated one.
    const bool familyChanged = now.family != before.family;
    const bool classChanged = now.componentClass != before.componentClass;
    const bool nameChanged = !now.name.Equals(before.name);
    const bool subFamilyChanged = !now.subFamilyName.Equals(before.subFamilyName);
    // Starting from the new English record means that every field not handled below follows the
    // new release. If the name is "Open" in both English records and "Ouvrir" in the translation,
    // "Ouvrir" is kept; if the new one says "Open all", that stays and is listed.
    TQRComponentRecord merged = now;
    if (!nameChanged)
        merged.name = translated.name;
    if (!subFamilyChanged)
        merged.subFamilyName = translated.subFamilyName;
    // Several remarks can share one line, so the prefix and the line end are written once around
    // them. Family and class changes are only warnings: the new values are already in merged.
    if (familyChanged || classChanged || nameChanged || subFamilyChanged) {
        WritePrefix(fresh);
        if (familyChanged)
            Write("Warning: Family has changed ");
        if (classChanged)
            Write("Warning: Class has changed ");
        if (nameChanged)
            Write("Relocalize: Name ");
        if (subFamilyChanged)
            Write("Relocalize: SubFamilyName ");
        EndLine();
    }

    int32 code = kQRNoError;
    try {
        // Works on a clone so that the resource belonging to the input file is not altered.
        THandle copy(fresh.Clone());
        // Over the copy's first bytes: whatever follows the layout stays.
        TQRBinaryStream stream;
        stream.InitOnBuffer(copy->data, copy->size, kQRStreamWrite);
        QRWriteComponentRecord(stream, merged);
        // The stream is asked for errors before the resource is added, so a record that was not
        // fully written does not reach the output.
        code = stream.HasError() ? kQRErrIO : output.AddResource(copy.get());
    } catch (const TQRException& e) {
        code = e.GetCode();
    }
    if (code != kQRNoError)
        Line("\t Error in LocalizeCOMPResource");
}

// Adds a clone and turns an exception into a code, so a failure becomes a report remark and the
// other resources are still handled.
void TVLIncrementalLocalizer::CopyResource(TQRResourceFile& output, const TQRResource& resource)
{
    int32 code = kQRNoError;
    try {
        THandle copy(resource.Clone());
        code = output.AddResource(copy.get());
    } catch (const TQRException& e) {
        code = e.GetCode();
    }
    // No line end follows, as readers of the report expect.
    if (code != kQRNoError)
        Write("\t Error in CopyResourceIntoFile");
}

} // namespace

int32 VLLocalizeIncrementally(const TQRString& oldEnglish, const TQRString& newEnglish,
                              const TQRString& oldLocalized, const TQRString& output,
                              const TQRFileTypeEntry& filter, TVLBatchResult& result,
                              const TVLOpenDocumentTest& isOpenDocument)
{
    // Clears whatever an earlier run left, as counts and lists are only added to from here on.
    result = TVLBatchResult();
    // The order fixes the meaning of folders[0] to folders[3], on which the localizer's
    // constructor and the folder indexes rely.
    const TQRString* chosen[] = {&oldEnglish, &newEnglish, &oldLocalized, &output};
    TQRHeapString folders[4];
    for (int32 i = 0; i < 4; ++i)
        if ((result.error = VLCanonicalFolder(*chosen[i], folders[i])) != kQRNoError)
            return result.error;
    // Outputs in an input folder would be written over the files they are made from.
    const TQRHeapString& out = folders[3];
    // Tests both directions: an output of /work/en/out/ lies in the input /work/en/, and an output
    // of /work/ contains it. This has to come before the report is removed and created, so that a
    // refused choice changes nothing.
    for (int32 i = 0; i < 3; ++i)
        if (VLIsInFolder(out, folders[i]) || VLIsInFolder(folders[i], out))
            return result.error = kQRErrBadArgument;

    TQRHeapString reportPath(out);
    reportPath.AppendBytes(kVLLocalizerReportName, int32(std::strlen(kVLLocalizerReportName)));
    TQRCountedPtr<TQRFileBase> reportFile = VLFileAt(reportPath);
    if ((result.error = RemoveOldOutput(*reportFile.Get())) != kQRNoError)
        return result.error;
    TQRFileStream report(*reportFile.Get(), kQRFileWrite);
    if ((result.error = report.GetResult()) != kQRNoError)
        return result.error;

    TVLIncrementalLocalizer localizer(folders, report, result, isOpenDocument);
    std::vector<TQRHeapString> files;
    // The list is complete before the first output is made, so the walk is not affected by files
    // written during the run.
    VLCollectBatchFiles(folders[0], filter, files, result);
    // Reports what the collecting step skipped. This must come before the files are processed,
    // since ProcessFile adds to the same list and reports its own entries; afterwards those would
    // appear twice.
    for (const TVLSkippedFile& skip : result.skipped)
        localizer.ReportSkip(skip);
    for (const TQRHeapString& path : files)
        localizer.ProcessFile(path);
    localizer.ReportUnreadableNames();
    // The run's answer is that of closing the report. Files skipped on the way do not make it an
    // error; they show in result.skipped.
    return result.error = report.Close();
}
