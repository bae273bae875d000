// An editor of subsystem 8 opened on a resource of a file in its document, the document's window
// on the headless layer; what its window would save, and typing into its fields.
#pragma once

#include "VLEditorProgramFixture.h"

#include "GWEditTextPart.h"
#include "QRMemMgr.h"
#include "QRResourceChain.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace VLDocumentTest {

class TResourceEditorFixture : public TEditorProgramFixture {
protected:
    void SetUp() override
    {
        TEditorProgramFixture::SetUp();
        VLRegisterEditorDescriptors();
    }

    // The file of the resources opened on the layer: "edited.rsr", a new name for each further
    // one.
    TVLDocument& OpenFile(const std::vector<TFixtureResource>& resources)
    {
        fPath = MakeFile(fDocuments.empty() ? "edited.rsr" : "edited-" + std::to_string(fDocuments.size()) + ".rsr",
                         resources);
        fDocument = &OpenOnLayer(fPath);
        return *fDocument;
    }
    // The editor that the choice opens on the resource: its code, and fEntry.
    int32 OpenEditorOf(TQRFourCC type, int16 id, int32 choice = kVLEditorOwn)
    {
        fEntry = FindEntry(fDocument->GetRoot(), type, id);
        EXPECT_NE(fEntry, nullptr);
        return fEntry ? fEntry->OpenEditor(fDocument, fDocument->GetRoot().GetResourceFile(), choice) : kQRErrInternal;
    }
    template <class TEditor>
    TEditor& Editor()
    {
        auto* editor = dynamic_cast<TEditor*>(fEntry->GetEditor());
        EXPECT_NE(editor, nullptr) << "the kind's own editor";
        return *editor;
    }
    int32 Changes() { return fEntry->GetEditor()->GetChangeCount(); }
    // What the window would save now.
    static std::string Saved(TVLEditorWindow& window)
    {
        int32 size = -1;
        uint8* data = window.GetResourceData(size);
        EXPECT_NE(data, nullptr);
        const std::string bytes = Bytes(data, size);
        QRMemMgr::Free(data);
        return bytes;
    }
    // The keys typed into the field as its window's target, each edit it posts run.
    void Type(TGWEditTextPart& field, const std::string& text)
    {
        for (char c : text) {
            TQREvent event{};
            event.charCode = int16(uint8(c));
            field.HandleKeyDown(event);
            fApplication->RunQueue();
        }
    }
    // The window becomes active with the field its target.
    void Focus(TGWBaseWindow& window, TGWEditTextPart& field)
    {
        window.SetActive(true);
        ASSERT_TRUE(field.BecomeTarget());
    }
    // The user commits the text in the field.
    void Commit(TGWEditTextPart& field, const std::string& text)
    {
        field.SetStringValue(TQRHeapString(text.c_str()));
        field.NotifyActivated();
        fApplication->RunQueue();
    }
    void Press(TGWLeafPart& window, TQRFourCC id)
    {
        IGWPart* part = window.FindPartByID(id);
        ASSERT_NE(part, nullptr);
        part->GetLeafPart()->NotifyActivated();
        fApplication->RunQueue();
    }
    // The window's undo or redo, as Ctrl+Z and Ctrl+Y give it: false when it has no step.
    bool Step(TGWCommandHandler& window, int32 command)
    {
        const bool done = window.DoCommand(command);
        fApplication->RunQueue();
        return done;
    }

    // The data file's resource.
    static std::string DataResource(TQRFourCC type, int16 id)
    {
        TQRResource* resource = nullptr;
        EXPECT_EQ(QRGetResource(type, id, &resource, true), kQRNoError);
        if (!resource)
            return {};
        std::string bytes(reinterpret_cast<const char*>(resource->data), size_t(resource->size));
        resource->Release();
        return bytes;
    }
    // The part tree with the part of the id given another id.
    static std::string WithoutPart(std::string tree, TQRFourCC id)
    {
        const std::string tag = "PIDT " + std::to_string(int32(id)) + "\r";
        const size_t at = tree.find(tag);
        EXPECT_NE(at, std::string::npos) << "the tree names the part";
        if (at != std::string::npos)
            tree.replace(at, tag.size() - 1, "PIDT 1");
        return tree;
    }

    std::string fPath;
    TVLDocument* fDocument = nullptr;
    TVLDBResource* fEntry = nullptr;
};

// The resource of (kType, kID) opened in the editor of the choice, which must be a TEditor, and
// the window that kWindowOf gives of it kept.
template <class TEditor, auto kWindowOf, TQRFourCC kType, int16 kID, int32 kChoice = kVLEditorOwn>
class TEditorWindowFixture : public TResourceEditorFixture {
protected:
    using TWindow = std::remove_pointer_t<decltype((std::declval<TEditor&>().*kWindowOf)())>;

    void TearDown() override
    {
        fWindow = nullptr;
        TResourceEditorFixture::TearDown();
    }
    // The bytes as the resource, in a file of its own with the further resources.
    TWindow& Open(const std::string& bytes, std::vector<TFixtureResource> more = {}, TQRFourCC type = kType)
    {
        more.insert(more.begin(), {type, kID, bytes});
        OpenFile(more);
        EXPECT_EQ(OpenEditorOf(type, kID, kChoice), kQRNoError);
        auto* editor = fEntry ? dynamic_cast<TEditor*>(fEntry->GetEditor()) : nullptr;
        EXPECT_NE(editor, nullptr) << "the editor of the choice";
        fWindow = editor ? (editor->*kWindowOf)() : nullptr;
        EXPECT_TRUE(fWindow);
        return *fWindow.Get();
    }
    template <class T>
    T& Part(TQRFourCC id)
    {
        IGWPart* part = fWindow->FindPartByID(id);
        T* found = part ? dynamic_cast<T*>(part->GetLeafPart()) : nullptr;
        EXPECT_NE(found, nullptr);
        return *found;
    }

    TQRCountedPtr<TWindow> fWindow;
};

} // namespace VLDocumentTest
