// Arbitrary bytes loaded into the hex editor's buffer and edited through its two display parts.
// Input: a 16-bit length and that many bytes to load, then a script: bytes below 0x80 are keys
// to the current part, 0x80 switches parts, 0x81 undoes, 0x82 redoes, 0x83 selects the two
// signed 16-bit offsets that follow, 0x84 sends the next byte as a key with Shift.
// Checks: every row formats within its counted string at 1 to 102 bytes per row in both modes;
// with the twin kept in step as the window keeps it, both selections stay within the buffer;
// undoing every step gives back the bytes loaded, and redoing as many the bytes edited.
#include "GWCommandHandler.h"
#include "QRMemMgr.h"
#include "QRPlatformEvent.h"
#include "VLBinaryDisplayPart.h"
#include "VLHexEditor.h"

#include "support/VLCodecFuzzChecks.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Stands where the hex window stands: keeps the twin in step on every message of a part, and
// performs what is posted at once, as the application's queue would.
class TTwinWindow final : public TGWCommandHandler {
public:
    void PostCommand(std::unique_ptr<TQRMessage> message) override
    {
        message->Process();
        GWDisposeMessage(std::move(message));
    }
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        if (type != kVLMsgBinaryEdited && type != kVLMsgBinaryUndone && type != kVLMsgBinarySelected)
            return TGWCommandHandler::HandleMessage(type, sender, data);
        const bool fromHex = sender == static_cast<IGWHandler*>(parts[0]);
        VLSyncBinaryTwin(*parts[fromHex ? 0 : 1], *parts[fromHex ? 1 : 0]);
        return true;
    }

    TVLBinaryDisplayPart* parts[2] = {};
};

void CheckRows(const TVLByteBuffer& buffer)
{
    TQRString255 text;
    for (int32 mode : {kVLBinaryHex, kVLBinaryText}) {
        for (int32 perRow = 1; perRow <= kVLBinaryMaxHexRow; ++perRow) {
            for (uint32 start = 0; start < buffer.length; start += uint32(perRow)) {
                const int32 n = int32(std::min<uint32>(uint32(perRow), buffer.length - start));
                VLFormatBinaryRow(mode, buffer.bytes + start, n, text);
                const int32 expected = mode == kVLBinaryHex ? 2 * n + (n - 1) / 2 : n;
                VLFuzzCheck(text.GetByteLength() == expected && expected <= 255);
            }
        }
    }
}

void Key(TVLBinaryDisplayPart& part, int16 key, bool shift)
{
    TQREvent event{};
    event.number = kQREventKeyDown;
    event.charCode = key;
    event.modifiers[kQRModifierShift] = shift;
    part.HandleKeyDown(event);
}

std::string Contents(const TVLByteBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.bytes), buffer.length);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 1 << 16)
        return 0;
    static const bool limit = [] {
        SetUndoLimit(1 << 20);
        return true;
    }();
    (void)limit;
    const size_t length = std::min<size_t>(size_t(data[0]) << 8 | data[1], size - 2);
    const std::string loaded(reinterpret_cast<const char*>(data + 2), length);
    const uint8_t* script = data + 2 + length;
    const uint8_t* scriptEnd = data + size;

    TVLByteBuffer buffer;
    buffer.bytes = static_cast<uint8*>(QRMemMgr::Allocate(length));
    if (length > 0)
        std::memcpy(buffer.bytes, loaded.data(), length);
    buffer.length = buffer.capacity = uint32(length);
    CheckRows(buffer);

    TQRCountedPtr<TTwinWindow> top;
    top.Adopt(new TTwinWindow);
    TQRCountedPtr<TGWCommandHandler> history;
    history.Adopt(new TGWCommandHandler);
    history->SetNextHandler(top.Get());
    TQRCountedPtr<TVLBinaryDisplayPart> parts[2];
    for (int32 i = 0; i < 2; ++i) {
        TVLBinaryDisplayPart::New(parts[i]);
        parts[i]->SetMode(i == 0 ? kVLBinaryHex : kVLBinaryText);
        parts[i]->SetNextHandler(top.Get());
        parts[i]->SetEditHistory(history.Get());
        top->parts[i] = parts[i].Get();
    }
    for (auto& p : parts)
        p->SetData(&buffer);
    int32 current = 0;
    while (script < scriptEnd) {
        const uint8 op = *script++;
        TVLBinaryDisplayPart& part = *parts[current].Get();
        if (op < 0x80) {
            Key(part, op, false);
        } else if (op == 0x80) {
            current = 1 - current;
        } else if (op == 0x81 || op == 0x82) {
            part.DoCommand(op == 0x81 ? kGWCmdUndo : kGWCmdRedo);
        } else if (op == 0x83 && scriptEnd - script >= 4) {
            const int16 a = int16(script[0] << 8 | script[1]);
            const int16 b = int16(script[2] << 8 | script[3]);
            script += 4;
            part.Select(a, b, true, true);
        } else if (op == 0x84 && script < scriptEnd) {
            Key(part, *script++, true);
        }
        VLFuzzCheck(buffer.length <= buffer.capacity);
        for (const auto& p : parts) {
            uint32 start = 0, end = 0;
            p->GetSelection(start, end);
            VLFuzzCheck(start <= end && end <= buffer.length);
        }
    }
    CheckRows(buffer);

    const std::string edited = Contents(buffer);
    int32 undone = 0;
    for (; history->GetUndoCommand(); ++undone)
        parts[0]->DoCommand(kGWCmdUndo);
    VLFuzzCheck(Contents(buffer) == loaded);
    for (int32 i = 0; i < undone; ++i)
        parts[1]->DoCommand(kGWCmdRedo);
    VLFuzzCheck(Contents(buffer) == edited);

    for (auto& p : parts) {
        p->SetData(nullptr);
        p->Detach();
    }
    history->Detach();
    QRMemMgr::Free(buffer.bytes);
    return 0;
}
