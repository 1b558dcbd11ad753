#pragma once
// The field view's picture drawn with Qt Gui alone, for a program without widgets (the command
// line's view command): the colour map of one quantity with its colour scale, the parts'
// cross-sections with arrows for their magnetisation and the equal-flux lines, over r-z axes
// with equal scales. The layout is the field view page's: the map's area at a size is the one
// the page's plot gives (FieldMapArea), so the same region and size sample the same points.

#include "analysis/FieldGrid.h"
#include "analysis/MapQuantities.h"
#include "analysis/MapValues.h"
#include "model/data/Design.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPolygonF>
#include <QRect>
#include <QString>

#include <string>
#include <utility>
#include <vector>

class QPainter;

// The map's area (the axes' inner rectangle) on a `width` x `height` picture of the field view:
// fixed room for the tick labels and titles round it, and a column on the right for the colour
// scale, which small pictures share out with the map's column in proportion to their least
// widths. May be empty (or of negative size) on a picture too small for a map.
QRect FieldMapArea(int width, int height);
// The colour scale's bar on such a picture.
QRect FieldScaleBar(int width, int height);

struct PartSketch;

class FieldPicture {
public:
    FieldPicture(int width, int height);

    // The unit labels of lengths and of the field, as the axes and the scale show them.
    void SetUnitLabels(const QString& length, const QString& field);
    // Every part of a design, with `mirror` their images at -r too.
    void SetDesign(const Design& design, bool mirror);
    // Shows `region`, grown to equal scales for the map's area.
    void ShowRegion(const Region& region);
    Region ShownRegion() const { return m_shown; }
    QSize MapPixels() const { return m_map.size(); }
    // The field's values of `grid`, of `quantity`, `log` only for |B|; `fieldScale` converts
    // gauss to the shown field unit.
    void SetMap(const FieldGrid& grid, MapQuantity quantity, bool log, double fieldScale = 1.0);
    // Values in the unit shown at the points of `box` (the point (i, j) at j * Cols + i; NaN: no
    // colour), for a quantity other than the field's, labelled `label (unit)`; `centred` on 0
    // with the diverging gradient (`negativeRed`: red below 0) or from 0 with the magnitude's.
    void SetValues(const GridBox& box, const std::vector<double>& values, const QString& label, const QString& unit,
                   bool centred, bool negativeRed);
    // Polylines in the r-z plane (the equal-flux lines), drawn over the map.
    void SetFluxLines(const std::vector<std::vector<std::pair<double, double>>>& lines);

    void Paint(QPainter& painter, bool vector) const;
    // The picture as PNG, SVG or PDF (by the name). Needs a QGuiApplication (fonts).
    std::string FileBytes(const std::string& path) const;

private:
    struct Curve {
        QPolygonF Points;  // plot coordinates; NaN points break the line
        QColor Colour;
        double Width = 1;
        bool Halo = true;
        bool Dashed = false;
        QColor Fill = Qt::transparent;
    };
    struct Arrow {
        QPointF From, To;
    };
    void TakeSketch(const PartSketch& sketch);
    QPointF ToPixel(double r, double z) const;
    void PaintCurve(QPainter& painter, const Curve& curve) const;
    void PaintArrow(QPainter& painter, const Arrow& arrow, const QColor& colour, double width, double headWidth,
                    double headLength) const;
    void PaintAxes(QPainter& painter) const;
    void PaintScale(QPainter& painter) const;

    int m_width, m_height;
    QRect m_map, m_bar;
    Region m_shown{0, 30, 0, 30};
    QString m_lengthUnit = QStringLiteral("cm");
    QString m_fieldUnit = QStringLiteral("G");
    QString m_quantity = QStringLiteral("|B|");
    QString m_valueUnit;
    QImage m_image;  // one pixel per grid point, the top row the highest z
    GridBox m_box;
    std::vector<QColor> m_stops;
    double m_lo = 0, m_hi = 1;
    bool m_log = false;
    std::vector<Curve> m_flux, m_parts;
    std::vector<Arrow> m_arrows;
};
