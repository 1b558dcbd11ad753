#pragma once
// The field view's background work: a background job computing the picture of the newest view
// asked for, in stages (a coarse map, the full map, then the equal-flux lines), each handed over
// as soon as it is done. A new request cancels the work on an older one, so the window always
// gets the view it shows last, and never waits.

#include "picture/MapSampling.h"
#include "gui/BackgroundJob.h"
#include "infra/RunControl.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct MapStage {
    enum Kind { Coarse, Full, Lines } Stage = Coarse;
    std::uint64_t Id = 0;                                           // the request's number
    FieldGrid Grid;                                                 // Coarse, Full
    std::vector<std::vector<std::pair<double, double>>> FluxLines;  // Lines: (r, z) polylines
    std::string Error;                                              // the request failed with this message
};

Q_DECLARE_METATYPE(std::shared_ptr<MapStage>)

class MapJob : public QObject {
    Q_OBJECT
public:
    // `deliver` is called on the window thread with each finished stage of the newest request.
    using Deliver = std::function<void(std::shared_ptr<MapStage>)>;
    explicit MapJob(Deliver deliver, QObject* parent = nullptr);
    ~MapJob() override;  // cancels and waits
    MapJob(const MapJob&) = delete;
    MapJob& operator=(const MapJob&) = delete;

    // Queues `request` in place of any older one and cancels the work on that. Returns its number.
    std::uint64_t Submit(MapRequest request);

    // Requests given up because a newer one came (while running or before they started), and
    // requests carried through every stage.
    int Cancelled() const { return m_cancelled; }
    int Completed() const { return m_completed; }
    // Whether a request is queued or being worked on.
    bool Busy() const { return m_job.Active() || m_pending.has_value(); }

private:
    void StartNext();
    void Ended();

    Deliver m_deliver;
    BackgroundJob m_job;
    std::optional<MapRequest> m_pending;
    std::uint64_t m_pendingId = 0;
    std::uint64_t m_lastId = 0;
    int m_cancelled = 0;
    int m_completed = 0;
};
