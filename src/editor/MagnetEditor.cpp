#include "editor/MagnetEditor.h"

#include "gui/Platform.h"
#include "editor/CellDelegate.h"
#include "editor/PreviewCanvas.h"
#include "model/data/InputError.h"
#include "model/data/MagnetChecks.h"
#include "model/data/TokenReader.h"
#include "infra/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// At most this many problems are listed in a message; the rest are counted.
constexpr int kListedProblems = 8;

QString ListProblems(const QStringList& problems)
{
    QStringList shown = problems.mid(0, kListedProblems);
    if (problems.size() > kListedProblems)
        shown.append(QStringLiteral("and %1 more").arg(problems.size() - kListedProblems));
    return shown.join(QLatin1Char('\n'));
}

QStringList MaterialChoices()
{
    QStringList names;
    for (const Material& m : Materials())
        names.append(QString::fromLatin1(m.Name.data(), static_cast<int>(m.Name.size())));
    names.append(QString::fromLatin1(kCustomMaterial.data(), static_cast<int>(kCustomMaterial.size())));
    return names;
}

QTableView* MakeTable(QAbstractItemModel* model, const char* name, QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing into a cell starts editing it, as in a spreadsheet.
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setTabKeyNavigation(false);
    return view;
}

}  // namespace

MagnetEditor::MagnetEditor(Platform& platform, QWidget* parent)
    : QWidget(parent), m_platform(platform), m_magnets(m_undo), m_points(m_undo)
{
    setObjectName(QStringLiteral("MagnetEditor"));
    QLayout* top = MakeFileRow();
    QWidget* tables = MakeTables();
    LayOut(top, tables);
    ConnectKeys();
    ConnectModels();
    Refresh();
}

QLayout* MagnetEditor::MakeFileRow()
{
    m_fileLabel = new QLabel(this);
    m_fileLabel->setObjectName(QStringLiteral("FileName"));
    m_fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* open = MakeButton(QStringLiteral("Open..."), "OpenMagnets");
    m_save = MakeButton(QStringLiteral("Save"), "SaveMagnets");
    auto* saveAs = MakeButton(QStringLiteral("Save As..."), "SaveMagnetsAs");
    m_undoButton = MakeButton(QStringLiteral("Undo"), "Undo");
    m_redoButton = MakeButton(QStringLiteral("Redo"), "Redo");
    auto* top = new QHBoxLayout;
    top->addWidget(m_fileLabel, 1);
    for (QPushButton* b : {open, m_save, saveAs})
        top->addWidget(b);
    top->addSpacing(12);
    top->addWidget(m_undoButton);
    top->addWidget(m_redoButton);

    connect(open, &QPushButton::clicked, this, &MagnetEditor::OnOpen);
    connect(m_save, &QPushButton::clicked, this, [this] { Save(); });
    connect(saveAs, &QPushButton::clicked, this, [this] { SaveAs(); });
    connect(m_undoButton, &QPushButton::clicked, &m_undo, &QUndoStack::undo);
    connect(m_redoButton, &QPushButton::clicked, &m_undo, &QUndoStack::redo);
    return top;
}

QWidget* MagnetEditor::MakeTables()
{
    // The magnets, with the row buttons under them.
    m_magnetView = MakeTable(&m_magnets, "MagnetTable", this);
    m_magnetView->horizontalHeader()->setStretchLastSection(false);
    const auto check = [this](const QModelIndex& i, const QString& text) { return m_magnets.CheckText(i, text); };
    const auto choices = [](int column) {
        if (column == MagnetTableModel::MaterialColumn)
            return MaterialChoices();
        if (column == MagnetTableModel::DirectionColumn)
            return QStringList{MagnetTableModel::DirectionText(Direction::PlusZ),
                               MagnetTableModel::DirectionText(Direction::MinusZ)};
        return QStringList();
    };
    auto* delegate = new CellDelegate(check, choices, this);
    m_magnetView->setItemDelegate(delegate);
    auto* add = MakeButton(QStringLiteral("Add"), "AddMagnet");
    m_duplicate = MakeButton(QStringLiteral("Duplicate"), "DuplicateMagnet");
    m_delete = MakeButton(QStringLiteral("Delete"), "DeleteMagnet");
    m_up = MakeButton(QStringLiteral("Move Up"), "MoveUp");
    m_down = MakeButton(QStringLiteral("Move Down"), "MoveDown");
    auto* rowButtons = new QHBoxLayout;
    for (QPushButton* b : {add, m_duplicate, m_delete, m_up, m_down})
        rowButtons->addWidget(b);
    rowButtons->addStretch(1);

    m_problems = new QLabel(this);
    m_problems->setObjectName(QStringLiteral("Problems"));
    m_problems->setWordWrap(true);
    m_problems->setStyleSheet(QStringLiteral("color: #b00000"));
    m_overlaps = new QLabel(this);
    m_overlaps->setObjectName(QStringLiteral("Overlaps"));
    m_overlaps->setWordWrap(true);
    m_overlaps->setStyleSheet(QStringLiteral("color: #8a5a00"));

    // The line-data section: a box that is ticked when the file has one.
    m_lineGroup = new QGroupBox(QStringLiteral("Line data: field-line start points"), this);
    m_lineGroup->setObjectName(QStringLiteral("LineData"));
    m_lineGroup->setCheckable(true);
    m_lineGroup->setChecked(false);
    m_lineGroup->setToolTip(QStringLiteral("When ticked, the file ends with these start points; the B Lines page "
                                           "traces from them with \"Use Line Data\""));
    m_pointView = MakeTable(&m_points, "PointTable", m_lineGroup);
    m_pointView->setItemDelegate(new CellDelegate(
        [](const QModelIndex&, const QString& text) -> std::optional<CellCheck> {
            double v = 0;
            if (ParseReal(text.trimmed().toStdString(), v))
                return std::nullopt;
            return CellCheck{QStringLiteral("expected a number, found \"%1\"").arg(text), true};
        },
        nullptr, this));
    m_pointView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto* addPoint = MakeButton(QStringLiteral("Add Point"), "AddPoint");
    m_deletePoint = MakeButton(QStringLiteral("Delete Point"), "DeletePoint");
    auto* pointButtons = new QVBoxLayout;
    pointButtons->addWidget(addPoint);
    pointButtons->addWidget(m_deletePoint);
    pointButtons->addStretch(1);
    auto* lineLayout = new QHBoxLayout(m_lineGroup);
    lineLayout->addWidget(m_pointView, 1);
    lineLayout->addLayout(pointButtons);

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_magnetView, 3);
    leftLayout->addLayout(rowButtons);
    leftLayout->addWidget(m_problems);
    leftLayout->addWidget(m_overlaps);
    leftLayout->addWidget(m_lineGroup, 2);

    connect(add, &QPushButton::clicked, this, &MagnetEditor::OnAdd);
    connect(m_duplicate, &QPushButton::clicked, this, &MagnetEditor::OnDuplicate);
    connect(m_delete, &QPushButton::clicked, this, &MagnetEditor::OnDelete);
    connect(m_up, &QPushButton::clicked, this, &MagnetEditor::OnMoveUp);
    connect(m_down, &QPushButton::clicked, this, &MagnetEditor::OnMoveDown);
    connect(addPoint, &QPushButton::clicked, this, &MagnetEditor::OnAddPoint);
    connect(m_deletePoint, &QPushButton::clicked, this, &MagnetEditor::OnDeletePoint);
    connect(m_lineGroup, &QGroupBox::toggled, this, &MagnetEditor::SetLineDataOn);
    ConnectCellChecks(delegate);
    return left;
}

void MagnetEditor::LayOut(QLayout* top, QWidget* tables)
{
    m_preview = new PreviewCanvas(this);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("EditorSplitter"));
    m_splitter->addWidget(tables);
    m_splitter->addWidget(m_preview);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(10, 10, 10, 10);
    page->addLayout(top);
    page->addWidget(m_splitter, 1);
}

void MagnetEditor::ConnectKeys()
{
    // The keys of an editor; the line being typed in keeps its own undo while it has the focus.
    const std::pair<QKeySequence, std::function<void()>> keys[] = {
        {QKeySequence::Undo, [this] { m_undo.undo(); }},
        {QKeySequence::Redo, [this] { m_undo.redo(); }},
        {QKeySequence::Save, [this] { Save(); }},
        {QKeySequence::Open, [this] { OnOpen(); }},
    };
    for (const auto& [key, action] : keys) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    }
}

void MagnetEditor::ConnectCellChecks(CellDelegate* delegate)
{
    connect(delegate, &CellDelegate::typing, this, [this](const QString& reason) {
        const QModelIndex at = m_magnetView->currentIndex();
        m_typing = reason.isEmpty() ? QString()
                                    : QStringLiteral("Row %1, %2: %3")
                                          .arg(at.row() + 1)
                                          .arg(MagnetTableModel::ColumnName(at.column()), reason);
        ShowProblems();
    });
    connect(delegate, &CellDelegate::closeEditor, this, [this] {
        m_typing.clear();
        ShowProblems();
    });
    for (CellDelegate* d : {delegate, qobject_cast<CellDelegate*>(m_pointView->itemDelegate())}) {
        connect(d, &CellDelegate::refused, this, [this, d](const QModelIndex& at, const QString& reason) {
            m_typing.clear();
            const bool magnets = d == m_magnetView->itemDelegate();
            Warn(QStringLiteral("%1 %2, %3: %4; the cell keeps %5")
                     .arg(magnets ? QStringLiteral("Row") : QStringLiteral("Start point"))
                     .arg(at.row() + 1)
                     .arg(magnets ? MagnetTableModel::ColumnName(at.column())
                                  : (at.column() == 0 ? QStringLiteral("r") : QStringLiteral("z")),
                          reason, at.data(Qt::EditRole).toString()));
        });
    }
}

void MagnetEditor::ConnectModels()
{
    for (QAbstractItemModel* model : std::initializer_list<QAbstractItemModel*>{&m_magnets, &m_points}) {
        connect(model, &QAbstractItemModel::dataChanged, this, &MagnetEditor::Refresh);
        connect(model, &QAbstractItemModel::rowsInserted, this, &MagnetEditor::Refresh);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &MagnetEditor::Refresh);
        connect(model, &QAbstractItemModel::rowsMoved, this, &MagnetEditor::Refresh);
        connect(model, &QAbstractItemModel::modelReset, this, &MagnetEditor::Refresh);
    }
    connect(m_magnetView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &MagnetEditor::Refresh);
    connect(m_pointView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &MagnetEditor::Refresh);
    connect(&m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) {
        Refresh();
        emit modifiedChanged(!clean);
    });
    connect(&m_undo, &QUndoStack::indexChanged, this, &MagnetEditor::Refresh);
}

MagnetEditor::~MagnetEditor()
{
    // The members go before the base class takes the child widgets down, and a cell editor
    // closing then still signals: nothing may reach this page any more.
    for (QObject* sender : findChildren<QObject*>())
        sender->disconnect(this);
    for (QObject* sender : std::initializer_list<QObject*>{&m_undo, &m_magnets, &m_points})
        sender->disconnect(this);
    // The commands refer to the models; drop them while both still stand.
    m_undo.clear();
}

QPushButton* MagnetEditor::MakeButton(const QString& text, const char* name)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    // Enter in a cell must not press a button of the page or close the window.
    b->setAutoDefault(false);
    return b;
}

MagnetDocument MagnetEditor::Document() const
{
    MagnetDocument d;
    for (const MagnetRow& row : m_magnets.Rows())
        d.Coils.Coils.push_back(row.Values);
    if (m_lineData) {
        LineStarts points;
        for (const StartPoint& p : m_points.Rows()) {
            points.R.push_back(p.R);
            points.Z.push_back(p.Z);
        }
        d.LineData = std::move(points);
    }
    return d;
}

bool MagnetEditor::Open(const QString& path)
{
    MagnetDocument d;
    try {
        d = ReadMagnetDocument(QFile::encodeName(path).toStdString());
    } catch (const InputError& e) {
        Warn(QString::fromStdString(e.what()));
        return false;
    }
    std::vector<MagnetRow> rows;
    for (const Coil& c : d.Coils.Coils)
        rows.push_back(RowOfCoil(c));
    std::vector<StartPoint> points;
    if (d.LineData)
        for (std::size_t k = 0; k < d.LineData->R.size(); ++k)
            points.push_back({d.LineData->R[k], d.LineData->Z[k]});
    m_magnets.Reset(std::move(rows));
    m_points.Reset(std::move(points));
    ApplyLineData(d.LineData.has_value());
    m_path = QFileInfo(path).absoluteFilePath();
    m_typing.clear();
    m_undo.clear();
    SelectRow(0);
    Refresh();
    FitTableWidth(false);
    emit modifiedChanged(false);
    return true;
}

void MagnetEditor::FitTableWidth(bool growOnly)
{
    // The table gets the width of its columns, so that the NI column shows whole, and the
    // drawing the rest; on a narrow page the drawing keeps a strip and the table scrolls.
    m_magnetView->resizeColumnsToContents();
    const int want = m_magnetView->verticalHeader()->width() + m_magnetView->horizontalHeader()->length() +
                     2 * m_magnetView->frameWidth() + m_magnetView->verticalScrollBar()->sizeHint().width();
    const int total = m_splitter->width() - m_splitter->handleWidth();
    if (total <= 0 || (growOnly && want <= m_splitter->sizes().value(0)))
        return;
    const int left = std::clamp(want, std::min(300, total / 2), std::max(total / 2, total - 160));
    m_splitter->setSizes({left, total - left});
}

void MagnetEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitTableWidth(false);
}

void MagnetEditor::OnOpen()
{
    if (!MaybeSave())
        return;
    const QString folder = m_path.isEmpty() ? QDir::currentPath() : QFileInfo(m_path).absolutePath();
    const QString path = m_platform.GetOpenFileName(this, QStringLiteral("Open Magnet Data File"), folder);
    if (!path.isEmpty())
        Open(path);
}

bool MagnetEditor::Savable()
{
    const QStringList problems = m_magnets.Problems();
    if (problems.isEmpty())
        return true;
    Warn(QStringLiteral("The magnets cannot be saved until these are fixed:\n%1").arg(ListProblems(problems)));
    return false;
}

bool MagnetEditor::Save()
{
    if (m_path.isEmpty())
        return SaveAs();
    if (!Savable())
        return false;
    try {
        OutputFile file;
        file.Open(QFile::encodeName(m_path).toStdString(), "magnet data file");
        file.Write(FormatMagnetDocument(Document()));
        file.Commit();
    } catch (const InputError& e) {
        Warn(QStringLiteral("The magnets could not be saved:\n%1").arg(QString::fromStdString(e.what())));
        return false;
    }
    m_undo.setClean();
    Refresh();
    emit saved(m_path);
    return true;
}

bool MagnetEditor::SaveAs()
{
    if (!Savable())
        return false;
    const QString suggestion = m_path.isEmpty() ? QDir::current().filePath(QStringLiteral("Magnets.txt")) : m_path;
    QString path = m_platform.GetSaveFileName(this, QStringLiteral("Save Magnet Data File"), suggestion,
                                              QStringLiteral("Magnet data files (*.txt);;All files (*)"));
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".txt");
    const QString before = m_path;
    m_path = QFileInfo(path).absoluteFilePath();
    if (!Save()) {
        m_path = before;
        Refresh();
        return false;
    }
    return true;
}

bool MagnetEditor::MaybeSave()
{
    if (!IsModified())
        return true;
    const QString name = m_path.isEmpty() ? QStringLiteral("The new magnets") : QFileInfo(m_path).fileName();
    switch (m_platform.AskUnsaved(
        this, QStringLiteral("%1: the magnets have changes that are not saved.\nSave them?").arg(name), Title())) {
    case UnsavedAnswer::Save:
        return Save();
    case UnsavedAnswer::Discard:
        return true;
    case UnsavedAnswer::Cancel:
        return false;
    }
    return false;
}

void MagnetEditor::SetUnits(Units units)
{
    m_units = units;
    m_magnets.SetLengthUnit(units.Length);
    m_points.SetLengthUnit(units.Length);
    Refresh();
}

void MagnetEditor::SetLineDataOn(bool on)
{
    if (on == m_lineData)
        return;
    m_undo.push(new FunctionCommand(
        on ? QStringLiteral("Add the line data") : QStringLiteral("Remove the line data"),
        [this, on] { ApplyLineData(on); }, [this, on] { ApplyLineData(!on); }));
}

void MagnetEditor::ApplyLineData(bool on)
{
    m_lineData = on;
    const QSignalBlocker block(m_lineGroup);
    m_lineGroup->setChecked(on);
    Refresh();
}

int MagnetEditor::CurrentRow() const
{
    const QModelIndex at = m_magnetView->currentIndex();
    return at.isValid() ? at.row() : -1;
}

void MagnetEditor::SelectRow(int row)
{
    if (row < 0 || row >= m_magnets.rowCount())
        return;
    const int column = std::max(0, m_magnetView->currentIndex().column());
    m_magnetView->setCurrentIndex(m_magnets.index(row, column));
}

void MagnetEditor::OnAdd()
{
    const int n = m_magnets.rowCount();
    const MagnetRow row = NextRow(n > 0 ? &m_magnets.At(n - 1) : nullptr);
    m_magnets.PushInsert(n, row, QStringLiteral("Add row %1").arg(n + 1));
    SelectRow(n);
}

void MagnetEditor::OnDuplicate()
{
    const int i = CurrentRow();
    if (i < 0)
        return;
    m_magnets.PushInsert(i + 1, m_magnets.At(i), QStringLiteral("Duplicate row %1").arg(i + 1));
    SelectRow(i + 1);
}

void MagnetEditor::OnDelete()
{
    const int i = CurrentRow();
    if (i < 0)
        return;
    m_magnets.PushRemove(i, QStringLiteral("Delete row %1").arg(i + 1));
    SelectRow(std::min(i, m_magnets.rowCount() - 1));
}

void MagnetEditor::OnMoveUp()
{
    const int i = CurrentRow();
    if (i < 1)
        return;
    m_magnets.PushMove(i, i - 1, QStringLiteral("Move row %1 up").arg(i + 1));
    SelectRow(i - 1);
}

void MagnetEditor::OnMoveDown()
{
    const int i = CurrentRow();
    if (i < 0 || i + 1 >= m_magnets.rowCount())
        return;
    m_magnets.PushMove(i, i + 1, QStringLiteral("Move row %1 down").arg(i + 1));
    SelectRow(i + 1);
}

void MagnetEditor::OnAddPoint()
{
    const int n = m_points.rowCount();
    const StartPoint p = n > 0 ? m_points.At(n - 1) : StartPoint{};
    m_points.PushInsert(n, p, QStringLiteral("Add start point %1").arg(n + 1));
    m_pointView->setCurrentIndex(m_points.index(n, 0));
}

void MagnetEditor::OnDeletePoint()
{
    const QModelIndex at = m_pointView->currentIndex();
    if (!at.isValid())
        return;
    m_points.PushRemove(at.row(), QStringLiteral("Delete start point %1").arg(at.row() + 1));
}

void MagnetEditor::Warn(const QString& text) { m_platform.Message(this, text, Title(), MessageKind::Warning); }

void MagnetEditor::ShowProblems()
{
    if (!m_typing.isEmpty()) {
        m_problems->setText(m_typing);
        m_problems->setVisible(true);
        return;
    }
    const QStringList problems = m_magnets.Problems();
    m_problems->setText(problems.isEmpty() ? QString()
                                           : QStringLiteral("Fix before saving:\n%1").arg(ListProblems(problems)));
    m_problems->setVisible(!problems.isEmpty());
}

void MagnetEditor::Refresh()
{
    const QString name = m_path.isEmpty() ? QStringLiteral("New magnets") : QFileInfo(m_path).fileName();
    m_fileLabel->setText(IsModified() ? name + QStringLiteral(" (changed since saved)") : name);
    m_fileLabel->setToolTip(m_path.isEmpty() ? QStringLiteral("Not saved yet") : QDir::toNativeSeparators(m_path));

    const int row = CurrentRow();
    const int n = m_magnets.rowCount();
    m_duplicate->setEnabled(row >= 0);
    m_delete->setEnabled(row >= 0);
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row + 1 < n);
    m_undoButton->setEnabled(m_undo.canUndo());
    m_redoButton->setEnabled(m_undo.canRedo());
    m_undoButton->setToolTip(m_undo.undoText());
    m_redoButton->setToolTip(m_undo.redoText());
    m_pointView->setEnabled(m_lineData);
    m_deletePoint->setEnabled(m_lineData && m_pointView->currentIndex().isValid());

    ShowProblems();
    Magnet magnet;
    for (const MagnetRow& r : m_magnets.Rows())
        magnet.Coils.push_back(r.Values);
    QStringList overlaps;
    for (const Overlap& o : FindOverlaps(magnet, kListedProblems + 1))
        overlaps.append(QStringLiteral("rows %1 and %2").arg(o.First + 1).arg(o.Second + 1));
    if (overlaps.size() > kListedProblems)
        overlaps.back() = QStringLiteral("...");
    m_overlaps->setText(overlaps.isEmpty() ? QString()
                                           : QStringLiteral("Magnets overlap (allowed: their fields add): %1")
                                                 .arg(overlaps.join(QStringLiteral(", "))));
    m_overlaps->setVisible(!overlaps.isEmpty());

    PreviewInputs in;
    for (const MagnetRow& r : m_magnets.Rows()) {
        const Coil& c = r.Values;
        in.Magnets.push_back({c.Zmin, c.Zmax, c.Rmin, c.Rmax, (c.NI > 0) - (c.NI < 0)});
    }
    in.Selected = row;
    in.LengthUnit = std::string(Label(m_units.Length));
    m_preview->SetInputs(std::move(in));
    // A longer number (a new NI) widens the table; the drawing gives way.
    FitTableWidth(true);
}
