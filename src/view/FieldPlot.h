#pragma once
// The field view's picture: the colour map of one field quantity with its colour scale, the
// magnets' cross-sections with arrows for their magnetisation, the equal-flux lines and the
// line tool's segment, over r-z axes with equal scales. It only shows what it is given; the
// page and the command line compute.

#include "analysis/MapValues.h"
#include "model/data/Design.h"
#include "model/data/Magnet.h"

#include <qcustomplot.h>

#include <optional>
#include <string>
#include <vector>

struct PartSketch;

class FieldPlot : public QCustomPlot {
    Q_OBJECT
public:
    explicit FieldPlot(QWidget* parent = nullptr);

    // The unit labels of lengths and of the field, as the axes and the scale show them.
    void SetUnitLabels(const QString& length, const QString& field);
    // The axes' ticks read in another length unit: a plot point r shows as r * `scale`. What is
    // drawn stays in the file's lengths; only the numbers on the axes change (1: as they are).
    void SetLengthScale(double scale);
    double LengthScale() const { return m_lengthScale; }
    // The magnets' cross-sections; with `mirror` their images at -r too.
    void SetMagnet(const Magnet& magnet, bool mirror);
    // Every part of a design: axial magnets as SetMagnet draws them, radially magnetised ones with
    // arrows across (outward for +r), coils hatched in their own colour, iron as a grey polygon.
    void SetDesign(const Design& design, bool mirror);
    // Shows `region`, grown to equal scales for the plot's current size.
    void ShowRegion(const Region& region);
    // The region the axes show now.
    Region ShownRegion() const;
    // The pixels of the map's area at the current size (a layout pass first).
    QSize MapPixels();
    // The values of `grid`, of `quantity`, `log` only for |B|; `fieldScale` converts gauss to
    // the shown field unit.
    void SetMap(const FieldGrid& grid, MapQuantity quantity, bool log, double fieldScale = 1.0);
    // Values in the unit shown at the points of `box` (the point (i, j) at j * Cols + i; NaN: no
    // colour), for a quantity other than the field's: the scale labelled `label (unit)`, centred
    // on 0 with a diverging gradient (`negativeRed`: red below 0) or from 0 with the magnitude's.
    // The fixed range is not applied.
    void SetValues(const GridBox& box, const std::vector<double>& values, const QString& label, const QString& unit,
                   bool centred, bool negativeRed);
    // No map and no colour scale; `note` (e.g. what the map waits for) in the middle of the axes.
    void ClearMap(const QString& note = {});
    // What lies beyond the colour scale ("above the scale: up to 812 kA/m"), shown in a corner of
    // the map; empty when the scale spans every value.
    QString OverRangeText() const;
    // Points marked over the map with a ring and a label (the worst demagnetisation points).
    struct Mark {
        double R = 0, Z = 0;
        QString Label;
    };
    void SetMarks(const std::vector<Mark>& marks);
    int MarkCount() const { return static_cast<int>(m_markLabels.size()); }
    // The regions a magnet loses by an exposure, hatched over the map, each magnet's labelled
    // (its flux loss) at the top of its cells; none: nothing drawn.
    struct LostRegion {
        std::vector<QRectF> Cells;  // r0..r1 along x, z0..z1 along y, the file's lengths
        QString Label;
    };
    void SetLostRegions(const std::vector<LostRegion>& regions);
    int LostCellCount() const { return static_cast<int>(m_lostCells.size()); }
    QStringList LostLabels() const;
    QString MapNote() const;
    bool ScaleShown() const;
    // A colour scale from `lo` to `hi` in the shown field unit, kept for every map until cleared
    // (none: each map's own range).
    void SetFixedRange(std::optional<std::pair<double, double>> range);
    // The span the colour scale shows now, in the shown field unit.
    QCPRange ColourSpan() const { return m_map->dataRange(); }
    // Level lines drawn over the map, each labelled with its text: pieces in the r-z plane.
    struct LevelLine {
        QString Label;
        std::vector<QLineF> Pieces;
    };
    void SetLevelLines(const std::vector<LevelLine>& lines);
    int LevelLineCount() const { return static_cast<int>(m_levelLabels.size()); }
    // The pinned probes' points, drawn as small rings.
    void SetPins(const std::vector<QPointF>& points);
    // Polylines in the r-z plane (the equal-flux lines), drawn over the map.
    void SetFluxLines(const std::vector<std::vector<QPointF>>& lines);
    // The edges of a mesh in the r-z plane, drawn thin over the map (with `mirror` at -r too);
    // none: no mesh.
    void SetMesh(const std::vector<QLineF>& edges, bool mirror);
    int MeshEdgeCount() const { return m_meshEdges; }
    // The line tool's segment, or none.
    void SetSegment(const std::optional<QLineF>& segment);

    // The region and the map's pixels a picture of `width` x `height` shows (the shown region
    // kept at equal scales for that size), as FileBytes lays it out; the widget is left as it is.
    Region RegionForSize(int width, int height, QSize* mapPixels = nullptr);

    // The picture at `width` x `height` as PNG, SVG or PDF (by the name), with the shown region
    // kept at equal scales for that size; and the file written whole or not at all.
    std::string FileBytes(const std::string& path, int width, int height);
    void SaveFile(const std::string& path, int width, int height);

    // Plot coordinates (r, z) of a pixel of the widget.
    QPointF ToPlot(const QPointF& pixel) const;

    QCPColorMap* Map() const { return m_map; }
    int FluxLineCount() const { return static_cast<int>(m_fluxCurves.size() / 2); }
    int MagnetOutlineCount() const { return static_cast<int>(m_magnetCurves.size() / 2); }
    // The coils' hatching and the iron's polygons drawn.
    int PartCurveCount() const { return static_cast<int>(m_partCurves.size()); }
    // The arrows of the magnetisation (each drawn once).
    int ArrowCount() const { return static_cast<int>(m_arrows.size() / 2); }
    bool HasSegment() const { return !m_segmentCurves.isEmpty(); }
    QCPColorScale* Scale() const { return m_scale; }

private:
    void UpdateScaleLabel();
    // The map, its scale, no note.
    void MapShown();
    // The over-range note for the values of the map on show against its colour span.
    void UpdateOverRange(const std::vector<double>& values, bool centred);
    void ClearOutlines();
    void AddArrow(double r0, double z0, double r1, double z1);
    void TakeSketch(const PartSketch& sketch);
    QCPCurve* AddHaloCurve(const QVector<double>& r, const QVector<double>& z, const QColor& colour, double width,
                           QVector<QCPCurve*>& into);

    QCPColorMap* m_map = nullptr;
    QCPColorScale* m_scale = nullptr;
    QVector<QCPCurve*> m_magnetCurves;
    QVector<QCPItemLine*> m_arrows;
    QVector<QCPCurve*> m_partCurves;  // the coils' hatching and the iron's polygons
    QVector<QCPCurve*> m_fluxCurves;
    QVector<QCPCurve*> m_segmentCurves;
    QVector<QCPCurve*> m_levelCurves;
    QVector<QCPItemText*> m_levelLabels;
    QCPGraph* m_pins = nullptr;
    QCPItemText* m_note = nullptr;  // what the cleared map waits for
    QCPItemText* m_overRange = nullptr;
    QCPGraph* m_marks = nullptr;
    QVector<QCPItemText*> m_markLabels;
    QVector<QCPItemRect*> m_lostCells;
    QVector<QCPItemText*> m_lostLabels;
    QCPCurve* m_mesh = nullptr;  // every edge, separated by NaN points
    int m_meshEdges = 0;
    std::optional<std::pair<double, double>> m_fixedRange;
    QString m_lengthUnit = QStringLiteral("cm");
    double m_lengthScale = 1.0;
    QString m_fieldUnit = QStringLiteral("G");
    QString m_quantity = QStringLiteral("|B|");
    QString m_valueUnit;  // the scale's unit when it is not the field's
};

// The colour gradients: perceptually uniform from dark blue-violet to yellow for |B|; blue through
// light grey to red, centred on 0, for Br and Bz (`negativeRed`: the other way round, for the
// demagnetisation margin, whose negative values are the warning).
QCPColorGradient MagnitudeGradient();
QCPColorGradient DivergingGradient(bool negativeRed = false);
