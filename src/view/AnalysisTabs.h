#pragma once
// The field view's lower half: "Line", the field along the segment drawn on the map (Br, Bz and
// |B| against the distance s, with Export CSV in the line command's format), and "Force", the
// axial force on the magnets ticked as moving against their offset along z (Export CSV in the
// force command's format). The force curve is computed on a worker; a newer Compute or a new
// magnet cancels it.

#include "analysis/FieldAlongLine.h"
#include "model/field/FieldEvaluator.h"
#include "model/data/Design.h"
#include "study/StudyForce.h"
#include "model/data/Magnet.h"
#include "model/data/Units.h"
#include "gui/BackgroundJob.h"

#include <QTabWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CCoilsTab;
class CProbeTab;
class CStudyTab;
class CIntegralsTab;
class CExposureTab;
class KeptCurves;
class PlotReadout;
class Platform;
class QCheckBox;
class QComboBox;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

class CAnalysisTabs : public QTabWidget {
    Q_OBJECT
public:
    CAnalysisTabs(Platform& platform, QWidget* parent = nullptr);
    ~CAnalysisTabs() override;

    // The magnet and the field the tabs work on (null: no magnet could be read); clears both plots.
    void SetMagnet(const Magnet& magnet, std::shared_ptr<const FieldEvaluator> field);
    // The same for a design: one of axial magnets only is SetMagnet of its coils; one with other
    // kinds lists every part as a candidate to move (iron stays) and computes the force on the
    // ticked parts from the field of the others (PartForce.h), in the design's own unit.
    void SetDesign(const Design& design, std::shared_ptr<const FieldEvaluator> field);
    // The units the plots and the line CSV show. A magnet data file is read in the length unit,
    // which sets the force's scale too (its own box may change it); a design's lengths are
    // shown converted to it, the force computed at the design's own size.
    void SetUnits(const Units& units);
    // The unit of a design's lengths, or none for a magnet data file (read in the display unit).
    // The segment, the offsets and the probes are taken in the file's lengths and shown, typed
    // and exported in the display unit. Before SetDesign or SetMagnet.
    void SetFileUnit(std::optional<LengthUnit> designUnit);
    // Display length per file length: 1 but for a design in another unit than the display's.
    double LengthFactor() const;

    // The field along the segment from (r1, z1) to (r2, z2) in the file's lengths, at the points
    // the box asks for.
    void ShowLine(double r1, double z1, double r2, double z2);
    // The CSV texts of the plots shown now (empty when there is none).
    const std::string& LineCsvText() const { return m_lineCsv; }
    const std::string& ForceCsvText() const { return m_forceCsv; }
    // A new file's offsets: -half..half, in the display unit (two digits), for the range to follow
    // the design's size.
    void SuggestOffsets(double half);
    // Starts the force curve for the ticked coils and the offset range in the boxes.
    void ComputeForce();
    bool ForceRunning() const { return m_forceJob.Active(); }
    // Writes the CSV text whole or not at all. Throws InputError.
    static void WriteCsv(const std::string& path, const std::string& text);

    // Brings the tab holding `page` (one of the tabs' own widgets) to the front.
    void ShowPage(QWidget* page);
    QCustomPlot* LinePlot() const { return m_linePlot; }
    CProbeTab& Probes() const { return *m_probes; }
    CCoilsTab& Coils() const { return *m_coils; }
    CStudyTab& Study() const { return *m_study; }
    CIntegralsTab& Integrals() const { return *m_integrals; }
    CExposureTab& ExposureLoss() const { return *m_exposure; }
    QCustomPlot* ForcePlot() const { return m_forcePlot; }
    QString ForceMessage() const;
    // "Against current": the force at one offset against a coil's current instead of the curve
    // along dz (a design with coils).
    QCheckBox* AgainstCurrent() const { return m_againstCurrent; }
    // The plots' cursor read-outs and kept curves.
    PlotReadout& LineReadout() const { return *m_lineReadout; }
    PlotReadout& ForceReadout() const { return *m_forceReadout; }
    KeptCurves& LineKeep() const { return *m_lineKeep; }
    KeptCurves& ForceKeep() const { return *m_forceKeep; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // "Plot" with typed ends: the page draws the segment and shows its line (in the file's lengths).
    void segmentTyped(double r1, double z1, double r2, double z2);

private:
    // Each tab in a scroll area of its own, once every tab is made.
    void ScrollEveryTab();
    void MakeLineTab();
    void MakeForceTab();
    void ShowLineSamples();
    void UpdateForceAxis();
    void ForceFinished();
    // The curve and its CSV with the offsets in the display unit.
    void ShowForceCurve();
    // The length unit the force's size is computed in: the design's, or the box's.
    // The length unit of the force: the design's, or the box's for a magnet data file.
    LengthUnit ForceUnit() const;
    // The offsets of a new curve, typed in the display unit.
    void TakeOffsets(std::vector<double> offsets);
    // The force's unit box: the display unit and fixed for a design, a choice for a data file.
    void LockForceUnit();
    // Compute for a design of several kinds.
    void ClearPlots();
    // The moving parts' extents in the display unit.
    void ShowMovingLabels();
    // The current row's widgets follow the check and the design's coils.
    void ShowCurrentRow();
    void ComputeForceAgainstCurrent();
    void ShowForceAgainstCurrent();
    // Forgets the stiffness curves and their values.
    void ClearStiffness();
    // Forgets the force curve: its inputs are no longer those shown.
    void ClearForce();
    void ShowForceMessage(const QString& text);
    void ExportCsv(const std::string& text, const QString& suggestion);

    Platform& m_platform;
    Magnet m_magnet;
    std::shared_ptr<const FieldEvaluator> m_field;
    Units m_units;
    std::optional<LengthUnit> m_designUnit;
    std::vector<LineSample> m_lineSamples;  // in gauss, as computed

    QCustomPlot* m_linePlot = nullptr;
    QSpinBox* m_linePoints = nullptr;
    QPushButton* m_lineExport = nullptr;
    QLineEdit* m_lineEnds[4] = {};  // r1, z1, r2, z2
    QPushButton* m_linePlotButton = nullptr;
    QComboBox* m_lineAxis = nullptr;  // s, r or z across
    std::optional<std::array<double, 4>> m_segment;
    CProbeTab* m_probes = nullptr;
    CCoilsTab* m_coils = nullptr;  // a design's coils as circuits
    CStudyTab* m_study = nullptr;  // the design's parameters varied
    CExposureTab* m_exposure = nullptr;    // what the magnets lose for good at an exposure
    CIntegralsTab* m_integrals = nullptr;  // flux through the segment's surface, the field's energy
    std::function<void()> m_plotTyped;  // "Plot" with the typed ends
    std::string m_lineCsv;
    PlotReadout* m_lineReadout = nullptr;
    KeptCurves* m_lineKeep = nullptr;
    PlotReadout* m_forceReadout = nullptr;
    KeptCurves* m_forceKeep = nullptr;

    QListWidget* m_moving = nullptr;
    QLineEdit* m_dzFrom = nullptr;
    QLineEdit* m_dzTo = nullptr;
    QSpinBox* m_dzSteps = nullptr;
    QComboBox* m_unit = nullptr;
    QPushButton* m_compute = nullptr;
    QPushButton* m_forceExport = nullptr;
    QLabel* m_forceMessage = nullptr;
    QCustomPlot* m_forcePlot = nullptr;
    std::string m_forceCsv;

    // Whether the parts are a design's of several kinds (the force of PartForce.h on parts).
    bool m_partsForce = false;
    Design m_design;

    // The running force job and what it works on; read by the window only once it has finished.
    BackgroundJob m_forceJob;
    std::optional<double> m_fzHere;  // at dz = 0, when no offset is 0
    bool m_hereAdded = false;        // dz = 0 is the question's last offset, not the curve's
    ForceAnswer m_forceAnswer;
    std::vector<double> m_offsets;      // as typed, in m_offsetsUnit
    LengthUnit m_offsetsUnit = LengthUnit::Centimetre;
    std::vector<double> m_fileOffsets;  // the same in the file's lengths
    std::vector<double> m_fz;
    QCheckBox* m_stiffness = nullptr;
    QCheckBox* m_againstCurrent = nullptr;
    QWidget* m_currentRow = nullptr;
    QComboBox* m_currentCoil = nullptr;  // the coils, their part index as data
    QLineEdit* m_iFrom = nullptr;
    QLineEdit* m_iTo = nullptr;
    QSpinBox* m_iSteps = nullptr;
    QLineEdit* m_atDz = nullptr;
    bool m_currentSweep = false;          // the job under way, or the curve shown, is against current
    std::vector<double> m_currents;       // A
    std::vector<double> m_currentFz;      // the running job's, read once it has finished
    std::vector<double> m_kz, m_kzError;  // N per the force's length unit, as computed
    bool m_hasKr = false;
    QString m_krNote;
};
