/*
 * Builds a window that is itself a part, with a content part in the middle, a controller beside it
 * and adornments around them. Children handed to the windoid go into the content, while the
 * adornments are attached to the windoid node itself and the windoid is then grown to the union of
 * its parts. Zoom states, docking and reading from a stream meet in Restore, SetSkinState and
 * SetBounds, which share the saved normal bounds, size limits and shown state. Document windoids
 * also share one process-wide arrangement that keeps one of them visible and hides the others.
 * Shared windoids add a placement record per family, exchanged when they are shown, hidden or
 * written.
 */
#include "GWWindoidPart.h"

#include "GWApplication.h"
#include "GWHtmlPart.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWWindoidAdornments.h"
#include "GWWindoidTrackers.h"
#include "QRBlitter.h"
#include "QRCountedPtrHelper.h"
#include "QRException.h"
#include "QROffscreen.h"
#include "QRPlatformEvent.h"
#include "QRSoftPort.h"
#include "QRStream.h"
#include "QRToken.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <cstring>
#include <utility>

namespace {

constexpr const char* kSource = "gwf\\GWWindoidPart";

// Indexed by layer number and searched by code, so the order must agree with the kGWLayer
// constants. The codes go into the part stream: changing one changes how stored windoids are read.
constexpr TQRFourCC kLayerCodes[kGWLayerCount] = {'deco', 'tool', 'docu', 'flot', 'dlog', 'menu'};
// The position here is the zoom state that the skin belongs to. ReadTag and WriteBody use the same
// index for the skin ids, so the two must stay in step.
constexpr TQRFourCC kSkinTags[4] = {kGWTagSkinNormal, kGWTagSkinMaximized, kGWTagSkinMinimized, kGWTagSkinDocked};
// A minimized windoid is a square stub of this side.
constexpr int32 kMinimizedSize = 64;
// A rectangle docks at a side whose edge lies closer than this.
constexpr int32 kDockDistance = 40;

// Callers pass their own __LINE__, since taken here it would name this helper instead of the place
// that failed.
[[noreturn]] void ThrowInternal(int32 line)
{
    QRThrow(kQRErrInternal, kSource, line);
}

// An html part keeps its delegate at its place on the screen, which a move of the windoid
// changes without laying anything out: the part's own resize step puts the delegate there.
void FollowMoveOnScreen(TGWLeafPart& part)
{
    // A node is only walked through here; the recursion reaches html parts at whatever depth they
    // lie, and other leaf parts are left alone.
    if (const auto* node = dynamic_cast<const TGWNodePart*>(&part)) {
        for (uint32 i = 0; i < node->GetChildCount(); ++i)
            FollowMoveOnScreen(*node->GetChildAt(i));
    } else if (auto* html = dynamic_cast<TGWHtmlPart*>(&part)) {
        TQRRect bounds;
        html->GetBounds(bounds);
        html->ParentResized(bounds, bounds, false);
    }
}

// ---- The maximized-documents arrangement's globals ---------------------------------------------

struct TMaximizedDocuments {
    bool on = false;
    // Set for the duration of GWSetDocumentWindoidsMaximized. Show calls that function again when
    // it shows a document windoid while the arrangement is on, and this flag makes such a nested
    // call return at once.
    bool running = false;
    // Window-state key -> the document windoid kept visible (not counted).
    std::vector<std::pair<int32, TGWWindoidPart*>> kept;
};

TMaximizedDocuments& MaximizedDocuments()
{
    static TMaximizedDocuments documents;
    return documents;
}

// The entries are plain pointers that hold no reference, so a windoid has to take itself out
// before it goes. It is removed under each key it was kept for, as the same windoid may stand
// under several.
void ForgetMaximized(TGWWindoidPart* windoid) noexcept
{
    auto& kept = MaximizedDocuments().kept;
    kept.erase(std::remove_if(kept.begin(), kept.end(), [windoid](const auto& entry) { return entry.second == windoid; }),
               kept.end());
}

// Without an application the key is 0, so windoids in that situation share a single entry.
int32 WindowStateKey()
{
    TGWApplication* application = GetApplication();
    return application ? int32(application->GetWindowStateKey()) : 0;
}

// Counts the TGWLayerDrawingState objects now alive. A count instead of a flag lets holds nest:
// with two alive, the end of the inner one leaves 1 and the state is still held.
int32& DrawingStateHolds()
{
    static int32 holds = 0;
    return holds;
}

bool ReadFlag(TQRStream& stream)
{
    const bool value = TokenReadBoolean(stream);
    TokenCheckValue(stream);
    return value;
}

int16 ReadShort(TQRStream& stream)
{
    const int16 value = TokenReadShort(stream);
    TokenCheckValue(stream);
    return value;
}

int32 ReadLong(TQRStream& stream)
{
    const int32 value = TokenReadLong(stream);
    TokenCheckValue(stream);
    return value;
}

// A layer code written as its decimal int32, or as the bare tag.
TQRFourCC ReadLayerCode(TQRStream& stream)
{
    TQRTokenBuffer token;
    if (const int32 code = TokenReadNext(stream, token))
        QRThrow(code, kSource, __LINE__);
    // The sign is skipped for the digit test alone; the conversion below reads the whole token. A
    // lone minus leaves nothing behind it and so goes on to be taken as a tag.
    const char* digits = token[0] == '-' ? token + 1 : token;
    if (*digits && std::strspn(digits, "0123456789") == std::strlen(digits)) {
        const long long value = std::strtoll(token, nullptr, 10);
        // Ten digits are enough for an int32, yet not each ten-digit number fits: 2147483647
        // passes, 2147483648 fails the range test, and an eleven-digit token is refused for its
        // length even when leading zeros make its value small.
        if (std::strlen(digits) > 10 || value < -2147483648LL || value > 2147483647LL)
            QRThrow(kQRErrIO, kSource, __LINE__);
        return TQRFourCC(int32(value));
    }
    return TokenTag(token);
}

TQRRect LocalBounds(TGWLeafPart& part)
{
    TQRPoint size;
    part.GetSize(size);
    return {0, 0, size.x, size.y};
}

TQRRect BoundsInParent(TGWLeafPart& part)
{
    TQRRect bounds;
    part.GetBoundsToParent(bounds);
    return bounds;
}

// Goes by the part's own parent link, which is quicker than searching the list but fails once the
// part has forgotten its parent; HoldsChild is for that case. A null part gives false.
bool IsChildOf(TGWNodePart& node, TGWLeafPart* part)
{
    return part && part->GetParent() == &node;
}

// In the node's list, whatever the part's own parent link says.
bool HoldsChild(const TGWNodePart& node, const TGWLeafPart* part)
{
    for (uint32 i = 0; i < node.GetChildCount(); ++i)
        if (node.GetChildAt(i) == part)
            return true;
    return false;
}

// ---- What the windoid asks of the layer window -------------------------------------------------

bool GWHasLayerWindow()
{
    return GWGetLayerWindow() != nullptr;
}

// Without a layer window this does nothing. The counted pointer holds the window for the length of
// the call.
void GWAddToLayer(int32 layer, TGWWindoidPart& windoid)
{
    if (TQRCountedPtr<TGWDesktopWindow> window{GWGetLayerWindow()})
        window->AddToLayer(layer, &windoid);
}

void GWRemoveFromLayer(int32 layer, TGWWindoidPart& windoid)
{
    if (TQRCountedPtr<TGWDesktopWindow> window{GWGetLayerWindow()})
        window->RemoveFromLayer(layer, &windoid);
}

// The result is cleared first, so it is null when there is no layer window, when the layer is
// empty, or when its top window is not a TGWWindoidPart.
void GWCopyTopLayerWindoid(int32 layer, TQRCountedPtr<TGWWindoidPart>& out)
{
    out = nullptr;
    if (TGWDesktopWindow* window = GWGetLayerWindow())
        out = dynamic_cast<TGWWindoidPart*>(window->GetTopWindoid(layer));
}

} // namespace

// ---- Free functions ------------------------------------------------------------------------

TGWWindoidStyle GWWindoidStyleFlags(int32 layer) noexcept
{
    // These are also the defaults of the part stream: WriteBody leaves out a flag that equals its
    // entry here. Changing an entry would therefore change the look of stored windoids that rely
    // on it.
    switch (layer) {
    case kGWLayerDocument:
    case kGWLayerFloating: return {true, false, false, true};
    case kGWLayerDialog: return {true, false, true, true};
    case kGWLayerMenu: return {false, false, false, true};
    default: return {};
    }
}

// A code not in the table means the document layer. GWWriteWindoidLayer writes '****' for a number
// outside the table, so such a windoid comes back as a document.
int32 GWReadWindoidLayer(TQRFourCC code) noexcept
{
    for (int32 layer = 0; layer < kGWLayerCount; ++layer)
        if (kLayerCodes[layer] == code)
            return layer;
    return kGWLayerDocument;
}

TQRFourCC GWWriteWindoidLayer(int32 layer) noexcept
{
    return layer >= 0 && layer < kGWLayerCount ? kLayerCodes[layer] : TQRFourCC('****');
}

bool GWAreDocumentWindoidsMaximized() noexcept
{
    return MaximizedDocuments().on;
}

// Entries outlive the arrangement being turned off, so a caller that needs the windoid kept now
// must ask GWAreDocumentWindoidsMaximized as well, as Destroy does.
TGWWindoidPart* GWGetMaximizedDocumentWindoid(int32 key) noexcept
{
    for (const auto& [entryKey, windoid] : MaximizedDocuments().kept)
        if (entryKey == key)
            return windoid;
    return nullptr;
}

// Turning the arrangement on saves the state of the document windoids and hides all but the kept
// one; turning it off runs Restore on them. Calling it with on while it is already on moves the
// arrangement to another windoid, which is how Show uses it.
void GWSetDocumentWindoidsMaximized(bool on, TGWWindoidPart* windoid)
{
    TMaximizedDocuments& documents = MaximizedDocuments();
    if (documents.running)
        return;
    documents.running = true;
    // Clears the flag on every way out, exceptions included. Left set, it would make later calls
    // return without doing anything.
    struct TRunning {
        ~TRunning() { MaximizedDocuments().running = false; }
    } running;
    TQRCountedPtr<TGWWindoidPart> kept(windoid);
    // With no windoid named, the top one of the document layer is kept. If there is none, kept
    // stays null and SaveRestoreState hides each document windoid it is called on.
    if (on && !kept)
        GWCopyTopLayerWindoid(kGWLayerDocument, kept);
    // Set before the loop, because Restore calls Show and Show reads it: when turning off, Show
    // must already see the arrangement as ended.
    documents.on = on;
    // The loop walks a counted copy of the window list, so the windows stay alive and the indexes
    // do not shift if one comes or goes while states are saved or restored.
    std::vector<TQRCountedPtr<TGWBaseWindow>> windows;
    for (uint32 i = 0; i < GWCountBaseWindows(); ++i)
        windows.emplace_back(GWGetBaseWindowAt(i));
    for (const TQRCountedPtr<TGWBaseWindow>& window : windows) {
        auto* document = dynamic_cast<TGWWindoidPart*>(window.Get());
        if (!document || !document->IsDocumentLayer())
            continue;
        if (on)
            document->SaveRestoreState(kept.Get());
        else
            document->Restore();
    }
    // One entry per key: an existing one is replaced, otherwise a new one is added. With a kept
    // windoid A under key 1, keeping B under key 1 overwrites A, while key 2 is not touched.
    if (on && kept) {
        const int32 key = WindowStateKey();
        auto& entries = documents.kept;
        auto found = std::find_if(entries.begin(), entries.end(), [key](const auto& entry) { return entry.first == key; });
        if (found != entries.end())
            found->second = kept.Get();
        else
            entries.emplace_back(key, kept.Get());
    }
}

// Marks a layer drawing state as held for the lifetime of the object; RenderRects keeps one on its
// stack while it draws into offscreens.
TGWLayerDrawingState::TGWLayerDrawingState() noexcept
{
    ++DrawingStateHolds();
}

TGWLayerDrawingState::~TGWLayerDrawingState()
{
    --DrawingStateHolds();
}

bool TGWLayerDrawingState::IsHeld() noexcept
{
    return DrawingStateHolds() > 0;
}

// ---- Construction ------------------------------------------------------------------------------

TGWWindoidPart::TGWWindoidPart(int32 layer)
{
    Construct(layer);
}

// The record's bounds go in before Construct, which sizes the content and controller to the local
// rectangle. The base class's SetBounds is named because this class's own version also records
// normal bounds and resizes inner parts that do not exist yet.
TGWWindoidPart::TGWWindoidPart(const TQRWindowInfo& info, int32 layer)
{
    SetWindowInfo(info);
    TGWBaseWindow::SetBounds(info.bounds, false, false);
    Construct(layer);
    Restore();
}

TGWWindoidPart::~TGWWindoidPart()
{
    // The arrangement's list holds this windoid without a reference, so an entry left behind would
    // point to freed memory.
    ForgetMaximized(this);
}

void TGWWindoidPart::Construct(int32 layer)
{
    fLayer = layer;
    // A QR exception while making the inner parts is turned into the internal error, so callers
    // see one error code for a windoid that could not be built.
    try {
        TGWNodePart::Create(fContent);
        TGWWindowControllerPart::Create(fController);
    } catch (const TQRException&) {
        ThrowInternal(__LINE__);
    }
    const TQRRect local = LocalBounds(*this);
    const TGWEdgeBinding all = {true, true, true, true};
    // NodeAddChild attaches to the windoid itself. AddChild would hand the part to fContent, which
    // at this point would mean adding the content to itself.
    for (TGWLeafPart* part : {static_cast<TGWLeafPart*>(fController.Get()), static_cast<TGWLeafPart*>(fContent.Get())}) {
        NodeAddChild(part);
        part->SetBounds(local, false, false);
        // Set after the bounds, so the binding starts from parts that fill the windoid. Bound on
        // four sides, they follow its later changes of size.
        part->SetEdgeBinding(all);
    }
    fController->SetID(kGWWindoidControllerID);
    fContent->SetID(kGWWindoidContentID);
    // Written straight into the part info, so the new windoid starts hidden without the placing,
    // activation and repainting that Show brings with it.
    GetPartInfo().shown = 0;
    fStyle = GWWindoidStyleFlags(layer);
    // The adornments are made here but not attached. LayoutFrameParts inserts those that the style
    // and the window info call for.
    TGWTitleBarIconAdornment::Create(fTitleBar);
    TGWSideBarAdornment::Create(fSideBar);
    TGWResizerAdornment::Create(fResizer);
    TGWFrameAdornment::Create(fFrame);
    TGWShadowAdornment::Create(fShadow);
}

void TGWWindoidPart::Create(TQRCountedPtr<TGWWindoidPart>& out)
{
    QRNewCounted<TGWWindoidPart>(out);
}

void TGWWindoidPart::CreateFromRecord(const TQRWindowInfo& info, int32 layer, TQRCountedPtr<TGWWindoidPart>& out)
{
    QRNewCounted<TGWWindoidPart>(out, info, layer);
}

const char* TGWWindoidPart::GetClassName() const
{
    return kGWWindoidPartClassName;
}

void TGWWindoidPart::Open()
{
    Show(true, true);
}

// ---- Layer -----------------------------------------------------------------------------------------

void TGWWindoidPart::SetLayer(int32 layer)
{
    if (layer == fLayer)
        return;
    // Without a layer window (a windoid read for editing, a headless test) the number still
    // changes: it is what the part stream writes.
    const int32 former = fLayer;
    // The number changes before the layer window is told, which is why the former layer is kept in
    // a local: leaving must name the old layer and entering the new one.
    fLayer = layer;
    if (GWHasLayerWindow()) {
        if (former != kGWLayerNone)
            GWRemoveFromLayer(former, *this);
        GWAddToLayer(layer, *this);
    }
    if (fRelayout)
        LayoutFrameParts();
    SetDocumentLook(fLayer == kGWLayerDocument);
    // The decoration and menu layers may reach beyond the screen. kGWLayerNone and numbers outside
    // the table leave the setting as it was, so the passage through no layer in ReenterLayer does
    // not disturb it.
    if (layer == kGWLayerDeco || layer == kGWLayerMenu)
        fConstrainToScreen = false;
    else if (layer > kGWLayerNone && layer < kGWLayerCount)
        fConstrainToScreen = true;
}

// SetLayer returns at once for the layer the windoid already has, so it is sent through
// kGWLayerNone to be entered afresh. A windoid that is in no layer to begin with skips both steps
// and just has its children laid out.
void TGWWindoidPart::ReenterLayer()
{
    const int32 layer = fLayer;
    // Entering lays the frame parts out again, for the layer they will show in: leaving does
    // not lay them out for no layer first.
    const int16 relayout = fRelayout;
    fRelayout = 0;
    try {
        SetLayer(kGWLayerNone);
    } catch (...) {
        // fRelayout is written to the part stream, so the temporary 0 must not survive a failure.
        fRelayout = relayout;
        throw;
    }
    fRelayout = relayout;
    SetLayer(layer);
    const TQRRect local = LocalBounds(*this);
    // Equal old and new rectangles are not taken for a move by LayoutChildren, so this runs the
    // full layout.
    LayoutChildren(local, local, true);
}

bool TGWWindoidPart::IsFrontmost()
{
    TGWNodePart* parent = GetParent();
    // The end of the parent's child list is the front. Without a parent the windoid is not
    // frontmost.
    return parent && parent->GetLastChild() == this;
}

// ---- Frame parts -------------------------------------------------------------------------------------

void TGWWindoidPart::InsertFramePart(TGWLeafPart* part, TGWLeafPart* reference, bool relayout)
{
    // Inserted into the windoid node directly, since InsertChild would put the part into the
    // content. Callers that add several parts pass false and fit once at the end.
    NodeInsertChild(part, reference);
    if (relayout)
        FitToFrameParts(false);
}

void TGWWindoidPart::AddFramePart(TGWLeafPart* part, bool relayout)
{
    NodeAddChild(part);
    if (relayout)
        FitToFrameParts(false);
}

// Appends to out without clearing it, and lists the parts that exist whether or not they are
// attached now. The controller is included, although DetachFrameParts leaves it in place.
void TGWWindoidPart::GetFrameParts(std::vector<TGWLeafPart*>& out)
{
    for (TGWLeafPart* part : {static_cast<TGWLeafPart*>(fTitleBar.Get()), static_cast<TGWLeafPart*>(fSideBar.Get()),
                              static_cast<TGWLeafPart*>(fResizer.Get()), static_cast<TGWLeafPart*>(fFrame.Get()),
                              static_cast<TGWLeafPart*>(fShadow.Get()), static_cast<TGWLeafPart*>(fController.Get())})
        if (part)
            out.push_back(part);
}

void TGWWindoidPart::DetachFrameParts()
{
    // Parts that are not attached are skipped. NodeRemoveChild is used because RemoveChild would
    // refit the windoid after each part, with the frame half taken apart.
    for (TGWLeafPart* part : {static_cast<TGWLeafPart*>(fTitleBar.Get()), static_cast<TGWLeafPart*>(fSideBar.Get()),
                              static_cast<TGWLeafPart*>(fResizer.Get()), static_cast<TGWLeafPart*>(fFrame.Get()),
                              static_cast<TGWLeafPart*>(fShadow.Get())})
        if (IsChildOf(*this, part))
            NodeRemoveChild(part);
}

// Rebuilds the frame from nothing: all adornments come off, those wanted go back in a fixed order,
// and the windoid is fitted once when the set is complete. The resizer depends on the window info
// instead of a style flag.
void TGWWindoidPart::LayoutFrameParts()
{
    DetachFrameParts();
    TGWLeafPart* content = fContent.Get();
    if (fStyle.titleBar && fTitleBar) {
        InsertFramePart(fTitleBar.Get(), content, false);
        fTitleBar->SetHasCloseBox(GetWindowInfo().hasCloseBox != 0);
    }
    if (fStyle.sideBar && fSideBar)
        InsertFramePart(fSideBar.Get(), content, false);
    if (fStyle.frame && fFrame)
        InsertFramePart(fFrame.Get(), content, false);
    if (GetWindowInfo().resizable && fResizer)
        InsertFramePart(fResizer.Get(), this, false);
    if (fStyle.shadow && fShadow)
        InsertFramePart(fShadow.Get(), this, false);
    FitToFrameParts(true);
}

// Makes the windoid exactly enclose its children. With relayout, the parts other than the content
// first take their places against the present size; without it, the children are measured where
// they are.
void TGWWindoidPart::FitToFrameParts(bool relayout)
{
    const TQRRect local = LocalBounds(*this);
    if (relayout) {
        for (uint32 i = GetChildCount(); i-- > 0;) {
            TQRCountedPtr<TGWLeafPart> child(GetChildAt(i));
            if (child.Get() != fContent.Get())
                child->ParentResized(local, local, true);
        }
    }
    // Starts inverted, as a rectangle that holds nothing, so the first union yields the first
    // child's bounds. If it is still inverted after the loop there were no children, and the
    // windoid keeps its size.
    TQRRect united;
    united.SetInverted();
    for (uint32 i = 0; i < GetChildCount(); ++i)
        united.Union(BoundsInParent(*GetChildAt(i)));
    if (united.left > united.right || united.top > united.bottom || united == local)
        return;
    // Example: the children unite to {-8,-20,208,108} in a windoid at {50,60,250,160}. Then dx is
    // 8 and dy is 20, the children shift by that much, and the windoid becomes {42,40,258,168}.
    // Content that was at 0,0 is now at 8,20 and so still stands at 50,60 in the parent.
    const int32 dx = -united.left;
    const int32 dy = -united.top;
    if (dx != 0 || dy != 0) {
        for (uint32 i = 0; i < GetChildCount(); ++i) {
            TGWLeafPart* child = GetChildAt(i);
            TQRRect bounds = BoundsInParent(*child);
            bounds.Offset(dx, dy);
            child->SetBounds(bounds, true, false);
        }
    }
    TQRRect bounds = BoundsInParent(*this);
    TQRRect grown = {bounds.left - dx, bounds.top - dy, bounds.left - dx + united.Width(),
                     bounds.top - dy + united.Height()};
    // The base class is named on purpose: this class's SetBounds would stretch the content and
    // controller along with the windoid and record the enlarged rectangle as the normal bounds.
    TGWBaseWindow::SetBounds(grown, true, false);
}

// Shared by the four style setters, which pass the flag as a member pointer. A real change lays
// the frame out at once, even when fRelayout is 0; setting the value it already has costs nothing.
void TGWWindoidPart::SetStyleFlag(bool TGWWindoidStyle::*flag, bool value)
{
    if (fStyle.*flag == value)
        return;
    fStyle.*flag = value;
    LayoutFrameParts();
}

void TGWWindoidPart::SetHasTitleBar(bool has)
{
    SetStyleFlag(&TGWWindoidStyle::titleBar, has);
}

void TGWWindoidPart::SetHasSideBar(bool has)
{
    SetStyleFlag(&TGWWindoidStyle::sideBar, has);
}

void TGWWindoidPart::SetHasFrame(bool has)
{
    SetStyleFlag(&TGWWindoidStyle::frame, has);
}

void TGWWindoidPart::SetHasShadow(bool has)
{
    SetStyleFlag(&TGWWindoidStyle::shadow, has);
}

void TGWWindoidPart::GetTitleBarPart(TQRCountedPtr<TGWLeafPart>& out) const
{
    out = fTitleBar.Get();
}

void TGWWindoidPart::CopyShadowIfEnabled(TQRCountedPtr<TGWLeafPart>& out) const
{
    out = GWWindoidShadowsEnabled() ? fShadow.Get() : nullptr;
}

// ---- Content -------------------------------------------------------------------------------------------

IGWPart* TGWWindoidPart::GetPartForClient()
{
    return fContent.Get();
}

int32 TGWWindoidPart::GetContentOffsetH()
{
    // The skin's offset with its sign turned: an offset of -6 gives 6. Without a current skin it
    // is 0.
    return fCurrentSkin ? -fCurrentSkin->fTopLeftOffset.x : 0;
}

int32 TGWWindoidPart::GetContentOffsetV()
{
    return fCurrentSkin ? -fCurrentSkin->fTopLeftOffset.y : 0;
}

void TGWWindoidPart::ContentRectInLocal(TQRRect& out)
{
    // Falls back to the whole windoid once the content is gone, as after Destroy or Detach, so
    // callers get a usable rectangle either way.
    out = fContent ? BoundsInParent(*fContent.Get()) : LocalBounds(*this);
}

// ---- Docking flags -----------------------------------------------------------------------------------

namespace {

int16 DockBit(int32 side) noexcept
{
    // Sides 1 to 4 are top, left, bottom and right, giving bits 1, 2, 4 and 8. Another number
    // gives 0, so asking about it answers false, and allowing or disallowing it changes nothing.
    return side >= 1 && side <= 4 ? int16(1 << (side - 1)) : 0;
}

} // namespace

bool TGWWindoidPart::CanDockAt(int32 side)
{
    return (fDockSides & DockBit(side)) != 0;
}

void TGWWindoidPart::AllowDockAt(int32 side)
{
    fDockSides = int16(fDockSides | DockBit(side));
}

void TGWWindoidPart::DisallowDockAt(int32 side)
{
    fDockSides = int16(fDockSides & ~DockBit(side));
}

// ---- Zoom states and skins ---------------------------------------------------------------------------

void TGWWindoidPart::SetZoomState(int32 state)
{
    if (state == fZoomState)
        return;
    // Must come before the switch, as the steps below change both the bounds and the size limits
    // that Restore later returns to.
    if (fZoomState == kGWZoomNormal)
        SaveNormalState();
    switch (state) {
    case kGWZoomNormal: Restore(); break;
    case kGWZoomMaximized: Maximize(); break;
    case kGWZoomMinimized: Minimize(); break;
    default: break;
    }
    // Docking has no case above, so its state is set here. The other states were already set by
    // SetSkinState.
    fZoomState = state;
    if (fRelayout)
        LayoutFrameParts();
    // Comes last, when the state and the frame parts are settled, because the docked rectangle
    // starts from where the content stands now.
    if (state == kGWZoomDocked) {
        TQRRect docked;
        GetDockedRect(docked);
        SetFrameRect(docked, true, true);
    }
}

void TGWWindoidPart::SaveNormalState()
{
    fSavedSizeLimits = GetWindowInfo().sizeLimits;
    fNormalBounds = BoundsInParent(*this);
}

void TGWWindoidPart::StoreWindowInfo(const TQRWindowInfo& info)
{
    // The placed flag is carried across the base call. If it were lost, the next Show would run
    // PlaceOnOpen again and move a windoid that already has its place.
    const bool placed = IsPlaced();
    TGWBaseWindow::SetWindowInfo(info);
    SetPlaced(placed);
}

void TGWWindoidPart::SetSizeLimits(const TQRRect& limits)
{
    // Recorded as the saved limits too; otherwise the next Restore would put the previous ones
    // back.
    fSavedSizeLimits = limits;
    TQRWindowInfo info = GetWindowInfo();
    info.sizeLimits = limits;
    StoreWindowInfo(info);
}

// Returns to the normal state with the saved limits, bounds and shown state. It also runs where
// there was no zoom to undo: on construction from a record, after reading, and for documents when
// the arrangement is turned off.
void TGWWindoidPart::Restore()
{
    TQRWindowInfo info = GetWindowInfo();
    info.docked = 0;
    info.sizeLimits = fSavedSizeLimits;
    StoreWindowInfo(info);
    SetSkinState(kGWZoomNormal);
    // Inverted normal bounds mean that none have been saved, and the windoid then stays where it
    // is.
    if (fNormalBounds.left <= fNormalBounds.right && fNormalBounds.top <= fNormalBounds.bottom)
        SetBounds(fNormalBounds, true, true);
    // A saved shown state is used once: a later restore leaves the shown state alone.
    const bool savedValid = std::exchange(fSavedShownValid, false);
    // A document hidden by the arrangement comes back and is activated. One that was hidden before
    // the arrangement began carries no such mark and falls to the saved shown state, so it stays
    // hidden.
    if (IsDocumentLayer() && IsHiddenByMaximize(WindowStateKey()))
        Show(true, true);
    else if (savedValid && fSavedShown != IsShownFlag())
        Show(fSavedShown, true);
}

void TGWWindoidPart::Maximize()
{
    TQRWindowInfo info = GetWindowInfo();
    info.docked = 0;
    StoreWindowInfo(info);
    // The skin state goes first because it changes fZoomState. SetBounds records normal bounds
    // while that state is normal, and would otherwise store the maximized rectangle as the one to
    // restore.
    SetSkinState(kGWZoomMaximized);
    // The work area is the layer window's; the content is placed on the screen.
    TQRRect area;
    GWGetWorkAreaOnScreen(area);
    SetFrameRect(area, true, true);
}

// Keeps the top left corner and shrinks to the stub: {100,80,500,380} becomes {100,80,164,144}.
// The corner is read before the skin changes, since a new skin can move the bounds.
void TGWWindoidPart::Minimize()
{
    TQRWindowInfo info = GetWindowInfo();
    info.docked = 0;
    StoreWindowInfo(info);
    TQRRect bounds = BoundsInParent(*this);
    bounds.right = bounds.left + kMinimizedSize;
    bounds.bottom = bounds.top + kMinimizedSize;
    SetSkinState(kGWZoomMinimized);
    info = GetWindowInfo();
    // Opens the limits for a stub that may be smaller than the normal minimum. The former limits
    // stay in fSavedSizeLimits, and Restore brings them back.
    info.sizeLimits = {0, 0, 2147483647, 2147483647};
    StoreWindowInfo(info);
    SetBounds(bounds, true, true);
}

// The arrangement's step for one document windoid: its shown state and, if it is in the normal
// state, its limits and bounds are saved, and then it is hidden unless it is the one kept.
void TGWWindoidPart::SaveRestoreState(TGWWindoidPart* kept)
{
    fSavedShown = IsShownFlag();
    fSavedShownValid = true;
    // Outside the normal state the normal ones were saved when it was left.
    if (fZoomState == kGWZoomNormal || fZoomState == kGWZoomNone)
        SaveNormalState();
    if (kept == this)
        return;
    const bool wasShown = IsShownFlag();
    Show(false, false);
    // Set after Show, which clears this mark when it hides a shown document. A windoid that was
    // already hidden gets no new mark, so turning the arrangement off does not bring it up.
    if (wasShown)
        SetHiddenByMaximize(WindowStateKey(), true);
}

// ---- Docking -------------------------------------------------------------------------------------------

namespace {

// Docking cannot work without the layer window, so a missing one is an error here, reported with
// the caller's line. GetDockSide merely answers 0 in that case.
TGWDesktopWindow& RequiredLayerWindow(int32 line)
{
    TGWDesktopWindow* layer = GWGetLayerWindow();
    if (!layer)
        ThrowInternal(line);
    return *layer;
}

} // namespace

// The layer window decides first; if it refuses, nothing here is changed. The side has to be
// stored before the zoom state, because SetZoomState reads it through GetDockedRect.
bool TGWWindoidPart::Dock(int32 side)
{
    if (!RequiredLayerWindow(__LINE__).Dock(this, side))
        return false;
    TQRWindowInfo info = GetWindowInfo();
    info.docked = 1;
    StoreWindowInfo(info);
    fDockSide = side;
    SetZoomState(kGWZoomDocked);
    return true;
}

bool TGWWindoidPart::Undock()
{
    if (!RequiredLayerWindow(__LINE__).Undock(this))
        return false;
    // Saved before the zoom state changes, so that the Restore it runs brings the windoid back as
    // shown or hidden as it is now.
    fSavedShown = IsShownFlag();
    fSavedShownValid = true;
    fDockSide = 0;
    SetEdgeBinding(TGWEdgeBinding(false, false, false, false));
    SetZoomState(kGWZoomNormal);
    return true;
}

int32 TGWWindoidPart::GetDockSide(const TQRRect& rect)
{
    TGWDesktopWindow* layer = GWGetLayerWindow();
    if (!layer)
        return 0;
    // The layer window's area on the screen.
    TQRPoint size;
    layer->GetSize(size);
    TQRRect area = {0, 0, size.x, size.y};
    layer->LocalToScreenRect(area);
    // In the order of the side numbers, with entry 0 for side 1. Distances are compared by size
    // alone, so a rectangle just beyond an edge docks as well as one just inside. With area
    // {0,0,1000,800}, a rectangle whose left is 30 and top is 300 docks at side 2; with left and
    // top both 30, side 1 wins if it is allowed, being tested first. A distance of exactly 40 does
    // not dock.
    const int32 distances[4] = {rect.top - area.top, rect.left - area.left, rect.bottom - area.bottom,
                                rect.right - area.right};
    for (int32 side = 1; side <= 4; ++side)
        if (CanDockAt(side) && std::abs(distances[side - 1]) < kDockDistance)
            return side;
    return 0;
}

void TGWWindoidPart::GetDockedRect(TQRRect& out)
{
    TGWNodePart* parent = GetParent();
    // Not docked: the answer is the normal bounds, which are in the parent's coordinates and so
    // are converted to the screen. Without a parent they are returned as they are.
    if (fDockSide == 0) {
        out = fNormalBounds;
        if (parent)
            parent->LocalToScreenRect(out);
        return;
    }
    if (!parent)
        ThrowInternal(__LINE__);
    TQRPoint size;
    parent->GetSize(size);
    TQRRect side = {0, 0, size.x, size.y};
    parent->LocalToScreenRect(side);
    GetFrameRect(out);
    // The content rectangle slides to its edge and keeps its size and its place along that edge.
    // For side 3, with the parent's bottom at 800 and the rectangle's at 650, it moves down by
    // 150.
    switch (fDockSide) {
    case 1: out.Offset(0, side.top - out.top); break;
    case 2: out.Offset(side.left - out.left, 0); break;
    case 3: out.Offset(0, side.bottom - out.bottom); break;
    case 4: out.Offset(side.right - out.right, 0); break;
    default: break;
    }
}

void TGWWindoidPart::ConstrainMove(TQRRect& rect, const TQRRect& limit, bool)
{
    // Holds the rectangle's top left corner inside the limit, except past sides where docking is
    // allowed, which the windoid must be able to reach. The title bar's height is taken off the
    // top so that there is room for it above the rectangle.
    TQRRect area = limit;
    if (fStyle.titleBar) {
        TQRCountedPtr<TGWLeafPart> titleBar;
        GetTitleBarPart(titleBar);
        if (titleBar) {
            TQRPoint size;
            titleBar->GetSize(size);
            area.top += size.y;
        }
    }
    const bool top = CanDockAt(1);
    const bool left = CanDockAt(2);
    const bool bottom = CanDockAt(3);
    const bool right = CanDockAt(4);
    // Remembers that the left edge was already corrected. For an area from 0 to 800 and a
    // rectangle from -50 to 900, the first step gives 0 to 950; pulling the right edge in as well
    // would push the left one out again, to -150.
    bool horizontal = false;
    if (!area.Contains(TQRPoint{rect.left, rect.top})) {
        int32 h = rect.left;
        int32 v = rect.top;
        if (h > area.right && !right) {
            h = area.right;
            horizontal = true;
        }
        if (h < area.left && !left) {
            h = area.left;
            horizontal = true;
        }
        if (v > area.bottom && !bottom)
            v = area.bottom;
        if (v < area.top && !top)
            v = area.top;
        rect.Offset(h - rect.left, v - rect.top);
    }
    if (fKeepWholeOnScreen && !area.Contains(TQRPoint{rect.right, rect.bottom})) {
        if (rect.right > area.right && !right && !horizontal)
            rect.Offset(area.right - rect.right, 0);
        if (rect.bottom > area.bottom && !bottom)
            rect.Offset(0, area.bottom - rect.bottom);
    }
}

// Switches to the state's skin and resizes the windoid around its content to suit it. The state is
// an index into the skin tables, so it must be one that has a slot there.
void TGWWindoidPart::SetSkinState(int32 state)
{
    const int32 oldState = fZoomState;
    const int16 id = fSkinIDs[state];
    if (id != 0) {
        // A skin is loaded when its state is first entered and reused until the id for that state
        // changes. An id of 0 drops the loaded one.
        if (!fSkins[state] || fSkins[state]->GetLoadedID() != id) {
            try {
                TGWBody::Create(fSkins[state]);
            } catch (const TQRException&) {
                ThrowInternal(__LINE__);
            }
            fSkins[state]->Load(id);
        }
    } else {
        fSkins[state] = nullptr;
    }
    fCurrentSkin = fSkins[state];
    if (fController) {
        TGWSkinChange change;
        change.body = fCurrentSkin;
        // The rectangles start at zero and the controller may fill them in while handling the
        // message. If it does not, the differences below are zero and the geometry stays as it is.
        change.oldBounds = {0, 0, 0, 0};
        change.newBounds = {0, 0, 0, 0};
        change.content = {0, 0, 0, 0};
        fController->HandleMessage(kGWMsgSkinChange, this, &change);
        // Example: new bounds {0,0,200,100} with content {10,20,190,95} give l 10, t 20, r -10 and
        // b -5. A windoid at {100,100,300,200} becomes {90,80,310,205}; the content moves by 10,20
        // inside it and so keeps both its size and its place on the screen.
        const int32 l = change.content.left - change.newBounds.left;
        const int32 t = change.content.top - change.newBounds.top;
        const int32 r = change.content.right - change.newBounds.right;
        const int32 b = change.content.bottom - change.newBounds.bottom;
        if (l != 0 || t != 0 || r != 0 || b != 0) {
            // The bindings are off while the windoid changes size, as the content and controller
            // would otherwise be stretched with it. They are bound to four sides again afterwards.
            const TGWEdgeBinding none = {false, false, false, false};
            const TGWEdgeBinding all = {true, true, true, true};
            TGWLeafPart* inner[] = {fContent.Get(), fController.Get()};
            for (TGWLeafPart* part : inner)
                if (part)
                    part->SetEdgeBinding(none);
            TQRRect bounds = BoundsInParent(*this);
            if (l != 0 || t != 0) {
                for (TGWLeafPart* part : inner) {
                    if (!part)
                        continue;
                    TQRRect moved = BoundsInParent(*part);
                    moved.Offset(l, t);
                    part->SetBounds(moved, true, false);
                }
                bounds.left -= l;
                bounds.top -= t;
            }
            bounds.right -= r;
            bounds.bottom -= b;
            SetBounds(bounds, true, true);
            for (TGWLeafPart* part : inner)
                if (part)
                    part->SetEdgeBinding(all);
        }
    }
    if ((oldState == kGWZoomDocked || state == kGWZoomDocked) && fShadow)
        fShadow->DropPicture();
    fZoomState = state;
}

void TGWWindoidPart::SetHiddenByMaximize(int32 key, bool hidden)
{
    // An existing entry is changed in place, so a key has one entry at most. Clearing a key that
    // has none adds nothing, since a missing entry already means not hidden.
    for (THiddenEntry& entry : fHiddenByMaximize)
        if (entry.key == key) {
            entry.hidden = hidden;
            return;
        }
    if (hidden)
        fHiddenByMaximize.push_back({key, true});
}

bool TGWWindoidPart::IsHiddenByMaximize(int32 key) const noexcept
{
    for (const THiddenEntry& entry : fHiddenByMaximize)
        if (entry.key == key)
            return entry.hidden;
    return false;
}

// ---- Window client ---------------------------------------------------------------------------------------

void TGWWindoidPart::Show(bool show, bool activate)
{
    const bool wasShown = IsShownFlag();
    // A direct show or hide overrides the arrangement's mark. Hiding a document that is hidden
    // already leaves the mark alone, so running the arrangement a second time does not forget
    // which windoids it has to bring back.
    if (IsDocumentLayer() && (show || wasShown))
        SetHiddenByMaximize(WindowStateKey(), false);
    if (show && !IsPlaced()) {
        // Marked as placed before the placing starts, so a Show reached from within PlaceOnOpen
        // does not place it a second time.
        SetPlaced(true);
        PlaceOnOpen();
    }
    if (show != wasShown) {
        GetPartInfo().shown = show ? 1 : 0;
        MarkWindowRegionsDirty();
        InvalidateInParent(BoundsInParent(*this));
    }
    if (show && activate) {
        BringToFront();
    } else if (!show) {
        // Its layer keeps one active windoid: hidden, this one hands over, even when closing
        // hides it without activation.
        if (activate || IsActive())
            Activate(false);
        if (TQRCountedPtr<TGWNodePart> layer{GetParent()})
            layer->Activate(true);
    }
    // While the arrangement is on, showing a document makes it the kept one and hides the others.
    // Called from inside the arrangement itself, this returns without effect.
    if (IsDocumentLayer() && show && GWAreDocumentWindoidsMaximized())
        GWSetDocumentWindoidsMaximized(true, this);
}

void TGWWindoidPart::SyncVisibility()
{
    if (IsDocumentLayer())
        Show(true, true);
    else
        Show(IsShownFlag(), false);
}

void TGWWindoidPart::SetShown(bool shown, bool)
{
    Show(shown, false);
}

void TGWWindoidPart::BringToFront()
{
    if (IsClosing())
        return;
    if (TQRCountedPtr<TGWNodePart> parent{GetParent()})
        parent->MoveChild(this, true);
}

void TGWWindoidPart::GetFrameRect(TQRRect& out)
{
    // The frame rectangle is the content's place on the screen; the title bar, shadow and other
    // adornments lie outside it. SetFrameRect takes its argument in the same sense.
    ContentRectInLocal(out);
    LocalToScreenRect(out);
}

void TGWWindoidPart::SetFrameRect(const TQRRect& frame, bool invalidate, bool notify)
{
    TQRRect wanted = {std::min(frame.left, frame.right), std::min(frame.top, frame.bottom),
                      std::max(frame.left, frame.right), std::max(frame.top, frame.bottom)};
    if (fContent) {
        TQRRect content;
        GetFrameRect(content);
        TQRRect screen = LocalBounds(*this);
        LocalToScreenRect(screen);
        // Each edge moves by what the content's edge lacks, which keeps the margins. Content
        // {110,130,310,230} in a windoid {100,100,320,240}, asked for {0,0,640,480}, gives
        // {-10,-30,650,490}: margins of 10, 30, 10 and 10 as before.
        screen.left += wanted.left - content.left;
        screen.top += wanted.top - content.top;
        screen.right += wanted.right - content.right;
        screen.bottom += wanted.bottom - content.bottom;
        wanted = screen;
    }
    ScreenToLocalRect(wanted);
    SetBoundsLocal(wanted, invalidate, notify);
}

void TGWWindoidPart::PlaceOnOpen()
{
    TGWBaseWindow::PlaceOnOpen();
    const TQRRect local = LocalBounds(*this);
    if (IsChildOf(*this, fShadow.Get()))
        fShadow->ParentResized(local, local, true);
    SetBoundsLocal(local, true, true);
    FitToFrameParts(false);
}

void TGWWindoidPart::SetTitle(const TQRString& title)
{
    TGWBaseWindow::SetTitle(title);
    if (fTitleBar) {
        fTitleBar->TitleChanged();
        // The title's glow falls into the shadow's mask.
        RefreshShadow();
    }
}

void TGWWindoidPart::RefreshShadow()
{
    if (!fShadow)
        return;
    fShadow->Invalidate();
    fShadow->DropPicture();
}

// ---- Base window -----------------------------------------------------------------------------------------

bool TGWWindoidPart::FitsToWorkArea()
{
    return IsDocumentLayer();
}

bool TGWWindoidPart::CanCloseNow()
{
    return IsDocumentLayer();
}

void TGWWindoidPart::Destroy()
{
    // Taking the windoid out of its layer may release the last other reference, while this method
    // still has work to do on it.
    TQRCountedPtr<TGWWindoidPart> keep(this);
    // The base window's Destroy detaches the windoid, which then forgets its parent; the layer
    // still holds it until it is taken out here.
    TQRCountedPtr<TGWNodePart> parent{GetParent()};
    fContent = nullptr;
    TGWBaseWindow::Destroy();
    if (TQRCountedPtr<TGWDesktopWindow> layer{GWGetLayerWindow()}) {
        // A windoid left in a dock list would be read there after it is gone.
        if (fDockSide != 0) {
            // The layer window is asked directly. This class's own Undock would also restore the
            // zoom state and show or resize a windoid that is being torn down.
            layer->Undock(this);
            fDockSide = 0;
        }
        layer->RemoveFromLayer(fLayer, this);
    }
    if (parent && HoldsChild(*parent.Get(), this))
        parent->RemoveChild(this);
    if (GWAreDocumentWindoidsMaximized() && GWGetMaximizedDocumentWindoid(WindowStateKey()) == this) {
        // Off and on again chooses a successor: the first call restores the documents that were
        // hidden, the second keeps the one now on top. This windoid has to be forgotten first, or
        // it would still be found under its key.
        ForgetMaximized(this);
        GWSetDocumentWindoidsMaximized(false, nullptr);
        GWSetDocumentWindoidsMaximized(true, nullptr);
    }
}

void TGWWindoidPart::Detach()
{
    // Afterwards the inner parts are null, so methods that can still be reached must test them
    // before use, as ContentRectInLocal does.
    TGWBaseWindow::Detach();
    fController = nullptr;
    fContent = nullptr;
    fTitleBar = nullptr;
    fSideBar = nullptr;
    fResizer = nullptr;
    fFrame = nullptr;
    fShadow = nullptr;
    // The layer node holds the windoid as a child: holding it back would keep both alive.
    fLayerNode = nullptr;
    fCurrentSkin = nullptr;
    for (TQRCountedPtr<TGWBody>& skin : fSkins)
        skin = nullptr;
}

// ---- Part ------------------------------------------------------------------------------------------------

void TGWWindoidPart::ComputeRegions(TQRRegion& opaque, TQRRegion& exposure, const TQRRegion* changed)
{
    if (!fRenderingOffscreen) {
        TGWBaseWindow::ComputeRegions(opaque, exposure, changed);
        return;
    }
    // While the windoid is drawn offscreen its position is temporarily 0,0. Its regions then go
    // into these locals, so the caller's regions do not receive an area where the windoid does not
    // stand. RenderRects gets the real ones by calling the base class itself.
    TQRRegion ownOpaque;
    TQRRegion ownExposure;
    TGWBaseWindow::ComputeRegions(ownOpaque, ownExposure, changed);
}

bool TGWWindoidPart::ContainsPoint(const TQRPoint& point)
{
    if (!TGWLeafPart::ContainsPoint(point))
        return false;
    TQRRect content;
    ContentRectInLocal(content);
    if (content.Contains(point))
        return true;
    // Outside the content, the shown parts decide from the front backwards. A point within the
    // bounds that hits none of them, such as the gap between two adornments, does not belong to
    // the windoid.
    for (uint32 i = GetChildCount(); i-- > 0;) {
        TGWLeafPart* child = GetChildAt(i);
        if (child == fContent.Get() || !child->IsShownFlag())
            continue;
        TQRPoint inChild = point;
        child->ParentToLocalPoint(inChild);
        if (child->ContainsPoint(inChild))
            return true;
    }
    return false;
}

void TGWWindoidPart::SetActive(bool active)
{
    const bool wasActive = IsActive();
    TGWBaseWindow::SetActive(active);
    // The application hears of it once, on the change from inactive to active, which is why the
    // former state is read before the base class sets the new one.
    if (active && !wasActive && IsDocumentLayer()) {
        TGWApplication* application = GetApplication();
        if (application && application->WantsDocumentActivation())
            application->DocumentActivated();
    }
}

void TGWWindoidPart::HitTest(int32& result, const TQRPoint& point, uint32 modifiers)
{
    if (!WantsCommand(1)) {
        result = 1;
        return;
    }
    TQRRect content;
    ContentRectInLocal(content);
    // Hidden content does not count. With the click flag set, a click in the content raises the
    // windoid before the hit test; otherwise it is raised afterwards, and only if the click was
    // fully taken, so it is not raised twice.
    const bool inContent = content.Contains(point) && (!fContent || fContent->IsShownFlag());
    if (inContent && GetWindowInfo().clickFlag)
        BringToFront();
    TGWBaseWindow::HitTest(result, point, modifiers);
    if (!(inContent && GetWindowInfo().clickFlag) && (result & kGWClickTaken) == kGWClickTaken)
        BringToFront();
}

// The parts inside have the first chance at the click. Left over, it can start a move: with
// fClickMove 0 not at all, with 1 by a plain click except in the decoration layer, and with
// another value, or in that layer, while the Option key is held.
int32 TGWWindoidPart::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    if (IsClosing())
        return kGWClickNotTaken;
    const int32 answer = TGWBaseWindow::TakeClick(point, modifiers);
    if (answer & 1)
        return answer;
    if (fClickMove == 0)
        return kGWClickNotTaken;
    TQRRect area;
    ContentRectInLocal(area);
    if (fCurrentSkin)
        fCurrentSkin->Outset(area);
    const bool alt = (modifiers & (1u << kQRModifierOption)) != 0;
    if (!area.Contains(point) || !((fClickMove == 1 && fLayer != kGWLayerDeco) || alt))
        return kGWClickNotTaken;
    std::unique_ptr<TGWTracker> tracker = NewMoveTracker(point);
    if (!tracker)
        return kGWClickNotTaken;
    PostCommand(std::move(tracker));
    return kGWClickTaken;
}

void TGWWindoidPart::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    const TQRRect old = BoundsInParent(*this);
    TGWBaseWindow::SetBounds(bounds, invalidate, notify);
    // Read back instead of using the argument, so that what the base class settled on is recorded.
    const TQRRect now = BoundsInParent(*this);
    if (fZoomState == kGWZoomNormal)
        fNormalBounds = now;
    // With notify set this method leaves the children alone. Without it, the content and
    // controller are moved here by their edge bindings, and the adornments stay as they are.
    if (notify)
        return;
    const TQRRect oldLocal = {0, 0, old.Width(), old.Height()};
    const TQRRect newLocal = {0, 0, now.Width(), now.Height()};
    for (TGWLeafPart* part : {static_cast<TGWLeafPart*>(fContent.Get()), static_cast<TGWLeafPart*>(fController.Get())}) {
        if (!IsChildOf(*this, part))
            continue;
        TQRRect rect = BoundsInParent(*part);
        part->ApplyEdgeBinding(rect, oldLocal, newLocal);
        part->SetBounds(rect, invalidate, false);
    }
}

uint32 TGWWindoidPart::LayoutChildren(const TQRRect& oldBounds, const TQRRect& newBounds, bool invalidate)
{
    // A move keeps the size, and with it every part's place in the windoid: nothing the layout
    // reads has changed, so nothing is laid out again. Only what is kept in screen coordinates
    // follows the move.
    if (oldBounds != newBounds && oldBounds.IsSameSize(newBounds)) {
        if (TGWHtmlPart::AnyHoldsDelegate())
            for (uint32 i = 0; i < GetChildCount(); ++i)
                FollowMoveOnScreen(*GetChildAt(i));
        return GetChildCount();
    }
    // The content part may have been taken out of this windoid (read into another part, even
    // an ancestor): only a child is laid out here.
    if (fContent && IsChildOf(*this, fContent.Get()))
        fContent->ParentResized(oldBounds, newBounds, invalidate);
    // The content has been placed by now, and the other parts follow from front to back. Each is
    // held by a counted pointer in case resizing it takes it out of the windoid.
    for (uint32 i = GetChildCount(); i-- > 0;) {
        TQRCountedPtr<TGWLeafPart> child(GetChildAt(i));
        if (child.Get() != fContent.Get())
            child->ParentResized(oldBounds, newBounds, invalidate);
    }
    FitToFrameParts(false);
    return GetChildCount();
}

void TGWWindoidPart::InsertChild(TGWLeafPart* child, TGWLeafPart* sibling)
{
    // Children handed to the windoid belong to its content. Code that means the windoid's own
    // child list has to call the Node variants.
    if (fContent)
        fContent->InsertChild(child, sibling);
    else
        NodeInsertChild(child, sibling);
}

void TGWWindoidPart::AddChild(TGWLeafPart* child)
{
    if (fContent)
        fContent->AddChild(child);
    else
        NodeAddChild(child);
}

bool TGWWindoidPart::RemoveChild(TGWLeafPart* child)
{
    TQRCountedPtr<TGWLeafPart> keep(child);
    bool resized = false;
    if (fContent && IsChildOf(*fContent.Get(), child))
        resized = fContent->RemoveChild(child);
    if (IsChildOf(*this, child))
        resized = NodeRemoveChild(child) || resized;
    // A removed part may have been one that set the windoid's extent, so the bounds are fitted to
    // what is left.
    FitToFrameParts(false);
    return resized;
}

void TGWWindoidPart::WriteChildren(TQRStream& stream)
{
    // The content's children are written as if they were the windoid's. The content part and the
    // adornments stay out of the stream: they are made again by Construct, and on reading the
    // children land in the new content.
    if (fContent)
        fContent->WriteChildren(stream);
    else
        TGWBaseWindow::WriteChildren(stream);
}

bool TGWWindoidPart::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    switch (type) {
    case kGWMsgAdornmentAction:
        if (data)
            HandleAdornmentRequest(*static_cast<TGWAdornmentRequest*>(data));
        return true;
    case kGWMsgFindTargetDocumentWindow:
        // Another layer answers false without asking the base class, so the search goes on
        // elsewhere. For a document, data must point to the counted pointer that receives the
        // windoid.
        if (!IsDocumentLayer())
            return false;
        *static_cast<TQRCountedPtr<TGWLeafPart>*>(data) = this;
        return true;
    default: return TGWBaseWindow::HandleMessage(type, sender, data);
    }
}

void TGWWindoidPart::HandleAdornmentRequest(const TGWAdornmentRequest& request)
{
    // Requests arrive in screen coordinates, whereas the trackers are started with a point in the
    // windoid's own.
    TQRPoint point = {request.x, request.y};
    ScreenToLocalPoint(point);
    switch (request.kind) {
    case kGWAdornResize:
        if (GetWindowInfo().resizable)
            if (std::unique_ptr<TGWTracker> tracker = NewResizeTracker(point, request.edges))
                PostCommand(std::move(tracker));
        break;
    case kGWAdornMinimize: SetZoomState(kGWZoomMinimized); break;
    case kGWAdornMaximize: SetZoomState(kGWZoomMaximized); break;
    case kGWAdornRestore: SetZoomState(kGWZoomNormal); break;
    case kGWAdornClose:
        if (CanClose())
            RequestClose();
        break;
    case kGWAdornMove:
        if (std::unique_ptr<TGWTracker> tracker = NewMoveTracker(point))
            PostCommand(std::move(tracker));
        break;
    default: break;
    }
}

// ---- Trackers and the broadcasts around them -----------------------------------------------------------

std::unique_ptr<TGWTracker> TGWWindoidPart::NewMoveTracker(const TQRPoint& point)
{
    // Memory running out gives a null tracker here instead of an exception, so callers test the
    // result and simply do not start the move.
    return std::unique_ptr<TGWTracker>(new (std::nothrow) TGWWindoidMoveTracker(this, point));
}

std::unique_ptr<TGWTracker> TGWWindoidPart::NewResizeTracker(const TQRPoint& point, int32 edges)
{
    return std::unique_ptr<TGWTracker>(new (std::nothrow) TGWWindoidResizeTracker(this, point, edges, false));
}

void TGWWindoidPart::WillMove()
{
    BroadcastToChildren(kGWMsgMoveStarted, this, nullptr);
}

void TGWWindoidPart::Moved()
{
    BroadcastToChildren(kGWMsgMoved, this, nullptr);
}

void TGWWindoidPart::WillResize()
{
    BroadcastToChildren(kGWMsgResizeStarted, this, nullptr);
}

void TGWWindoidPart::Resized()
{
    BroadcastToChildren(kGWMsgResized, this, nullptr);
}

// ---- Rendering into an offscreen -------------------------------------------------------------------------

TQRRect TGWWindoidPart::PictureArea(bool withoutShadow)
{
    // In the windoid's coordinates. Leaving out an attached shadow, the area is the union of the
    // other children: with the shadow at {0,0,220,130} and the rest within {10,10,210,110}, it is
    // the latter. Otherwise it is the whole windoid.
    TQRRect area = LocalBounds(*this);
    if (withoutShadow && IsChildOf(*this, fShadow.Get())) {
        area.SetInverted();
        for (uint32 i = 0; i < GetChildCount(); ++i)
            if (GetChildAt(i) != fShadow.Get())
                area.Union(BoundsInParent(*GetChildAt(i)));
    }
    return area;
}

bool TGWWindoidPart::GetShadowShape(TQRRect& area, TQRRect& block, std::vector<TQRRect>& drawn,
                                    std::vector<TGWLeafPart*>* parts)
{
    // Describes the picture that casts the shadow as one solid block plus the rectangles of parts
    // that draw more than that. The area is in the windoid's coordinates; the block and the drawn
    // rectangles are measured from the area's corner. False means that the picture cannot be
    // described this way.
    drawn.clear();
    if (parts)
        parts->clear();
    if (!fContent || !DrawsContentBlockOnlyOffscreen())
        return false;
    block = BoundsInParent(*fContent.Get());
    area = PictureArea(true);
    // Shown parts that draw nothing into the picture may still hide what lies below them,
    // unless they take no part in the regions.
    std::vector<TQRRect> hiding;
    for (uint32 i = 0; i < GetChildCount(); ++i) {
        TGWLeafPart* child = GetChildAt(i);
        if (child == fContent.Get() || child == fShadow.Get() || !child->IsShownFlag())
            continue;
        if (AddsNothingToBlock(*child, block)) {
            if (child->GetRegionMode() != kGWRegionNone || child->HasChildren())
                hiding.push_back(BoundsInParent(*child));
            continue;
        }
        // A part draws within its bounds; in the picture, from the area's corner.
        TQRRect rect = BoundsInParent(*child);
        // Cuts the rectangle down to the area as well as testing it; a part wholly outside
        // contributes nothing to the picture.
        if (!rect.Intersect(area))
            continue;
        rect.Offset(-area.left, -area.top);
        drawn.push_back(rect);
        if (parts)
            parts->push_back(child);
    }
    if (parts)
        for (size_t i = 0; i < drawn.size(); ++i) {
            // Moved back to the windoid's coordinates, in which the hiding rectangles are kept. A
            // drawn part that one of them overlaps gets a null entry, so the two lists still match
            // index for index.
            TQRRect rect = drawn[i];
            rect.Offset(area.left, area.top);
            if (std::any_of(hiding.begin(), hiding.end(), [&](const TQRRect& r) { return r.Overlaps(rect); }))
                (*parts)[i] = nullptr;
        }
    block.Offset(-area.left, -area.top);
    return true;
}

bool TGWWindoidPart::GetShadowBlock(TQRRect& area, TQRRect& block)
{
    std::vector<TQRRect> drawn;
    // True when the content block alone makes up the picture, so that no other part needs to be
    // drawn for the shadow.
    return GetShadowShape(area, block, drawn) && drawn.empty();
}

bool TGWWindoidPart::DrawsContentBlockOnlyOffscreen()
{
    // Of its own a windoid only erases; its parts do the rest.
    return !GetPErB();
}

bool TGWWindoidPart::AddsNothingToBlock(TGWLeafPart& part, const TQRRect&)
{
    // A controller without a skin draws nothing.
    return &part == fController.Get() && !fController->GetBody() && !fController->HasChildren();
}

void TGWWindoidPart::RenderToOffscreen(bool withoutShadow, TQRCountedPtr<TQROffscreen>& out)
{
    out = nullptr;
    const TQRRect area = PictureArea(withoutShadow);
    std::vector<TQRCountedPtr<TQROffscreen>> pictures;
    RenderRects(withoutShadow, {area}, pictures);
    // One rectangle went in, and RenderRects either adds one picture per rectangle or throws, so
    // the first entry exists.
    out = pictures[0];
}

void TGWWindoidPart::RenderPictureRects(const std::vector<TQRRect>& rects,
                                        std::vector<TQRCountedPtr<TQROffscreen>>& out)
{
    // The rectangles come measured from the picture's corner, as GetShadowShape gives them, and
    // are moved into the windoid's coordinates for drawing.
    const TQRRect area = PictureArea(true);
    std::vector<TQRRect> inWindoid = rects;
    for (TQRRect& rect : inWindoid)
        rect.Offset(area.left, area.top);
    RenderRects(true, inWindoid, out);
}

// Draws the windoid at position 0,0 into one offscreen per rectangle, with the content painted as
// a plain block when the shadow is left out. The shown flags are switched in the part info
// directly, which avoids the activation and repainting that Show would cause.
void TGWWindoidPart::RenderRects(bool withoutShadow, const std::vector<TQRRect>& rects,
                                 std::vector<TQRCountedPtr<TQROffscreen>>& out)
{
    out.clear();
    TQRCountedPtr<TGWWindoidPart> keep(this);
    const bool shadowAttached = IsChildOf(*this, fShadow.Get());
    TQRPoint position;
    GetPosition(position);

    // Everything below comes back however the rendering ends.
    struct TRestore {
        TGWWindoidPart& windoid;
        TQRPoint position;
        bool renderingOffscreen;
        // Stays null until the part has been hidden below, so an early failure puts back just what
        // was changed.
        TGWLeafPart* shadow = nullptr;
        bool shadowShown = false;
        TGWLeafPart* content = nullptr;
        bool contentShown = false;
        ~TRestore()
        {
            if (shadow)
                shadow->GetPartInfo().shown = shadowShown ? 1 : 0;
            if (content)
                content->GetPartInfo().shown = contentShown ? 1 : 0;
            windoid.fRenderingOffscreen = renderingOffscreen;
            windoid.SetPosition(position, false, false);
            windoid.MarkWindowRegionsDirty();
        }
    } restore{*this, position, fRenderingOffscreen};
    fRenderingOffscreen = true;
    TGWLayerDrawingState drawingState;
    SetPosition({0, 0}, false, false);

    if (withoutShadow && shadowAttached) {
        restore.shadow = fShadow.Get();
        restore.shadowShown = fShadow->IsShownFlag();
        fShadow->GetPartInfo().shown = 0;
    }
    TQRRegion opaque;
    TQRRegion exposure;
    // The regions are computed while the content is still shown, so they include it. Only
    // afterwards is it hidden, and the block takes its place in the drawing.
    TGWBaseWindow::ComputeRegions(opaque, exposure, nullptr);
    MarkWindowRegionsDirty();
    const bool asBlock = withoutShadow && fContent;
    const TQRRect block = asBlock ? BoundsInParent(*fContent.Get()) : TQRRect{};
    if (asBlock) {
        restore.content = fContent.Get();
        restore.contentShown = fContent->IsShownFlag();
        fContent->GetPartInfo().shown = 0;
    }
    for (const TQRRect& rect : rects) {
        TQRCountedPtr<TQROffscreen> offscreen;
        offscreen.Adopt(QRNewOffscreen(rect.Width(), rect.Height(), 32, rect.left, rect.top, true, true));
        if (!offscreen || !offscreen->IsCreated() || !offscreen->GetPixelMap())
            ThrowInternal(__LINE__);
        TQRPortPtr port;
        QRNewSoftPort(*offscreen.Get(), port);
        if (!port)
            ThrowInternal(__LINE__);
        // Starts from zeroed pixels, so what the parts do not cover stays empty in the picture.
        TQRBlitter().FillRect(*offscreen->GetPixelMap(), nullptr, 0);
        if (asBlock) {
            // In the windoid's coordinates, as the parts draw: the picture starts at the rect.
            port->SetOrigin({0, 0});
            port->SetPen(4, 3, 1, TQRRGB48{0, 0, 0});
            port->PaintRect(block);
        }
        DrawClipped(*port.Get(), rect);
        out.push_back(offscreen);
    }
}

// ---- Part stream -----------------------------------------------------------------------------------------

void TGWWindoidPart::ApplyLayerDefaults()
{
    // Overwrites the style flags, so in the stream the layer must come before the tags of single
    // flags. WriteBody keeps to that order.
    fStyle = GWWindoidStyleFlags(fLayer);
}

void TGWWindoidPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    for (int32 state = 0; state < 4; ++state)
        if (tag == kSkinTags[state]) {
            SetSkinID(state, ReadShort(stream));
            return;
        }
    switch (tag) {
    case kGWTagWindoidLayer:
        fLayer = GWReadWindoidLayer(ReadLayerCode(stream));
        ApplyLayerDefaults();
        return;
    case kGWTagWindoidLayerOld:
        // The old tag stores the layer less one: 1 means layer 2, and -1 means layer 0. The sum is
        // made unsigned because adding to the largest int32 would overflow.
        fLayer = int32(uint32(ReadLong(stream)) + 1u);
        ApplyLayerDefaults();
        return;
    case kGWTagDockSides: fDockSides = ReadShort(stream); return;
    case kGWTagWindoidVersion: fStreamVersion = ReadLong(stream); return;
    case kGWTagRelayout: fRelayout = ReadShort(stream); return;
    case kGWTagContentID: fContentID = ReadLong(stream); return;
    case kGWTagControllerID: fControllerID = ReadLong(stream); return;
    case kGWTagHasTitleBar: fStyle.titleBar = ReadFlag(stream); return;
    case kGWTagHasSideBar: fStyle.sideBar = ReadFlag(stream); return;
    case kGWTagHasFrame: fStyle.frame = ReadFlag(stream); return;
    case kGWTagHasShadow: fStyle.shadow = ReadFlag(stream); return;
    case kGWTagClickMove:
        fClickMove = int32(TokenReadInt(stream));
        TokenCheckValue(stream);
        return;
    default: TGWBaseWindow::ReadTag(tag, stream); return;
    }
}

void TGWWindoidPart::WriteBody(TQRStream& stream)
{
    // The frame parts are laid out again when the windoid is read: the stream holds the
    // windoid as its content's rectangle, so that a load and save keeps its size.
    struct TContentGeometry {
        TGWWindoidPart& windoid;
        TQRRect own;
        // Puts the real bounds back even if writing throws. The leaf class's SetBounds changes the
        // rectangle without the steps that windows add, so the swap does not lay out or move
        // anything on the way.
        ~TContentGeometry() { windoid.TGWLeafPart::SetBounds(own, false, false); }
    } geometry{*this, BoundsInParent(*this)};
    TQRRect content;
    ContentRectInLocal(content);
    // From the windoid's coordinates to its parent's: content {10,20,210,120} in a windoid at
    // {40,30,260,160} is written as {50,50,250,150}.
    content.Offset(geometry.own.left, geometry.own.top);
    TGWLeafPart::SetBounds(content, false, false);
    TGWBaseWindow::WriteBody(stream);
    TokenWriteLong(stream, kGWTagWindoidLayer, int32(GWWriteWindoidLayer(fLayer)));
    // The stored ids are written, not fSkinIDs, which AfterRead sets to 0; a windoid read and
    // saved again thus keeps its skins.
    for (int32 state = 0; state < 4; ++state)
        if (fStoredSkinIDs[state] != 0)
            TokenWriteShort(stream, kSkinTags[state], fStoredSkinIDs[state]);
    TokenWriteShort(stream, kGWTagDockSides, fDockSides);
    // Version 1 tells AfterRead to look up the content and controller by the ids written below.
    TokenWriteLong(stream, kGWTagWindoidVersion, 1);
    TokenWriteShort(stream, kGWTagRelayout, fRelayout);
    if (fContent)
        TokenWriteLong(stream, kGWTagContentID, int32(fContent->GetID()));
    if (fController)
        TokenWriteLong(stream, kGWTagControllerID, int32(fController->GetID()));
    // Flags that equal the layer's defaults are left out, as ReadTag sets those when it meets the
    // layer. Only the differences need to be stored.
    const TGWWindoidStyle defaults = GWWindoidStyleFlags(fLayer);
    auto flag = [&stream](TQRFourCC tag, bool value, bool byDefault) {
        if (value != byDefault)
            TokenWriteBoolean(stream, tag, value);
    };
    flag(kGWTagHasTitleBar, fStyle.titleBar, defaults.titleBar);
    flag(kGWTagHasSideBar, fStyle.sideBar, defaults.sideBar);
    flag(kGWTagHasFrame, fStyle.frame, defaults.frame);
    flag(kGWTagHasShadow, fStyle.shadow, defaults.shadow);
    if (fClickMove != 1)
        TokenWriteUnsigned(stream, kGWTagClickMove, uint32(fClickMove));
}

void TGWWindoidPart::DropChild(TGWLeafPart* part)
{
    // Held across the removal, which may drop the last reference before Detach has run.
    TQRCountedPtr<TGWLeafPart> keep(part);
    NodeRemoveChild(part);
    part->Detach();
}

void TGWWindoidPart::AdoptController(TGWLeafPart* found)
{
    TQRCountedPtr<TGWWindowControllerPart> controller{dynamic_cast<TGWWindowControllerPart*>(found)};
    // Nothing usable was found, so the present controller stays. AfterRead cleared its id before
    // the search, and it is given back here.
    if (!controller || controller.Get() == fController.Get()) {
        fController->SetID(kGWWindoidControllerID);
        return;
    }
    // Read into the content like every child, it takes the old controller's place in the
    // windoid node.
    TQRCountedPtr<TGWWindowControllerPart> old = fController;
    if (TQRCountedPtr<TGWNodePart> parent{controller->GetParent()})
        parent->RemoveChild(controller.Get());
    // The old controller must still be in the list, since it marks the place where the new one
    // goes.
    NodeInsertChild(controller.Get(), old.Get());
    DropChild(old.Get());
    fController = controller;
}

void TGWWindoidPart::AdoptContent(TGWLeafPart* found)
{
    auto* node = dynamic_cast<TGWNodePart*>(found);
    // Refuses what cannot serve as content: a part that is no node, the present content or
    // controller, and the windoid itself, which would then contain itself. The id cleared before
    // the search is given back.
    if (!node || node == fContent.Get() || node == fController.Get() || node == this) {
        fContent->SetID(kGWWindoidContentID);
        return;
    }
    // The found part takes the old content's place in the windoid node, and the old content's
    // other children follow it in order; the windoid's own AddChild would put them back into
    // the old content, which is then removed.
    TQRCountedPtr<TGWNodePart> content(node);
    TQRCountedPtr<TGWNodePart> old = fContent;
    if (TQRCountedPtr<TGWNodePart> parent{content->GetParent()})
        parent->RemoveChild(content.Get());
    NodeInsertChild(content.Get(), old.Get());
    // Collected first, because adding a child to the new content can take it out of the old one
    // and shift the indexes. Walking A, B, C directly, B would move into A's place and be skipped.
    std::vector<TQRCountedPtr<TGWLeafPart>> others;
    for (uint32 i = 0; i < old->GetChildCount(); ++i)
        others.emplace_back(old->GetChildAt(i));
    for (const TQRCountedPtr<TGWLeafPart>& child : others)
        content->AddChild(child.Get());
    DropChild(old.Get());
    fContent = content;
}

namespace {

// The part of the id among the windoid's own parts, depth first: a nested windoid's parts (its
// content and controller among them) are its own.
TGWLeafPart* FindOwnPart(TGWNodePart& node, TQRFourCC id)
{
    // A nested windoid can itself be found by its id, but its inside is not searched. Its content
    // may carry the same default id as this windoid's and would be mistaken for it.
    for (uint32 i = 0; i < node.GetChildCount(); ++i) {
        TGWLeafPart* child = node.GetChildAt(i);
        if (child->GetID() == id)
            return child;
        // Only a node has children to look through: the casts are left to those.
        if (!child->HasChildren())
            continue;
        auto* inner = dynamic_cast<TGWNodePart*>(child);
        if (inner && !dynamic_cast<TGWWindoidPart*>(child))
            if (TGWLeafPart* found = FindOwnPart(*inner, id))
                return found;
    }
    return nullptr;
}

} // namespace

void TGWWindoidPart::AfterRead(TQRStream& stream)
{
    TGWBaseWindow::AfterRead(stream);
    // With the ids at 0, the Restore below loads no skin for the normal state and drops one
    // already loaded.
    for (int16& id : fSkinIDs)
        id = 0;
    if (fStreamVersion >= 1) {
        auto lookUp = [this](int32 id) -> TQRCountedPtr<IGWPart> {
            TQRCountedPtr<IGWPart> found;
            if (id == 0)
                return found;
            // The windoid's own id is tested first, as the search looks only at what lies below.
            // Id 0 stands for none.
            if (GetID() == TQRFourCC(id))
                found = static_cast<IGWPart*>(this);
            else if (TGWLeafPart* own = FindOwnPart(*this, TQRFourCC(id)))
                found = static_cast<IGWPart*>(own);
            return found;
        };
        // The controller made by Construct carries the default id and could be found before the
        // one read from the stream. With its id cleared it is out of the way; the content is
        // treated likewise.
        fController->SetID(0);
        TQRCountedPtr<IGWPart> controller = lookUp(fControllerID);
        AdoptController(controller ? controller->GetLeafPart() : nullptr);
        fContent->SetID(0);
        TQRCountedPtr<IGWPart> content = lookUp(fContentID);
        AdoptContent(content ? content->GetLeafPart() : nullptr);
        SetTargetHandler(GetTargetHandler());
    }
    // Restore applies the saved limits, so those just read have to be saved first or they would be
    // overwritten.
    fSavedSizeLimits = GetWindowInfo().sizeLimits;
    Restore();
    // ReadTag set the layer number without telling the layer window. Entering afresh adds the
    // windoid to its layer and lays out the frame according to the flags read.
    ReenterLayer();
    switch (fLayer) {
    case kGWLayerDeco:
    case kGWLayerMenu: fConstrainToScreen = false; break;
    case kGWLayerDocument:
    case kGWLayerFloating:
    case kGWLayerDialog:
        if (fContent)
            fContent->SetRegionMode(fContent->GetPartInfo().erasesBackground ? kGWRegionOpaque : kGWRegionExposure);
        fConstrainToScreen = true;
        break;
    default: fConstrainToScreen = true; break;
    }
    if (TQRCountedPtr<TGWWindowControllerPart> controller = fController) {
        // Cleared before the part is dropped, so nothing reaches a detached controller through the
        // field. From here on SetSkinState finds none and leaves the geometry alone.
        fController = nullptr;
        DropChild(controller.Get());
    }
    if (GetWindowInfo().initiallyVisible)
        Show(true, false);
}

// ---- Shared windoids ---------------------------------------------------------------------------------------

std::vector<TGWSharedWindoidState>& GWSharedWindoidStates()
{
    // Kept for the life of the process, with a record per family. SyncSharedState adds a record
    // when a placed windoid of a new family is shown or hidden.
    static std::vector<TGWSharedWindoidState> states;
    return states;
}

TGWSharedWindoidPart::TGWSharedWindoidPart(int32 layer) : TGWWindoidPart(layer)
{
    SetStateKeptByApplication(true);
}

TGWSharedWindoidPart::~TGWSharedWindoidPart() = default;

void TGWSharedWindoidPart::Create(TQRCountedPtr<TGWSharedWindoidPart>& out)
{
    QRNewCounted<TGWSharedWindoidPart>(out);
}

const char* TGWSharedWindoidPart::GetClassName() const
{
    return kGWSharedWindoidPartClassName;
}

void TGWSharedWindoidPart::GetSharedState(TGWSharedWindoidState& out)
{
    out.family = fFamily;
    GetPosition(out.position);
    out.placementFlags = GetPlacementFlags();
    out.placementOffset = GetPlacementOffset();
    out.subclassFlag = false;
}

void TGWSharedWindoidPart::SetSharedState(const TGWSharedWindoidState& state)
{
    // Cleared before, between and after the two steps, so no placement is left waiting when this
    // returns, whatever the setters may have queued.
    ClearPendingPlacement();
    SetPosition(state.position, true, false);
    ClearPendingPlacement();
    SetPlacement(state.placementFlags, state.placementOffset);
    ClearPendingPlacement();
}

// With apply, the family's record is copied to the windoid; without it, the windoid's state goes
// into the record. If the family has no record yet, a placed windoid may found it, whichever
// direction was asked for.
void TGWSharedWindoidPart::SyncSharedState(bool apply, bool add)
{
    std::vector<TGWSharedWindoidState>& states = GWSharedWindoidStates();
    for (TGWSharedWindoidState& state : states)
        if (state.family == fFamily) {
            if (apply)
                SetSharedState(state);
            else
                GetSharedState(state);
            return;
        }
    if (!add || !IsPlaced())
        return;
    TGWSharedWindoidState state;
    GetSharedState(state);
    // Failing to store the record is tolerated: the windoid works on, and its family just has no
    // remembered placement.
    try {
        states.push_back(state);
    } catch (const std::bad_alloc&) {
    } catch (const TQRException&) {
    }
}

TGWOwner* TGWSharedWindoidPart::GetStateOwner()
{
    IGWApplication* application = GWGetCurrentApplication();
    return application ? application->GetApplicationOwner() : nullptr;
}

int32 TGWSharedWindoidPart::KeepsState()
{
    return int32(fFamily);
}

void TGWSharedWindoidPart::WriteState(TQRStream& stream)
{
    // A hidden windoid takes over the family's record before it is written, as another of the
    // family may have moved since; a shown one updates the record. No record is added here.
    SyncSharedState(!IsShownFlag(), false);
    TGWWindoidPart::WriteState(stream);
}

void TGWSharedWindoidPart::Show(bool show, bool activate)
{
    const bool wasShown = IsShownFlag();
    TGWWindoidPart::Show(show, activate);
    // On becoming visible the windoid takes the family's placement, and on being hidden it leaves
    // its own behind. This runs after the base call, so the remembered place prevails over the one
    // PlaceOnOpen chose.
    if (show != wasShown)
        SyncSharedState(show, true);
}

void TGWSharedWindoidPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    if (tag != kGWTagFamily) {
        TGWWindoidPart::ReadTag(tag, stream);
        return;
    }
    fFamily = TokenReadTag(stream);
}

void TGWSharedWindoidPart::WriteBody(TQRStream& stream)
{
    TGWWindoidPart::WriteBody(stream);
    TokenWriteTagValue(stream, kGWTagFamily, fFamily);
}

// ---- Registration ------------------------------------------------------------------------------------------

void GWRegisterWindoidParts()
{
    GWRegisterPart<TGWWindoidPart>(kGWWindoidPartClassName);
    GWRegisterPart<TGWSharedWindoidPart>(kGWSharedWindoidPartClassName);
    // Windows read from the part stream are windoids: the platform window class keeps its own
    // registration for the code that makes one.
    GWRegisterSubstitute<TGWWindoidPart>("TGWWindow", false);
}
