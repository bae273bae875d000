// A node whose children are radios: it keeps exactly one of them on, answers the chosen
// child's part id as its value, and moves the choice to the next radio with the space bar. It
// draws nothing itself.
#pragma once

#include "GWNodePart.h"

class TQREvent;

constexpr const char* kGWRadioClusterClassName = "TGWRadioCluster";

class TGWRadioCluster : public TGWNodePart {
public:
    TGWRadioCluster();
    ~TGWRadioCluster() override;

    static void New(TQRCountedPtr<TGWRadioCluster>& out);
    static void Create(TQRCountedPtr<TGWRadioCluster>& out) { New(out); }

    const char* GetClassName() const override;

    // -1 when none is chosen.
    int32 GetChosenID() const noexcept { return fChosen; }
    // 'DspF', kept for the part editor.
    bool DisplaysFrame() const noexcept { return fDisplayFrame; }

    // Message 5 from a child that is on and not the chosen one makes it the chosen one: the
    // others are turned off quietly, the child sends enable true and the cluster announces
    // itself activated. Answers whether it did.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    // 'in32' the chosen id, 'bool' false.
    void GetValue(void* out, TQRFourCC type) override;
    // 'in32' turns the child of that id on; with notify its activation does the choosing, else
    // the cluster chooses quietly. An id no child has goes to the node.
    void SetValue(const void* value, TQRFourCC type, bool redraw, bool notify) override;
    // The node's, then the first child is turned on; without children nothing is chosen.
    void AfterRead(TQRStream& stream) override;
    // A click on a child makes the cluster the keyboard target.
    void HitTest(int32& result, const TQRPoint& point, uint32 modifiers) override;
    // Space chooses the next enabled image control after the chosen child, wrapping.
    bool HandleKeyDown(TQREvent& event) override;
    void TargetChanged(bool becameTarget) override;

    // 'DspF' is read and has no effect; the cluster writes as a node.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;

private:
    // Every child but the one given turned off, without notify.
    void TurnOffOthers(const TGWLeafPart* keep, bool redraw);
    TGWLeafPart* FindChild(TQRFourCC id) const noexcept;

    int32 fChosen = -1;
    bool fDisplayFrame = true;
};
