// What controls share with the parts around them: the update-member list through which a
// control passes its value to other parts of its window, and the part reference that editors
// keep to a part without holding it.
#pragma once

#include "GWPart.h"
#include "GWTypedValue.h"
#include "QRArray.h"
#include "QRRefCounted.h"
#include "QRToken.h"

class TGWLeafPart;
class IGWHandler;

constexpr TQRFourCC kGWTagUpdateMemberID = 'UMID';

class TGWPartSupport {
public:
    TGWPartSupport();
    TGWPartSupport(const TGWPartSupport&) = delete;
    TGWPartSupport& operator=(const TGWPartSupport&) = delete;

    // One block of 'UMID' items; the members will be looked up again.
    void ReadTag(TQRStream& stream);
    // The block under the tag, nothing when there are no ids.
    void WriteBody(TQRFourCC tag, TQRStream& stream) const;
    // The block under the tag, empty when there are no ids.
    void WriteAlways(TQRFourCC tag, TQRStream& stream) const;
    void Clear() noexcept;
    bool Assign(const TQRArray<TQRFourCC>& ids);
    // Each member not in the excluded list gets kGWMsgValueUpdate with the value from the
    // sender; the members are looked up through the sender's chain until a window did it.
    void NotifyListeners(TGWLeafPart& sender, const TGWTypedValue& value, const TQRArray<IGWPart*>* excluded);

    const TQRArray<TQRFourCC>& GetMemberIDs() const noexcept { return fIDs; }
    const TQRPtrArray<IGWPart>& GetMembers() const noexcept { return fMembers; }
    bool IsResolved() const noexcept { return fResolved; }

private:
    void Resolve(TGWLeafPart& sender);

    TQRPtrArray<IGWPart> fMembers;
    bool fResolved = false;
    TQRArray<TQRFourCC> fIDs;
    TQRPtrArray<IGWPart> fScratch;
};

// Points to one part without holding it. The part clears every reference to it when it goes,
// so a forgotten reference answers none instead of dangling.
class TGWPartRef : public TQRRefCounted {
public:
    explicit TGWPartRef(IGWPart* part = nullptr);
    ~TGWPartRef() override;

    bool Equals(const TGWPartRef& other) const noexcept { return fPart == other.fPart; }
    IGWPart* GetPart() const noexcept;
    void SetPart(IGWPart* part);
    // The part is going.
    void ForgetPart() noexcept { fPart = nullptr; }

private:
    TGWLeafPart* fPart = nullptr;
};
