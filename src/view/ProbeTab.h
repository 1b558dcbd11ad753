#pragma once
// The field view's "Probes" tab: a probe at typed coordinates (shown in the status line) and the
// pinned probes, a list of points typed or double-clicked on the map with their Br, Bz, |B| and
// psi, computed as the `field` and `flux` commands compute them, exported as CSV. The values
// follow the file, the solver and the units.

#include "analysis/CsvOutput.h"
#include "model/field/FieldEvaluator.h"
#include "model/data/Units.h"

#include <QPointF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Platform;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CProbeTab : public QWidget {
    Q_OBJECT
public:
    CProbeTab(Platform& platform, QWidget* parent = nullptr);

    // The field the points are probed in (null: none; the values go blank).
    void SetField(std::shared_ptr<const FieldEvaluator> field);
    // The units shown, and the display length per file length (`lengthFactor`): the points are
    // kept in the file's lengths, typed, shown and exported in the display unit.
    void SetUnits(const Units& units, double lengthFactor = 1.0);

    // The typed point, in the display unit; none when a box is not a finite number.
    std::optional<QPointF> TypedPoint() const;
    void SetTypedPoint(double r, double z);
    // Adds the point (in the file's lengths) to the list.
    void Pin(double r, double z);
    // The pinned points' coordinates times `factor`: the same places in a file of another length
    // unit (new file length per old).
    void ScalePoints(double factor);
    // The pinned points in the file's lengths, the field in gauss.
    const std::vector<ProbePoint>& Pins() const { return m_points; }
    // The table as CSV: lengths in the display unit, psi in the field unit times its square.
    std::string CsvText() const;

signals:
    // "Show" with the typed point: the page probes it (in the file's lengths).
    void showAt(double r, double z);
    void pinsChanged(const std::vector<QPointF>& points);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Recompute();
    void ShowTable();
    void OnExport();

    Platform& m_platform;
    std::shared_ptr<const FieldEvaluator> m_field;
    Units m_units;
    double m_lengthFactor = 1.0;
    std::vector<ProbePoint> m_points;
    // The points as shown: lengths times the factor, psi times its square.
    std::vector<ProbePoint> ShownPoints() const;

    QLineEdit* m_r = nullptr;
    QLineEdit* m_z = nullptr;
    QPushButton* m_show = nullptr;
    QPushButton* m_pin = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_export = nullptr;
    QTableWidget* m_table = nullptr;
    std::function<void()> m_typed;  // "Show" with the typed point
};

// The field and psi at (r, z), r of either sign (left of the axis Br turns round), as the probe
// shows them.
ProbePoint ProbeField(const FieldEvaluator& field, double r, double z);
