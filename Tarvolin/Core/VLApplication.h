// The program's application: its data file, its texts and the file types it opens.
#pragma once

#include "GWApplication.h"
#include "GWDocument.h"

class TQRResourceFile;

class TVLApplication final : public TGWApplication {
public:
    static void Create(TQRCountedPtr<TGWApplication>& out);

    // 1 and 3: the application's name; 2: the preferences file; 4: the third support-folder
    // name; 0: the framework's first support-folder name.
    void GetAppString(int32 selector, TQRString& out) override;

    // 'FTYP' 11000 for every command.
    void GetOpenFileTypes(int32 command, TQRFileTypeList* list) override;
    // The document through the factories, with the chain head of this moment recorded for it.
    void OpenFile(TQRCountedPtr<TGWDocument>& out, int32 command, TQRFileBase* file, TQRFourCC type) override;

protected:
    // "Tarvolin.dta" beside the executable.
    void GetDataFileSpec(TQRCountedPtr<TQRFileBase>& out) override;
};

// The name of the data file beside the executable.
constexpr const char* kVLDataFileName = "Tarvolin.dta";

constexpr TQRFourCC kVLTypeText = 'Text';

// Makes the document of a file, or a new, empty one without a file.
using TVLDocumentFactory = void (*)(TQRFileBase* file, TQRCountedPtr<TGWDocument>& out);

// The plain text document for files of type 'Text', the resource document for every other
// type and for a new document.
struct TVLDocumentFactories {
    TVLDocumentFactory text = nullptr;
    TVLDocumentFactory resource = nullptr;
};

void VLSetDocumentFactories(const TVLDocumentFactories& factories) noexcept;
// While the application opens a file: the head of the resource chain when it began (the data
// file's chain, which documents load their windows with). Null at any other time.
TQRResourceFile* VLGetOpeningChainHead() noexcept;
// The document through the factory for the type; out stays empty while that factory is missing.
void VLMakeDocument(TQRFileBase* file, TQRFourCC type, TQRCountedPtr<TGWDocument>& out);
