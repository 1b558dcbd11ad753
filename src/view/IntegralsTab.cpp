/*
 * Shows the flux through the surface a segment sweeps about the axis, computed directly in the
 * calling thread, and the whole field's energy, computed on request by a background job. The
 * setters store the field, units or segment and then call ShowSurface, which rebuilds the text
 * from that shared state. Coordinates are kept in the file's lengths; the length factor is applied
 * for display and divided out of a typed disc. The disc is only emitted as a segment, so it
 * appears here once SetSegment is called with it.
 */
#include "view/IntegralsTab.h"

#include "analysis/FieldIntegrals.h"
#include "gui/UnitLabel.h"
#include "model/data/Cancelled.h"
#include "model/data/InputError.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Returns the pointer in its own type, so a widget can be created, named and stored in one
// expression. The object name lets findChild and style sheets reach the widget; it is read as
// Latin-1.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// At most five significant digits. The 'g' format drops trailing zeros and takes an exponent for
// large or very small values: 0.0123456 gives 0.012346 and 123456 gives 1.2346e+05.
QString Four(double v) { return QString::number(v, 'g', 5); }

// Wb with a prefix that leaves a readable mantissa.
QString Webers(double wb)
{
    // The prefix follows the magnitude, so a flux against the normal keeps its sign: -0.00025 Wb
    // reads -250 µWb. Zero, NaN, infinity, 1 Wb and more, and values under 1e-9 Wb stay in plain
    // webers.
    const double a = std::abs(wb);
    if (a == 0 || !std::isfinite(a))
        return Four(wb) + QStringLiteral(" Wb");
    if (a >= 1e-3 && a < 1)
        return Four(wb * 1e3) + QStringLiteral(" mWb");
    if (a >= 1e-6 && a < 1e-3)
        return Four(wb * 1e6) + QStringLiteral(" \u00b5Wb");
    if (a < 1e-6 && a >= 1e-9)
        return Four(wb * 1e9) + QStringLiteral(" nWb");
    return Four(wb) + QStringLiteral(" Wb");
}

}  // namespace

CIntegralsTab::CIntegralsTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("IntegralsTab"));
    m_surface = Named(new QLabel(this), "SurfaceIntegrals");
    m_surface->setTextFormat(Qt::RichText);
    m_surface->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_surface->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_surface->setWordWrap(true);
    m_discRadius = Named(new QLineEdit(QStringLiteral("1"), this), "DiscRadius");
    m_discZ = Named(new QLineEdit(QStringLiteral("0"), this), "DiscZ");
    for (QLineEdit* e : {m_discRadius, m_discZ})
        e->setMaximumWidth(80);
    m_discShow = Named(new QPushButton(QStringLiteral("Show Disc"), this), "DiscShow");
    m_discShow->setToolTip(QStringLiteral("The disc r <= R at height z as the segment from the axis"));
    m_energyButton = Named(new QPushButton(QStringLiteral("Field Energy"), this), "EnergyCompute");
    m_energyButton->setToolTip(
        QStringLiteral("W = (\u00b50/2) \u222b|H|\u00b2 dV over all space, for designs without iron and rigid "
                       "magnets: the magnets' stray-field energy plus \u00bd \u03a3 L I\u00b2 of the coils"));
    m_energy = Named(new QLabel(this), "EnergyValue");
    m_energy->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_energy->setWordWrap(true);

    auto* disc = new QHBoxLayout;
    disc->addWidget(new QLabel(QStringLiteral("Disc radius"), this));
    disc->addWidget(m_discRadius);
    disc->addWidget(new QLabel(QStringLiteral("at z"), this));
    disc->addWidget(m_discZ);
    disc->addWidget(m_discShow);
    disc->addStretch(1);
    auto* energy = new QHBoxLayout;
    energy->addWidget(m_energyButton);
    energy->addWidget(m_energy, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_surface);
    layout->addLayout(disc);
    layout->addLayout(energy);
    layout->addStretch(1);

    connect(m_discShow, &QPushButton::clicked, this, [this] {
        bool okR = false, okZ = false;
        const double r = m_discRadius->text().toDouble(&okR), z = m_discZ->text().toDouble(&okZ);
        if (!okR || !okZ || !std::isfinite(r) || !std::isfinite(z) || !(r > 0)) {
            m_surface->setText(QStringLiteral("<span style='color:#b00000'>The disc's radius must be a number above 0 "
                                              "and its z a number.</span>"));
            return;
        }
        // From display lengths to the file's: with a file in centimetres shown in millimetres the
        // factor is 10, and a typed radius of 20 goes out as 2. Both ends get the same z
        // expression and the first r is exactly 0, which is what ShowSurface tests to call it a
        // disc.
        emit segmentTyped(0, z / m_lengthFactor, r / m_lengthFactor, z / m_lengthFactor);
    });
    connect(m_energyButton, &QPushButton::clicked, this, &CIntegralsTab::ComputeEnergy);
    connect(&m_job, &BackgroundJob::finished, this, &CIntegralsTab::EnergyFinished);
    ShowSurface();
}

CIntegralsTab::~CIntegralsTab() { m_job.CancelAndWait(); }

void CIntegralsTab::SetField(std::shared_ptr<const FieldEvaluator> field, const std::optional<Design>& design,
                             LengthUnit unit)
{
    // An energy still being computed belongs to the old design, so it is stopped before the new
    // one is stored. The length factor is not touched here; it holds until the next SetUnits.
    m_job.CancelAndWait();
    m_field = std::move(field);
    m_design = design;
    m_unit = unit;
    m_segment.reset();
    m_energy->clear();
    m_energyButton->setEnabled(m_design.has_value());
    ShowSurface();
}

void CIntegralsTab::SetUnits(const Units& units, double lengthFactor)
{
    m_units = units;
    m_lengthFactor = lengthFactor;
    ShowSurface();
}

void CIntegralsTab::SetSegment(double r1, double z1, double r2, double z2)
{
    m_segment = std::array<double, 4>{r1, z1, r2, z2};
    ShowSurface();
}

QString CIntegralsTab::SurfaceText() const { return m_surface->text(); }
QString CIntegralsTab::EnergyText() const { return m_energy->text(); }

void CIntegralsTab::ShowSurface()
{
    // Either part may be missing: no field has been read, or SetField has just forgotten the
    // segment. The hint then replaces the old result.
    if (!m_field || !m_segment) {
        m_surface->setText(QStringLiteral("Draw a segment with the Line tool (or type it in the Line tab, or show a "
                                          "disc below): the flux through the surface it sweeps about the axis and "
                                          "the mean field across it are shown here."));
        return;
    }
    const auto [r1, z1, r2, z2] = *m_segment;
    const double f = m_lengthFactor;
    const QString length = UnitLabel(m_units.Length);
    const QString field = UnitLabel(m_units.Field);
    try {
        // The integral takes the segment in the file's lengths together with their unit; the
        // factor f serves only the coordinates printed below. InputError from here ends up as red
        // text in the same label.
        const SurfaceFlux s = FluxThroughSegment(*m_field, m_unit, r1, z1, r2, z2);
        // Areas in the display unit squared; the means in the display field unit (from tesla).
        const double perMetre = 1 / MetresPer(m_units.Length);
        // The results come in tesla, while FromGauss starts from gauss, hence the 1e4: 0.5 T goes
        // in as 5000 G.
        auto b = [&](double tesla) { return Four(FromGauss(tesla * 1e4, m_units.Field)) + QLatin1Char(' ') + field; };
        const bool disc = r1 == 0 && z1 == z2;
        QString text = QStringLiteral("<b>%1</b> from (%2, %3) to (%4, %5) %6<br>")
                           .arg(disc ? QStringLiteral("Disc") : QStringLiteral("Segment"), Four(r1 * f), Four(z1 * f),
                                Four(r2 * f), Four(z2 * f), length);
        text += QStringLiteral("Flux through the surface it sweeps: <b>%1</b> (normal +z for a segment drawn toward "
                               "+r, \u2212r for one drawn upward)<br>")
                    .arg(Webers(s.Flux));
        // The area is in square metres, so the lengths-per-metre factor enters twice: 0.01 m² in
        // millimetres is 0.01 x 1000 x 1000 = 10000 mm². A NaN mean over the area is shown as a
        // dash.
        text += QStringLiteral("Area %1 %2\u00b2 &nbsp;&nbsp; mean B<sub>n</sub> over it %3 &nbsp;&nbsp; mean "
                               "B<sub>n</sub> along the segment %4")
                    .arg(Four(s.Area * perMetre * perMetre), length, std::isnan(s.FluxPerArea) ? QStringLiteral("\u2013") : b(s.FluxPerArea),
                         b(s.MeanBn));
        m_surface->setText(text);
    } catch (const InputError& e) {
        // The label renders rich text, so the message is escaped; a "<" in it would otherwise be
        // taken for a tag.
        m_surface->setText(QStringLiteral("<span style='color:#b00000'>%1</span>").arg(QString::fromStdString(e.what()).toHtmlEscaped()));
    }
}

void CIntegralsTab::ComputeEnergy()
{
    if (m_job.Active() || !m_design)
        return;
    // Each run writes to a number of its own, shared by the worker and the tab. The worker's copy
    // of the pointer keeps it alive, and a later run gets a new one.
    auto value = std::make_shared<double>(0);
    m_energyValue = value;
    // The worker gets its own copy of the design, so it never reads members that the window thread
    // may replace. The copy carries the unit given to SetField.
    Design design = *m_design;
    design.Unit = m_unit;
    m_energy->setText(QStringLiteral("Computing..."));
    m_energyButton->setEnabled(false);
    m_job.Start([design = std::move(design), value](const BackgroundJob::Context& context) {
        try {
            *value = FieldEnergy(design, context.Control());
        } catch (const Cancelled&) {
            return RunOutcome::Cancelled;
        }
        return RunOutcome::Done;
    });
}

void CIntegralsTab::EnergyFinished()
{
    // Enabled again only if there is still a design, since SetField may have taken it away
    // meanwhile.
    m_energyButton->setEnabled(m_design.has_value());
    // The order matters: the number is meaningful only after a run with neither an error nor a
    // cancel, and until then it holds its initial 0.
    if (!m_job.Error().empty())
        m_energy->setText(QString::fromStdString(m_job.Error()));
    else if (m_job.Outcome() == RunOutcome::Cancelled)
        m_energy->setText(QStringLiteral("Cancelled."));
    else
        m_energy->setText(QStringLiteral("W = %1 J").arg(Four(*m_energyValue)));
}
