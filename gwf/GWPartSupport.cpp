/*
 * Keeps the ids of the parts that listen to a sender, finds those parts when they are first
 * needed, and sends them new values. The ids are what is read and written, while the members are a
 * cache that Clear empties and Resolve fills by asking through the sender. TGWPartRef, apart from
 * this, points to one part and keeps itself entered there as a referrer.
 */
#include "GWPartSupport.h"

#include "GWLeafPart.h"
#include "GWMessages.h"
#include "QRException.h"
#include "QRStream.h"
#include "QRToken.h"

namespace {

bool Contains(const TQRPtrArray<IGWPart>& parts, const IGWPart* part) noexcept
{
    for (uint32 i = 0; i < parts.GetCount(); ++i)
        if (parts[i].Get() == part)
            return true;
    return false;
}

bool Contains(const TQRArray<IGWPart*>& parts, const IGWPart* part) noexcept
{
    for (uint32 i = 0; i < parts.GetCount(); ++i)
        if (parts[i] == part)
            return true;
    return false;
}

// Reads the 'UMID' items into an id list; an id that does not fit ends the list. An id that
// the writer could not write back (control bytes, all blanks) is a malformed record: 0x80010027.
class TMemberIDReader final : public TQRTokenHandler {
public:
    explicit TMemberIDReader(TQRArray<TQRFourCC>& ids) : fIDs(ids) {}

    void ReadListItem(TQRFourCC, TQRStream& stream, void*) override
    {
        TQRFourCC id = TokenReadTag(stream);
        if (!TokenIsWritableTagValue(id))
            QRThrow(kQRErrEndOfData);
        // After the first id that doesn't fit, the rest are still read and checked but dropped, so
        // the stream moves on past the whole list.
        if (!fFull && !fIDs.Append(id))
            fFull = true;
    }

private:
    TQRArray<TQRFourCC>& fIDs;
    bool fFull = false;
};

} // namespace

TGWPartSupport::TGWPartSupport()
{
    fMembers.SetGrowth(4);
    fIDs.SetGrowth(4);
    fScratch.SetGrowth(4);
}

void TGWPartSupport::ReadTag(TQRStream& stream)
{
    // The members found for the old ids must go as well, or values would still be sent to them.
    Clear();
    fIDs.SetCount(0);
    TMemberIDReader reader(fIDs);
    reader.ReadBlocksWithTag(kGWTagUpdateMemberID, stream, nullptr);
}

void TGWPartSupport::WriteBody(TQRFourCC tag, TQRStream& stream) const
{
    // An empty list writes no block at all; WriteAlways is for callers that need the block to be
    // there even so.
    if (fIDs.GetCount() == 0)
        return;
    TokenBeginBlock(stream, tag);
    for (uint32 i = 0; i < fIDs.GetCount(); ++i)
        TokenWriteTagValue(stream, kGWTagUpdateMemberID, fIDs[i]);
    TokenEndBlock(stream);
}

void TGWPartSupport::WriteAlways(TQRFourCC tag, TQRStream& stream) const
{
    if (fIDs.GetCount() != 0) {
        WriteBody(tag, stream);
        return;
    }
    TokenBeginBlock(stream, tag);
    TokenEndBlock(stream);
}

void TGWPartSupport::Clear() noexcept
{
    // The ids stay. With fResolved false, the next NotifyListeners looks the members up again.
    fMembers.SetCount(0);
    fScratch.SetCount(0);
    fResolved = false;
}

bool TGWPartSupport::Assign(const TQRArray<TQRFourCC>& ids)
{
    Clear();
    return fIDs.Assign(ids);
}

void TGWPartSupport::Resolve(TGWLeafPart& sender)
{
    fMembers.SetCount(0);
    fScratch.SetCount(0);
    TGWPartCollection collection = {&fScratch, &fIDs, 0};
    sender.HandleOrPass(kGWMsgCollectPartsByID, &sender, &collection);
    // If nobody marks the collection as done, the list stays unresolved, and the next
    // NotifyListeners asks again.
    fResolved = collection.done != 0;
    for (uint32 i = 0; i < fScratch.GetCount(); ++i)
        if (!Contains(fMembers, fScratch[i].Get()))
            fMembers.Append(fScratch[i]);
    fScratch.SetCount(0);
}

void TGWPartSupport::NotifyListeners(TGWLeafPart& sender, const TGWTypedValue& value,
                                     const TQRArray<IGWPart*>* excluded)
{
    if (!fResolved)
        Resolve(sender);
    // A member may change the list while it takes the value: the members are held first, the
    // usual one or two on the stack.
    constexpr uint32 kFew = 4;
    // Up to four members fit the stack array; with five or more, the counted array takes them all.
    const bool few = fMembers.GetCount() <= kFew;
    TQRCountedPtr<IGWPart> held[kFew];
    TQRPtrArray<IGWPart> members;
    if (few) {
        for (uint32 i = 0; i < fMembers.GetCount(); ++i)
            held[i] = fMembers[i];
    } else {
        members.SetGrowth(4);
        members.Assign(fMembers);
    }
    const uint32 count = few ? fMembers.GetCount() : members.GetCount();
    for (uint32 i = 0; i < count; ++i) {
        IGWPart* member = few ? held[i].Get() : members[i].Get();
        // The excluded parts are compared by address and skipped for this value, but remain
        // members.
        if (excluded && Contains(*excluded, member))
            continue;
        member->GetLeafPart()->HandleMessage(kGWMsgValueUpdate, &sender, const_cast<TGWTypedValue*>(&value));
    }
}

TGWPartRef::TGWPartRef(IGWPart* part)
{
    SetPart(part);
}

TGWPartRef::~TGWPartRef()
{
    SetPart(nullptr);
}

IGWPart* TGWPartRef::GetPart() const noexcept
{
    return fPart;
}

void TGWPartRef::SetPart(IGWPart* part)
{
    TGWLeafPart* leaf = part ? part->GetLeafPart() : nullptr;
    // Setting the same part again must stop here, or the reference would leave the part's
    // referrers and join them again for nothing.
    if (leaf == fPart)
        return;
    // The old part forgets this reference before the new one learns of it, so it is entered with
    // one part at a time. The destructor comes through here with null, which leaves no part
    // holding a pointer to a dead reference.
    if (fPart)
        fPart->RemoveReferrer(this);
    fPart = leaf;
    if (fPart)
        fPart->AddReferrer(this);
}
