#pragma once
// The "Field View" page: a colour map of |B|, Br or Bz over the magnet, with its colour scale,
// the magnets' outlines, axes with equal scales, wheel zoom about the cursor, drag to pan, Ctrl
// and a drag to zoom to a box, Fit, a probe in the status line and export of the view as PNG, SVG or PDF. The map is computed on
// a worker (MapJob), coarse first and then at one value per pixel; the newest view cancels older
// work; the equal-flux lines follow. The "Line" tool draws a segment whose field the Line tab
// plots; the Force tab gives the axial force between magnets. The magnet data file is the one named on the computing
// pages; it is read again when it changes on disk or when another page's Run has read it. The
// plot's points are the file's lengths; what is shown or typed is in the display unit, converted
// here and in the tabs.

#include "analysis/Demagnetisation.h"
#include "analysis/MapValues.h"
#include "view/FieldPlot.h"
#include "model/field/FieldEvaluator.h"
#include "model/data/FieldSample.h"
#include "model/data/Design.h"
#include "model/data/Units.h"
#include "gui/BackgroundJob.h"

#include <QEvent>
#include <QFileSystemWatcher>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CAnalysisTabs;
class MapJob;
class Platform;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPushButton;
class QSpinBox;
struct FieldGrid;
struct MapStage;
struct RunState;

class CFieldViewPage : public QWidget {
    Q_OBJECT
public:
    CFieldViewPage(RunState& state, Platform& platform, QWidget* parent = nullptr);
    ~CFieldViewPage() override;

    QString Title() const { return QStringLiteral("Field View"); }

    // The magnet data file to show, relative to the working folder; read at once when it differs
    // from the one shown or `reread` is set.
    void SetMagnetFile(const QString& name, bool reread = false);
    QString MagnetFile() const { return m_fileName; }
    // Shows the Magnets page's design with edits not yet saved (of the file at `path`, empty for a
    // new design), marked so; SetMagnetFile goes back to the files.
    void ShowUnsaved(const Design& design, const QString& path);
    bool ShowsUnsaved() const { return m_unsaved.has_value(); }
    // Shows a design of the Study tab (`label` says which) until Back or another file; the study
    // keeps the file it varies.
    void ShowStudyPoint(const Design& design, const QString& label);
    bool ShowsStudyPoint() const { return m_unsaved && !m_unsaved->study.isEmpty(); }

    // Reads the file again and starts a new picture.
    void Reload();
    // Back to the magnet with a margin.
    void Fit();
    // Starts the picture of the current view (the newest request wins).
    void Recompute();

    // The units of the axes, the colour scale, the probe and the plots below; the map is shown
    // again in the new field unit without being computed again. The length unit is the display
    // unit: a design's lengths are shown in it, converted (the same region stays on show), and a
    // magnet data file is read in it.
    void SetUnits(const Units& units);
    const Units& CurrentUnits() const { return m_units; }
    QString ProbeText() const;

    // The probe at the plot point (r, z), in the file's lengths as the plot's points are: shown
    // in the status line in the display unit and kept.
    void ProbeAt(double r, double z);
    std::optional<FieldSample> ProbeSample() const { return m_probe; }
    std::optional<double> ProbeFlux() const { return m_probeFlux; }

    // The line tool's segment in the file's lengths, as if dragged on the map: shown there and in
    // the Line plot.
    void SetSegment(double r1, double z1, double r2, double z2);
    // Shows the region r0..r1, z0..z1 typed in the display unit (grown to equal scales), as the
    // View box does. Throws InputError for an empty or reversed span.
    void ShowLimits(double r0, double r1, double z0, double z1);
    // The region of the box from `a` to `b` (plot points, the file's lengths), grown to equal
    // scales, as Ctrl and a drag on the map give it.
    void ZoomToBox(QPointF a, QPointF b);
    CAnalysisTabs& Analysis() const { return *m_analysis; }
    // Whether the equal-flux lines of the newest view are on show.
    bool ShowsFluxLines() const { return m_linesShown; }

    // Saves the view at `width` x `height` as PNG, SVG or PDF (by the name). Throws InputError.
    void ExportView(const QString& path, int width, int height);
    // Writes the shown map's grid as CSV (r, z in the display unit, Br, Bz, |B| in the field
    // unit), as `view --data` does. Throws InputError, also when no full map is shown yet.
    void ExportData(const QString& path);

    // A colour scale from `lo` to `hi` in the shown field unit, kept while the view moves; none
    // for each map's own range. Throws InputError for an empty or (on a log scale) non-positive span.
    void SetColourRange(std::optional<std::pair<double, double>> range);
    // |B| level lines at `levels`, in the shown field unit, labelled; empty for none.
    void SetLevelLines(const std::vector<double>& levels);

    FieldPlot* Plot() const { return m_plot; }
    MapJob& Job() const { return *m_job; }
    // The number of the request the shown map belongs to, and whether the full map is shown.
    std::uint64_t ShownId() const { return m_shownId; }
    bool ShowsFullMap() const { return m_fullShown; }
    std::uint64_t LastRequestId() const { return m_lastId; }
    // The message of the file or of the computation, empty when all is well.
    QString Message() const;
    // Whether the field of the file is being made in the background (a design with iron, whose
    // field needs the iron solved first), and the status text shown meanwhile.
    bool BuildingField() const { return m_buildJob.Active(); }
    // Stops the iron's solve under way, as its Cancel button does.
    void CancelBuild() { SolveButtonClicked(); }
    QString StatusText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The parts of the page, made in this order.
    void MakePlot();
    void MakeControls();
    void LayOut();
    void StartJob();
    void ConnectView();
    void ConnectControls();

    // The axes moved (drag, zoom, resize, Fit): a new map, the outlines left of the axis, the
    // probe under the mouse.
    void ViewMoved();
    // Draws the magnets' images at -r when the view reaches there (or Mirror asks); `force`
    // draws them again whatever was drawn before.
    void UpdateOutlines(bool force);
    // The probe again for the current file, solver and view.
    void RefreshProbe();
    // Nothing of an older file stays on show (the outlines of `m_design` excepted): a blank map
    // with `note` over it.
    void ClearField(const QString& note = {});
    // After a file is read: a file other than the one shown is to be fitted; the shown region and
    // the pins follow a change of the file's length unit.
    void FollowFileIdentity();
    // The file's field is ready: the map, the tabs and the probe start on it.
    void UseField(std::shared_ptr<const FieldEvaluator> field, std::shared_ptr<const FieldEvaluator> probe);
    // Makes the field of m_design on the background job (the iron's solve), then UseField.
    void StartBuild(SolverKind solver);
    void BuildFinished();
    // Cancel while the iron is solved; Solve again after a cancel.
    void SolveButtonClicked();
    // The iron's mesh over the map while Mesh is ticked (and the field has iron).
    void UpdateMesh();
    void ShowGrid(const FieldGrid& grid);
    void OnStage(std::shared_ptr<MapStage> stage);
    void ShowMapStage();
    void ShowProbe();
    QString DerivedProbeText() const;
    QString QuantityUnitLabel(MapQuantity q) const;
    // The unit of the file's lengths: a design file's own, the Units menu's for a magnet data
    // file (whose lengths have none). It sizes the gradients' units.
    LengthUnit FileLength() const;
    // Display length per file length: 1 but for a design in another unit than the display's.
    double LengthFactor() const;
    // The file's name with its kind and unit, the axes' numbers and the tabs' lengths follow
    // the file and the display unit.
    void ShowLengthUnits();
    void ShowMessage(const QString& text);
    void OnExport();
    void OnExportData();
    void ApplyRangeBoxes();
    void ApplyLevelBox();
    // The worst demagnetisation point of each graded magnet with its margin (kDemagGrid cells a
    // side, as the demag command's default), computed once per field.
    std::vector<FieldPlot::Mark> WorstDemagMarks();
    // The level lines of `grid` for the levels asked for, drawn over it.
    void ShowLevelLines(const FieldGrid& grid);
    void SettingsChanged();
    void WatchFile();
    void PlotMouse(QMouseEvent* event, QEvent::Type type);
    // The View box says the shown region (in the display unit) unless it is being typed in.
    void ShowLimits();
    void ApplyLimitsBox();
    // A key on the plot: zoom, pan or fit; false for another key.
    bool PlotKey(int key);

    RunState& m_state;
    Platform& m_platform;
    QString m_fileName;
    struct Unsaved {
        Design design;
        QString path;
        QString study;  // a study point's label; empty for the Magnets page's edits
    };
    // The design file on show for the Study tab to vary (none for a magnet data file).
    void ShowStudySource();
    std::optional<Unsaved> m_unsaved;  // the editor's design on show instead of the file
    std::shared_ptr<const FieldEvaluator> m_field;  // the map's (fast path)
    std::shared_ptr<const FieldEvaluator> m_probeField;  // the probes' (plain path, as `field` computes)
    Magnet m_magnet;    // the axially magnetised magnets (edge circles)
    Design m_design;    // every part of the file
    bool m_designFile = false;
    bool m_fileRead = false;
    bool m_fitPending = true;
    QString m_shownPath;                    // the file last read, absolute
    std::optional<LengthUnit> m_shownUnit;  // its lengths' unit
    bool m_reequalise = false;

    FieldPlot* m_plot = nullptr;
    QLabel* m_fileLabel = nullptr;
    QPushButton* m_backButton = nullptr;  // from a study point back to the file
    QComboBox* m_quantityBox = nullptr;
    QCheckBox* m_logBox = nullptr;
    QCheckBox* m_mirrorBox = nullptr;
    QComboBox* m_solverBox = nullptr;
    QPushButton* m_fitButton = nullptr;
    QPushButton* m_lineTool = nullptr;
    QSpinBox* m_fluxLines = nullptr;
    CAnalysisTabs* m_analysis = nullptr;
    std::optional<QPointF> m_dragFrom;  // the line tool's first point while dragging
    std::optional<double> m_probeFlux;
    bool m_linesShown = false;
    QPushButton* m_exportButton = nullptr;
    QSpinBox* m_exportWidth = nullptr;
    QSpinBox* m_exportHeight = nullptr;
    QLabel* m_message = nullptr;
    QCheckBox* m_fixedBox = nullptr;
    QLineEdit* m_rangeLo = nullptr;
    QLineEdit* m_rangeHi = nullptr;
    QLineEdit* m_levelsBox = nullptr;
    QPushButton* m_exportData = nullptr;
    std::optional<std::pair<double, double>> m_fixedGauss;  // the fixed colour range, in gauss
    std::vector<double> m_levelsGauss;                       // the |B| level lines, in gauss
    QLabel* m_probeLabel = nullptr;
    QLabel* m_progress = nullptr;
    QCheckBox* m_meshBox = nullptr;
    QCheckBox* m_ironBox = nullptr;     // the iron's overlay drawn
    QLineEdit* m_limitsBox = nullptr;   // the shown region, typed or said
    QPushButton* m_solveButton = nullptr;  // Cancel while the iron is solved, Solve after a cancel
    std::optional<FieldSample> m_probe;
    std::optional<FieldGradient> m_probeGradient;
    std::optional<QPointF> m_probeAt;
    Units m_units;
    std::shared_ptr<MapStage> m_mapStage;  // the map on show, in gauss

    std::optional<QPointF> m_mousePixel;  // the mouse over the plot, in the plot's pixels
    bool m_outlinesLeft = false;          // the magnets' images at -r are drawn
    bool m_exporting = false;
    std::vector<std::vector<QPointF>> m_fluxPolylines;  // the equal-flux lines on show

    std::unique_ptr<MapJob> m_job;
    // The field of a design with iron, made off the window thread; m_built is read once it has
    // finished. A file or solver changed meanwhile makes it start again when it ends.
    BackgroundJob m_buildJob;
    std::shared_ptr<const FieldEvaluator> m_built;
    bool m_buildStale = false;
    static constexpr int kDemagGrid = 64;
    const FieldEvaluator* m_demagField = nullptr;  // the field m_demagRows belong to
    std::vector<DemagRow> m_demagRows;
    std::uint64_t m_lastId = 0;
    std::uint64_t m_shownId = 0;
    bool m_fullShown = false;
    QFileSystemWatcher m_watcher;
    QTimer m_rangeTimer;  // gathers the range changes of one gesture into one request
};
