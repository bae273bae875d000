// The TrueType engine: FreeType's library, started once for the process, and the engine record
// of one face, shared by a font and its clones.
#pragma once

#include "QRRefCounted.h"
#include "QRString.h"
#include "QRTypes.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

// The engine, started on first use; null when it cannot start (the next call tries again).
FT_LibraryRec_* QRFontEngine() noexcept;

class TQRFontEngineRecord : public TQRRefCounted {
public:
    // The face at index in the file at a UTF-8 path, opened when first needed.
    TQRFontEngineRecord(const char* utf8Path, int32 faceIndex);
    ~TQRFontEngineRecord() override;

    // Opens the face now: 0 or the engine's failure as a system code. Once opened, or once
    // failed, later calls answer the same.
    int32 Open();
    // The open face with its Unicode character map selected; null when it cannot be opened.
    FT_FaceRec_* Face();
    const TQRString& Path() const noexcept { return fPath; }
    int32 FaceIndex() const noexcept { return fFaceIndex; }

private:
    TQRHeapString fPath;
    int32 fFaceIndex;
    FT_FaceRec_* fFace = nullptr;
    bool fTried = false;
    int32 fOpenResult = 0;
};
