#pragma once
// The field view's "Integrals" tab: for the segment on the map (drawn with the Line tool, typed
// in the Line tab, or a disc typed here) the flux through the surface it sweeps about the axis,
// that surface's area and the normal field's mean over it and along the segment; and the energy
// of the whole field, computed on a worker (FieldIntegrals.h says where it is defined).

#include "gui/BackgroundJob.h"
#include "model/data/Design.h"
#include "model/data/Units.h"
#include "model/field/FieldEvaluator.h"

#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class CIntegralsTab : public QWidget {
    Q_OBJECT
public:
    explicit CIntegralsTab(QWidget* parent = nullptr);
    ~CIntegralsTab() override;

    // The field and its design, its lengths in `unit` (none: nothing read); forgets the segment
    // and the energy.
    void SetField(std::shared_ptr<const FieldEvaluator> field, const std::optional<Design>& design, LengthUnit unit);
    // The display units, and display length per file length.
    void SetUnits(const Units& units, double lengthFactor);
    // The segment on the map, in the file's lengths.
    void SetSegment(double r1, double z1, double r2, double z2);
    void ComputeEnergy();
    bool Running() const { return m_job.Active(); }

    QString SurfaceText() const;
    QString EnergyText() const;

signals:
    // "Show" of the disc: the segment from the axis, in the file's lengths.
    void segmentTyped(double r1, double z1, double r2, double z2);

private:
    void ShowSurface();
    void EnergyFinished();

    std::shared_ptr<const FieldEvaluator> m_field;
    std::optional<Design> m_design;
    LengthUnit m_unit = LengthUnit::Centimetre;
    Units m_units;
    double m_lengthFactor = 1;
    std::optional<std::array<double, 4>> m_segment;

    QLabel* m_surface = nullptr;
    QLineEdit* m_discRadius = nullptr;
    QLineEdit* m_discZ = nullptr;
    QPushButton* m_discShow = nullptr;
    QPushButton* m_energyButton = nullptr;
    QLabel* m_energy = nullptr;
    BackgroundJob m_job;
    std::shared_ptr<double> m_energyValue;  // the running job's
};
