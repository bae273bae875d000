// A node that connects itself to a part of its tree offering the preview interface, tells it
// the controller and a kind, and offers it every message first. Nothing in the framework
// offers the interface; the program's parts may.
#pragma once

#include "GWNodePart.h"

constexpr const char* kGWPreviewControlerPartClassName = "TGWPreviewControlerPart";
constexpr TQRFourCC kGWTagPreviewControlerPart = 'PCPt';

// {0A9CE102-B988-4331-BC6B-A75FB53A097D}
constexpr TQRInterfaceID kGWPreviewInterfaceID = {
    0x0A9CE102, 0xB988, 0x4331, {0xBC, 0x6B, 0xA7, 0x5F, 0xB5, 0x3A, 0x09, 0x7D}};

class IGWPreview {
public:
    virtual int32 QueryInterface(const TQRInterfaceID& id, void** out) = 0;
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;
    // The controller, not counted by the call.
    virtual void SetController(IGWPart* controller) = 0;
    virtual void SetPreviewKind(TQRFourCC kind) = 0;
    // Non-zero: the message was taken.
    virtual int32 HandlePreviewMessage(int32 type, IGWHandler* sender, void* data) = 0;

protected:
    ~IGWPreview() = default;
};

class TGWPreviewControlerPart : public TGWNodePart {
public:
    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWPreviewControlerPart>& out);

    const char* GetClassName() const override;
    // Once the whole tree is loaded: the part of the previewed id, looked up from the root,
    // is asked for the preview interface. No such part: 0x80010005.
    void FinishLoading() override;
    // The preview first; what it does not take goes to the node.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    // Lets the preview go, then detaches as a node.
    void Detach() override;

    void SetPreviewedPart(TQRFourCC id, TQRFourCC kind) noexcept
    {
        fPreviewedID = id;
        fKind = kind;
    }
    TQRFourCC GetPreviewedID() const noexcept { return fPreviewedID; }
    TQRFourCC GetPreviewKind() const noexcept { return fKind; }
    IGWPreview* GetPreview() const noexcept { return fPreview.Get(); }

    // The node's fields, then 'PVID' and 'PVKN', always.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagPreviewControlerPart; }

private:
    TQRCountedPtr<IGWPreview> fPreview;
    TQRFourCC fPreviewedID = 0;
    TQRFourCC fKind = 0;
};
