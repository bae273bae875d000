/*
 * Exports the texts of a document's resources as tab-separated lines, grouped by type. The walk
 * goes from the root through its type nodes to their entries, and each type's editor descriptor
 * pulls the texts out of an entry's bytes. Output goes to a replacement file that takes the old
 * one's place only at the final commit, so an earlier return leaves the old file as it was.
 */
#include "VLStringsExport.h"

#include "GWAlertService.h"
#include "QRException.h"
#include "QRFileStream.h"
#include "QRSafeReplace.h"
#include "QRStringArray.h"
#include "VLDocument.h"
#include "VLEditor.h"

namespace {

constexpr char kCR = '\r';

void WriteText(TQRStream& stream, const TQRString& text)
{
    stream.WriteBytes(text.Buffer(), text.GetByteLength());
}

void WriteCString(TQRStream& stream, const char* text)
{
    WriteText(stream, TQRHeapString(text));
}

void WriteNumber(TQRStream& stream, int32 value)
{
    TQRHeapString text;
    text.AssignNumber(value);
    WriteText(stream, text);
}

// The entry's lines; bytes read or made only for this go again, whatever editor is open.
void WriteEntry(TQRStream& stream, TVLDBResource& entry, TVLEditorDescriptor& descriptor, TQRResourceFile* file)
{
    bool loaded = false;
    bool created = false;
    // An entry whose data cannot be loaded is skipped; the export goes on with the next one.
    if (entry.LoadData(file, loaded, created) != kQRNoError)
        return;
    TQRStringArray texts;
    texts.SetGrowth(8);
    try {
        descriptor.GetResourceStrings(entry, texts);
    } catch (...) {
        // Dropped on this path too, so a failing descriptor does not leave the entry loaded.
        entry.DropLoadedData(loaded, created);
        throw;
    }
    entry.DropLoadedData(loaded, created);
    // The first text of resource 128, "Hello", gives: Res ID #128, tab, 0, tab, Hello, tab, space,
    // carriage return.
    for (uint32 i = 0; i < texts.GetCount(); ++i) {
        WriteCString(stream, "Res ID #");
        WriteNumber(stream, entry.GetID());
        WriteCString(stream, "\t");
        WriteNumber(stream, int32(i));
        WriteCString(stream, "\t");
        WriteText(stream, texts[i]);
        WriteCString(stream, "\t \r");
    }
}

void WriteExport(TQRStream& stream, TVLRootNode& root)
{
    TQRHeapString name;
    root.GetFile()->GetName(name);
    WriteCString(stream, "Strings for");
    WriteText(stream, name);
    for (uint32 t = 0; t < root.CountChildren(); ++t) {
        TVLDBNode* type = root.ChildAt(t);
        TVLEditorDescriptor* descriptor = VLFindEditorDescriptor(type->GetKind());
        TQRHeapString code;
        code.AssignType(type->GetKind(), true);
        // Ends the title line before the first type; before later ones it leaves an empty line,
        // since the line above has already ended itself.
        stream.WriteBytes(&kCR, 1);
        WriteText(stream, code);
        WriteCString(stream, " resources.\r");
        for (uint32 e = 0; e < type->CountChildren(); ++e)
            WriteEntry(stream, static_cast<TVLDBResource&>(*type->ChildAt(e)), *descriptor,
                       root.GetResourceFile());
    }
}

} // namespace

int32 VLExportStrings(TVLRootNode& root)
{
    if (!root.GetFile()) {
        GWShowAlert(TQRHeapString("This document has no file to export beside."));
        return kQRErrDocFileNotFound;
    }
    try {
        TQRHeapString path;
        path.Assign(root.GetFile()->GetPathText());
        path.Append(TQRHeapString(".strings"));
        TQRSafeReplace replacement;
        int32 error = replacement.Begin(path);
        if (error != kQRNoError)
            return error;
        {
            // The inner block ends the stream's life before Commit puts the file in place.
            TQRFileStream stream(replacement.GetFile(), kQRFileWrite);
            if (stream.GetResult() != kQRNoError)
                return stream.GetResult();
            WriteExport(stream, root);
            // The result of closing is checked as well: a file that did not close without error is
            // not committed.
            error = stream.Close();
            if (error != kQRNoError)
                return error;
        }
        return replacement.Commit();
    } catch (const TQRException& e) {
        return e.GetCode();
    }
}
