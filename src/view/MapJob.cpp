#include "view/MapJob.h"

#include "analysis/FluxLines.h"
#include "model/data/InputError.h"

#include <algorithm>
#include <exception>

GridBox MapGridBox(const MapRequest& request, bool coarse)
{
    const int step = coarse ? kCoarseFactor : 1;
    const int cols = std::max(2, request.Cols / step), rows = std::max(2, request.Rows / step);
    // The centres of the first and last of `cols` equal cells across the region.
    const double dr = (request.Shown.R1 - request.Shown.R0) / cols;
    const double dz = (request.Shown.Z1 - request.Shown.Z0) / rows;
    return {request.Shown.R0 + dr / 2,
            request.Shown.R1 - dr / 2,
            request.Shown.Z0 + dz / 2,
            request.Shown.Z1 - dz / 2,
            cols,
            rows};
}

bool FluxLinesOfView(const FieldEvaluator& field, const Region& shown, int count, const RunControl& control,
                     std::vector<std::vector<std::pair<double, double>>>& lines)
{
    // psi is the same at -r as at r: the lines are found over the r >= 0 part the view covers
    // (its image when it lies left of the axis) and drawn at -r too where the view reaches there.
    const Region& s = shown;
    double r0 = s.R0, r1 = s.R1;
    if (r1 <= 0) {
        r0 = -s.R1;
        r1 = -s.R0;
    } else if (r0 < 0) {
        r1 = std::max(r1, -r0);
        r0 = 0;
    }
    CalcRange range;
    range.Rr1 = r0;
    range.Rr2 = r1;
    range.Zr1 = s.Z0;
    range.Zr2 = s.Z1;
    FluxLinesResult result;
    try {
        result = ComputeFluxLines(field, range, count, control);
    } catch (const InputError&) {
        return true;  // no field in the view (or none to tell apart): no lines to draw
    }
    if (result.Outcome != RunOutcome::Done)
        return false;
    const bool right = s.R1 > 0, left = s.R0 < 0;
    for (const FluxContour& c : result.Contours)
        for (double side : {1.0, -1.0}) {
            if ((side > 0 && !right) || (side < 0 && !left))
                continue;
            std::vector<std::pair<double, double>> line;
            line.reserve(c.Points.size());
            for (const FluxPoint& p : c.Points)
                line.emplace_back(side * p.r, p.z);
            lines.push_back(std::move(line));
        }
    return true;
}

MapJob::MapJob(Deliver deliver) : m_deliver(std::move(deliver)), m_thread([this] { Loop(); }) {}

MapJob::~MapJob()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_quit = true;
        m_cancel.store(true);
    }
    m_wake.notify_all();
    m_thread.join();
}

std::uint64_t MapJob::Submit(MapRequest request)
{
    std::uint64_t id;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_pending)
            ++m_cancelled;  // never started
        if (m_running)
            m_cancel.store(true);
        m_pending = std::move(request);
        id = m_pendingId = ++m_lastId;
    }
    m_wake.notify_all();
    return id;
}

bool MapJob::Busy() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_running || m_pending.has_value();
}

void MapJob::Loop()
{
    for (;;) {
        MapRequest request;
        std::uint64_t id;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_running = false;
            m_wake.wait(lock, [this] { return m_quit || m_pending.has_value(); });
            if (m_quit)
                return;
            request = std::move(*m_pending);
            m_pending.reset();
            id = m_pendingId;
            m_cancel.store(false);
            m_running = true;
        }
        if (Work(request, id))
            ++m_completed;
        else
            ++m_cancelled;
    }
}

bool MapJob::Work(const MapRequest& request, std::uint64_t id)
{
    RunControl control;
    control.Cancel = &m_cancel;
    try {
        for (bool coarse : {true, false}) {
            auto stage = std::make_shared<MapStage>();
            stage->Stage = coarse ? MapStage::Coarse : MapStage::Full;
            stage->Id = id;
            if (SampleFieldGrid(*request.Field, MapGridBox(request, coarse), control, stage->Grid) != RunOutcome::Done)
                return false;
            m_deliver(std::move(stage));
        }
        if (request.FluxLines > 0) {
            auto stage = std::make_shared<MapStage>();
            stage->Stage = MapStage::Lines;
            stage->Id = id;
            if (!FluxLinesOfView(*request.Field, request.Shown, request.FluxLines, control, stage->FluxLines))
                return false;
            m_deliver(std::move(stage));
        }
    } catch (const std::exception& e) {
        auto stage = std::make_shared<MapStage>();
        stage->Id = id;
        stage->Error = e.what();
        m_deliver(std::move(stage));
    }
    return !control.Cancelled();
}
