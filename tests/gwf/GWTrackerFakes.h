// What the tracker and drag tests share: a tracker that records its hooks and may fail in any
// of them, windoids of the layer window that offer drop targets, a drag item, drop targets,
// and a port that records outlines.
#pragma once

#include "GWDesktopWindow.h"
#include "GWDragDrop.h"
#include "GWLayerWindowFixture.h"
#include "GWPartDragItem.h"
#include "GWTestWindow.h"
#include "GWTracker.h"
#include "GWWindoidPart.h"
#include "QRSystemServices.h"

#include <functional>
#include <string>
#include <vector>

namespace GWTest {

inline int32 gLiveTrackers = 0;

// Every hook leaves a line in the log; the hook named in failIn throws 0x80010001.
class TRecordingTracker : public TGWTracker {
public:
    TRecordingTracker(TGWLeafPart* view, TGWLeafPart* scrollPart, const TQRPoint& start, bool pin,
                      TGWCommandHandler* owner = nullptr, const char* name = "Drag")
        : TGWTracker(4242, owner, false, false, nullptr, view, scrollPart, start, pin), fName(name)
    {
        ++gLiveTrackers;
    }
    ~TRecordingTracker() override { --gLiveTrackers; }

    struct TFeedback {
        int32 phase;
        TQRPoint anchor, previous, current;
        bool show;
    };

    bool ConstrainPoint(int32 phase, const TQRPoint& anchor, const TQRPoint& previous, TQRPoint& point,
                        bool changed) override
    {
        Hook("constrain");
        return TGWTracker::ConstrainPoint(phase, anchor, previous, point, changed);
    }
    void DrawFeedback(int32 phase, const TQRPoint& anchor, const TQRPoint& previous, const TQRPoint& current,
                      bool changed, bool show) override
    {
        Hook(show ? "show" : "hide");
        feedback.push_back({phase, anchor, previous, current, show});
        (void)changed;
    }
    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override
    {
        Hook("track" + std::to_string(phase));
        points.push_back(current);
        if (answer)
            return answer(phase, anchor, previous, current, changed);
        return TGWTracker::TrackMouse(phase, anchor, previous, current, changed);
    }
    void AutoScroll(const TQRPoint& delta) override
    {
        Hook("autoscroll");
        TGWTracker::AutoScroll(delta);
    }
    void GetMousePoint(TQRPoint& out) override
    {
        Hook("mouse");
        TGWTracker::GetMousePoint(out);
    }
    void GetName(TQRString& out) override { out.AssignCString(fName); }

    std::vector<std::string> log;
    std::vector<TFeedback> feedback;
    std::vector<TQRPoint> points;
    std::string failIn;
    std::function<TGWCommand*(int32, TQRPoint&, TQRPoint&, TQRPoint&, bool)> answer;

private:
    void Hook(const std::string& name)
    {
        log.push_back(name);
        if (name == failIn)
            throw TQRException(kQRErrFailed);
    }

    const char* fName;
};

// What reached the drop targets of one windoid.
struct TDropRecord {
    int32 drops = 0;
    TQRFourCC flavor = 0;
    bool move = false;
    TQRPoint point = {0, 0};
    // The targets fail to take the drop.
    bool fails = false;
};

// A drop target that logs what reaches it into a shared log.
class TDropTarget final : public TGWDropTarget {
public:
    TDropTarget(IGWPart* part, std::vector<std::string>& log, const std::string& name, TDropRecord& record)
        : TGWDropTarget(part), fLog(log), fName(name), fRecord(record)
    {
    }

    void Highlight(bool on) override { Log(on ? "highlight " : "unhighlight "); }
    int32 Drop(IGWDragItem&, TQRFourCC flavor, bool move, const TQRPoint& point) override
    {
        Log("drop ");
        ++fRecord.drops;
        fRecord.flavor = flavor;
        fRecord.move = move;
        fRecord.point = point;
        if (fRecord.fails)
            throw TQRException(kQRErrFailed);
        return 0;
    }

private:
    void Log(const char* what) { fLog.push_back(what + fName); }

    std::vector<std::string>& fLog;
    std::string fName;
    TDropRecord& fRecord;
};

// A floating windoid of the layer window without frame parts, so that its bounds are its
// content: painted in its colour, counting the times it is shown with activation (which is
// how the layer window brings it forward), and offering its drop target anywhere inside (a
// new target object each time, equal to the last by its part).
class TTargetWindoid final : public TGWWindoidPart {
public:
    TTargetWindoid() : TGWWindoidPart(TQRWindowInfo{}, kGWLayerNone) {}

    // Bounds in the layer window's coordinates; shown at the back of the floating layer.
    void Enter(const TQRRect& bounds)
    {
        SetForceOnScreen(false);
        RemoveFrameParts(*this);
        SetLayer(kGWLayerFloating);
        SetBounds(bounds, false, false);
        Show(true, false);
    }
    void Draw(TQRPort& port, const TQRRect& area) override
    {
        port.FillRect(area, color);
        TGWWindoidPart::Draw(port, area);
    }
    void Show(bool show, bool activate) override
    {
        forwards += show && activate ? 1 : 0;
        TGWWindoidPart::Show(show, activate);
    }
    bool DragHover(const TQRPoint& point, const TQRArray<TQRFourCC>& flavors) override
    {
        hovers.push_back(point);
        hoverFlavors = flavors.GetCount();
        return false;
    }
    void FindDropTarget(const TQRPoint& point, void* dragValues, TQRCountedPtr<TGWPartRef>& out) override
    {
        out = nullptr;
        if (!log || !ContainsPoint(point))
            return;
        auto* values = static_cast<TGWDragValues*>(dragValues);
        values->flavor = flavor;
        out.Adopt(new TDropTarget(this, *log, name, dropped));
    }

    TQRRGB48 color = {0x8000, 0x8000, 0x8000};
    int32 forwards = 0;
    // Without a log the windoid offers no target.
    std::vector<std::string>* log = nullptr;
    std::string name;
    TQRFourCC flavor = 'PDrg';
    std::vector<TQRPoint> hovers;
    uint32 hoverFlavors = 0;
    TDropRecord dropped;
};

// The dragged item: a part drag item (of no parts unless given some) that logs the drag-item
// calls into a shared log and may fail in the one named.
class TDragItem final : public TGWPartDragItem {
public:
    explicit TDragItem(std::vector<std::string>& log, const TQRPtrArray<TGWLeafPart>& parts = {},
                       IGWPart* source = nullptr)
        : TGWPartDragItem(parts, source), fLog(log)
    {
    }

    void GetFlavors(TQRArray<TQRFourCC>& out) override
    {
        Call("flavors");
        TGWPartDragItem::GetFlavors(out);
    }
    void PrepareDrag() override
    {
        Call("prepare");
        TGWPartDragItem::PrepareDrag();
    }
    void RestoreParts(bool dropped) override
    {
        ++restores;
        Call(dropped ? "restore dropped" : "restore");
        TGWPartDragItem::RestoreParts(dropped);
    }
    void NotifyDelegate() override
    {
        Call("click");
        TGWPartDragItem::NotifyDelegate();
    }
    void Draw(TQRPort& port, const TQRRect& area) override
    {
        port.FillRect(area, {0xF000, 0xC000, 0x2000});
        TGWPartDragItem::Draw(port, area);
    }

    int32 restores = 0;
    std::string failIn;

private:
    void Call(const std::string& what)
    {
        fLog.push_back(what);
        if (what == failIn)
            throw TQRException(kQRErrFailed);
    }

    std::vector<std::string>& fLog;
};

// Records the outlines and pens it is given, with the tick of each outline.
class TOutlinePort final : public TQRPort {
public:
    void SetPen(int32 mode, int32 kind, int32 width, const TQRRGB48& color) override
    {
        pens.push_back({mode, kind, width});
        TQRPort::SetPen(mode, kind, width, color);
    }
    void PenNormal() override
    {
        ++normals;
        TQRPort::PenNormal();
    }
    void FrameRect(const TQRRect& rect) override
    {
        outlines.push_back(rect);
        ticks.push_back(QRTickCount());
    }

    struct TPen {
        int32 mode, kind, width;
    };
    std::vector<TPen> pens;
    std::vector<TQRRect> outlines;
    std::vector<uint32> ticks;
    int32 normals = 0;
};

} // namespace GWTest
