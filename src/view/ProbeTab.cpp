/*
 * Keeps a list of pinned points and shows the field and psi at each in a table, on the map through
 * pinsChanged, and as CSV. Points are stored in file lengths and gauss; conversion to display
 * units happens on the way out, in ShownPoints and ShowTable, and typed numbers are converted back
 * on the way in. A change of field or of file length recomputes the points, a change of units just
 * redraws them. Changes to the list end in ShowTable, which also sets the buttons and tells
 * listeners where the pins are.
 */
#include "view/ProbeTab.h"

#include "gui/Platform.h"
#include "gui/ShowError.h"
#include "gui/UnitLabel.h"
#include "view/AnalysisTabs.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace {

// Returns the widget it was given, so creating, naming and storing fit in one expression.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QString Number(double v)
{
    // Six significant digits: 1234567.8 becomes 1.23457e+06. The longest such text is far shorter
    // than the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return QString::fromLatin1(text);
}

std::optional<double> Finite(const QLineEdit* edit)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

}  // namespace

ProbePoint ProbeField(const FieldEvaluator& field, double r, double z)
{
    ProbePoint p;
    p.R = r;
    p.Z = z;
    // The evaluator is asked at the distance from the axis. At r = -2 it is asked at 2, and a Br
    // of 30 there is reported as -30, while Bz, |B| and psi are the same on both sides. R keeps
    // its sign, so the point can be computed again from its own coordinates.
    p.B = field.At(std::fabs(r), z);
    if (r < 0)
        p.B.Br = -p.B.Br;
    p.Psi = field.Flux(std::fabs(r), z);
    return p;
}

CProbeTab::CProbeTab(Platform& platform, QWidget* parent) : QWidget(parent), m_platform(platform)
{
    m_r = Named(new QLineEdit(this), "ProbeR");
    m_z = Named(new QLineEdit(this), "ProbeZ");
    for (QLineEdit* e : {m_r, m_z}) {
        e->setMaximumWidth(110);
        e->setPlaceholderText(QStringLiteral("number"));
    }
    m_show = Named(new QPushButton(QStringLiteral("Show"), this), "ProbeShow");
    m_show->setToolTip(QStringLiteral("Probe the typed point in the status line"));
    m_pin = Named(new QPushButton(QStringLiteral("Pin"), this), "ProbePin");
    m_pin->setToolTip(QStringLiteral("Add the typed point to the list (or double-click the map)"));
    m_remove = Named(new QPushButton(QStringLiteral("Remove"), this), "ProbeRemove");
    m_clear = Named(new QPushButton(QStringLiteral("Clear"), this), "ProbeClear");
    m_export = Named(new QPushButton(QStringLiteral("Export CSV..."), this), "ProbeExport");
    m_table = Named(new QTableWidget(0, 6, this), "ProbeTable");
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("r"), this));
    row->addWidget(m_r);
    row->addWidget(new QLabel(QStringLiteral("z"), this));
    row->addWidget(m_z);
    row->addWidget(m_show);
    row->addWidget(m_pin);
    row->addStretch(1);
    row->addWidget(m_remove);
    row->addWidget(m_clear);
    row->addWidget(m_export);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_table, 1);

    auto typed = [this](bool pin) {
        const std::optional<QPointF> p = TypedPoint();
        if (!p) {
            m_platform.Message(this, QStringLiteral("r and z must be numbers."), QStringLiteral("Field View"),
                               MessageKind::Warning);
            return;
        }
        // The boxes hold display lengths and the points file lengths. With 10 display units to a
        // file unit, a typed 25 becomes 2.5.
        const double r = p->x() / m_lengthFactor, z = p->y() / m_lengthFactor;
        if (pin)
            Pin(r, z);
        else
            emit showAt(r, z);
    };
    connect(m_show, &QPushButton::clicked, this, [typed] { typed(false); });
    connect(m_pin, &QPushButton::clicked, this, [typed] { typed(true); });
    // Return in a box shows the point; it must not reach the window's default button.
    m_typed = [typed] { typed(false); };
    m_r->installEventFilter(this);
    m_z->installEventFilter(this);
    connect(m_remove, &QPushButton::clicked, this, [this] {
        const int at = m_table->currentRow();
        // currentRow is -1 when no row is current. Table rows and m_points share one order, so the
        // row number serves as the index below.
        if (at < 0 || at >= static_cast<int>(m_points.size()))
            return;
        m_points.erase(m_points.begin() + at);
        ShowTable();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_points.clear();
        ShowTable();
    });
    connect(m_export, &QPushButton::clicked, this, &CProbeTab::OnExport);
    // Sets the headers and disables the buttons that need points, before anything is pinned.
    ShowTable();
}

bool CProbeTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_r || watched == m_z)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_typed();
            // Returning true ends the key press here; passed on, it could press a dialog's default
            // button.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CProbeTab::SetField(std::shared_ptr<const FieldEvaluator> field)
{
    m_field = std::move(field);
    Recompute();
}

void CProbeTab::SetUnits(const Units& units, double lengthFactor)
{
    m_units = units;
    m_lengthFactor = lengthFactor;
    // The stored points don't depend on the display units, so nothing has to be evaluated again.
    ShowTable();
}

std::vector<ProbePoint> CProbeTab::ShownPoints() const
{
    std::vector<ProbePoint> shown = m_points;
    const double f = m_lengthFactor;
    if (f != 1.0)
        for (ProbePoint& p : shown) {
            p.R *= f;
            p.Z *= f;
            // Psi is a field times an area, so it takes the factor squared: with a factor of 10, a
            // psi of 3 is shown as 300.
            p.Psi *= f * f;
        }
    return shown;
}

std::string CProbeTab::CsvText() const { return ProbeCsv(ShownPoints(), m_units.Field); }

std::optional<QPointF> CProbeTab::TypedPoint() const
{
    const std::optional<double> r = Finite(m_r), z = Finite(m_z);
    if (!r || !z)
        return std::nullopt;
    return QPointF(*r, *z);
}

void CProbeTab::SetTypedPoint(double r, double z)
{
    // The text is rounded to six digits, so TypedPoint may return a slightly different number:
    // 1.23456789 comes back as 1.23457.
    m_r->setText(Number(r));
    m_z->setText(Number(z));
}

void CProbeTab::Pin(double r, double z)
{
    if (!std::isfinite(r) || !std::isfinite(z))
        return;
    ProbePoint p;
    p.R = r;
    p.Z = z;
    // Without a field the point is kept with zero values, which the table leaves blank; the next
    // SetField fills them in.
    if (m_field)
        p = ProbeField(*m_field, r, z);
    m_points.push_back(p);
    ShowTable();
}

void CProbeTab::ScalePoints(double factor)
{
    for (ProbePoint& p : m_points) {
        p.R *= factor;
        p.Z *= factor;
    }
    // The field values belong to the new coordinates, so they are computed again and not scaled.
    Recompute();
}

void CProbeTab::Recompute()
{
    // The new point is built from the old one's R and Z before it replaces it, so the place
    // survives with or without a field.
    for (ProbePoint& p : m_points)
        p = m_field ? ProbeField(*m_field, p.R, p.Z) : ProbePoint{p.R, p.Z, {}, 0};
    ShowTable();
}

void CProbeTab::ShowTable()
{
    const QString len = UnitLabel(m_units.Length), b = UnitLabel(m_units.Field);
    m_table->setHorizontalHeaderLabels({QStringLiteral("r (%1)").arg(len), QStringLiteral("z (%1)").arg(len),
                                        QStringLiteral("Br (%1)").arg(b), QStringLiteral("Bz (%1)").arg(b),
                                        QStringLiteral("|B| (%1)").arg(b),
                                        QStringLiteral("\u03c8 (%1 %2\u00b2)").arg(b, len)});
    m_table->setRowCount(static_cast<int>(m_points.size()));
    std::vector<QPointF> pins;
    const std::vector<ProbePoint> shown = ShownPoints();
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        const ProbePoint& p = shown[i];
        const FieldUnit f = m_units.Field;
        // Psi gets the field conversion alone here, its length part being done already in
        // ShownPoints.
        const double values[] = {p.R, p.Z, FromGauss(p.B.Br, f), FromGauss(p.B.Bz, f), FromGauss(p.B.Bmag, f),
                                 FromGauss(p.Psi, f)};
        for (int c = 0; c < 6; ++c) {
            // The first two columns are the coordinates, known without a field. The others would
            // show zeros that were never computed, so they stay blank.
            const bool known = c < 2 || m_field;
            m_table->setItem(static_cast<int>(i), c, new QTableWidgetItem(known ? Number(values[c]) : QString()));
        }
        // Taken from m_points and not from the shown copies: listeners get file lengths, whatever
        // the display unit.
        pins.emplace_back(m_points[i].R, m_points[i].Z);
    }
    const bool any = !m_points.empty();
    m_remove->setEnabled(any);
    m_clear->setEnabled(any);
    m_export->setEnabled(any && m_field);
    emit pinsChanged(pins);
}

void CProbeTab::OnExport()
{
    const QString path = m_platform.GetSaveFileName(this, QStringLiteral("Export Probes"), QStringLiteral("probes.csv"),
                                                    QStringLiteral("CSV file (*.csv)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    try {
        CAnalysisTabs::WriteCsv(QFile::encodeName(path).toStdString(), CsvText());
    } catch (const std::exception& e) {
        ShowError(m_platform, this, e, QStringLiteral("Field View"));
    }
}
