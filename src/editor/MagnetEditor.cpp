/*
 * Edits a magnet design as tables, with its problems, warnings and a drawing beside them. User
 * edits go as commands onto m_undo; the models and the Apply... methods carry them out, and the
 * signals that follow run Refresh, which derives the labels, buttons, point lists and drawing from
 * the present state. Open and NewDesign set the state directly and then clear the stack. Saving
 * goes the other way: Document gathers the state into a design, SaveTo checks it and WriteFile
 * writes it. Lengths are held in m_unit and only shown in DisplayUnit().
 */
#include "editor/MagnetEditor.h"

#include "gui/Platform.h"
#include "editor/CellDelegate.h"
#include "editor/PreviewCanvas.h"
#include "gui/FileUnitLabel.h"
#include "gui/UnitLabel.h"
#include "model/data/DesignComments.h"
#include "model/data/DesignConversions.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/data/MagnetChecks.h"
#include "model/data/TokenReader.h"
#include "infra/OutputFile.h"
#include "model/iron/BHCurve.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// At most this many problems are listed in a message; the rest are counted.
constexpr int kListedProblems = 8;

// Ten problems give eight lines and "and 2 more", so that a message keeps a bounded height.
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

// A relative permeability first (the iron's own, or 1000), then the built-in curves and the
// user's table.
QStringList IronMaterialChoices(const IronPart& iron)
{
    // An iron without a permeability of its own still gets one to pick, the plain 1000, so that a
    // user can leave a curve or a table for a constant.
    QStringList names{iron.MuR ? QString::fromStdString(IronMaterialText(iron)) : QStringLiteral("\u03bcr 1000")};
    for (const std::string& name : BuiltInIronMaterials())
        names.append(QString::fromStdString(name));
    names.append(QString::fromLatin1(kBHTableText));
    return names;
}

QString Suffix(MagnetEditor::Format format)
{
    return format == MagnetEditor::Format::Design ? QStringLiteral("toml") : QStringLiteral("txt");
}

const QString kDesignFilter = QStringLiteral("Design files (*.toml)");
const QString kMagnetDataFilter = QStringLiteral("Magnet data files (*.txt)");

// Setting the model also gives the view its selection model, to which ConnectModels connects
// later. Setting another model on the view afterwards would replace that selection model and leave
// those connections on the old one.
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
    // Tab then leaves the table for the next widget instead of walking through its cells.
    view->setTabKeyNavigation(false);
    return view;
}

}  // namespace

MagnetEditor::MagnetEditor(Platform& platform, QWidget* parent)
    : QWidget(parent),
      m_platform(platform),
      m_magnets(m_undo),
      m_points(m_undo),
      m_outline(m_magnets, IronPointModel::List::Corners),
      m_bh(m_magnets, IronPointModel::List::BH)
{
    setObjectName(QStringLiteral("MagnetEditor"));
    // The order matters. MakeFileRow creates the undo and redo buttons that MakeDesignRow lays
    // out, MakeTables creates the views and labels, and LayOut the preview. Refresh touches nearly
    // all of them, so the model signals are connected, and the first Refresh runs, after they
    // exist.
    QLayout* top = MakeFileRow();
    QWidget* tables = MakeTables();
    // The design row goes above the parts table. The cast relies on MakeTables giving its widget a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(tables->layout())->insertLayout(0, MakeDesignRow());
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
    // A long name must not widen the window: the label gives way (its tooltip has the path).
    m_fileLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* newDesign = MakeButton(QStringLiteral("New"), "NewDesign");
    newDesign->setToolTip(QStringLiteral("An empty design, its lengths in the Units menu's length unit"));
    connect(newDesign, &QPushButton::clicked, this, [this] { NewDesign(); });
    auto* open = MakeButton(QStringLiteral("Open..."), "OpenMagnets");
    m_save = MakeButton(QStringLiteral("Save"), "SaveMagnets");
    auto* saveAs = MakeButton(QStringLiteral("Save As..."), "SaveMagnetsAs");
    auto* exportData = MakeButton(QStringLiteral("Export magnet data file..."), "ExportMagnetData");
    exportData->setToolTip(QStringLiteral("Write the axially magnetised magnets and the start points as a magnet "
                                          "data file, keeping this file as it is"));
    // Undo and redo are created here but not added to this row; MakeDesignRow places them beside
    // the design's temperature and unit.
    m_undoButton = MakeButton(QStringLiteral("Undo"), "Undo");
    m_redoButton = MakeButton(QStringLiteral("Redo"), "Redo");
    auto* top = new QHBoxLayout;
    top->addWidget(m_fileLabel, 1);
    for (QPushButton* b : {newDesign, open, m_save, saveAs, exportData})
        top->addWidget(b);

    connect(open, &QPushButton::clicked, this, &MagnetEditor::OnOpen);
    connect(m_save, &QPushButton::clicked, this, [this] { Save(); });
    connect(saveAs, &QPushButton::clicked, this, [this] { SaveAs(); });
    connect(exportData, &QPushButton::clicked, this, [this] { ExportMagnetData(); });
    // The buttons act on the stack itself; the page follows through the stack's indexChanged
    // signal, which ConnectModels ties to Refresh.
    connect(m_undoButton, &QPushButton::clicked, &m_undo, &QUndoStack::undo);
    connect(m_redoButton, &QPushButton::clicked, &m_undo, &QUndoStack::redo);
    return top;
}

QLayout* MagnetEditor::MakeDesignRow()
{
    auto* caption = new QLabel(QStringLiteral("Design temperature (\u00b0C):"), this);
    m_temperatureEdit = new QLineEdit(this);
    m_temperatureEdit->setObjectName(QStringLiteral("DesignTemperature"));
    m_temperatureEdit->setToolTip(QStringLiteral("The temperature of every magnet whose own is blank; a grade's "
                                                 "remanence follows it"));
    m_temperatureEdit->setMaximumWidth(80);
    m_temperatureEdit->setMinimumWidth(56);
    caption->setBuddy(m_temperatureEdit);
    m_unitLabel = new QLabel(this);
    m_unitLabel->setObjectName(QStringLiteral("DesignUnit"));
    m_convert = MakeButton(QStringLiteral("Convert..."), "ConvertUnit");
    m_convert->setToolTip(QStringLiteral("Give the lengths in another unit, keeping the parts the same size: "
                                         "every length is scaled"));
    auto* menu = new QMenu(m_convert);
    menu->setObjectName(QStringLiteral("ConvertMenu"));
    for (const LengthUnit u : kLengthUnits) {
        QAction* a = menu->addAction(QStringLiteral("to %1").arg(UnitLabel(u)));
        // Refresh compares this object name with the design's unit to grey out the conversion to
        // the unit it already has, so the prefix and the label must stay the same in both places.
        a->setObjectName(QStringLiteral("ConvertTo_") + UnitLabel(u));
        connect(a, &QAction::triggered, this, [this, u] { ConvertUnit(u); });
    }
    m_convert->setMenu(menu);
    auto* row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(m_temperatureEdit);
    row->addSpacing(16);
    row->addWidget(m_unitLabel);
    row->addWidget(m_convert);
    row->addStretch(1);
    row->addWidget(m_undoButton);
    row->addWidget(m_redoButton);
    // Comes on Return and when the line loses the focus, not at each key, so typing a temperature
    // makes one undo step. Refresh leaves the text alone while the line has the focus, else it
    // would overwrite a half-typed number.
    connect(m_temperatureEdit, &QLineEdit::editingFinished, this, &MagnetEditor::OnTemperatureTyped);
    return row;
}

QWidget* MagnetEditor::MakeTables()
{
    // The magnets, with the row buttons under them.
    m_magnetView = MakeTable(&m_magnets, "MagnetTable", this);
    // FitTableWidth takes the header's length as the width the columns need. A stretched last
    // section would make that length follow the view's width instead, so MakeTable's setting is
    // undone here.
    m_magnetView->horizontalHeader()->setStretchLastSection(false);
    const auto check = [this](const QModelIndex& i, const QString& text) { return m_magnets.CheckText(i, text); };
    // Decides the editor of each cell of the parts table: a list of names gives a choice box in
    // CellDelegate::createEditor, and the empty list at the end gives a line to type in. The part
    // is looked up when the editor opens, so the list suits what the row holds then.
    const auto choices = [this](const QModelIndex& index) {
        const int column = index.column();
        if (column == MagnetTableModel::MaterialColumn) {
            if (const auto* iron = std::get_if<IronPart>(&m_magnets.At(index.row())))
                return IronMaterialChoices(*iron);
            return MaterialChoices();
        }
        if (column == MagnetTableModel::DirectionColumn)
            return QStringList{MagnetTableModel::DirectionText(Direction::PlusZ),
                               MagnetTableModel::DirectionText(Direction::MinusZ),
                               MagnetTableModel::DirectionText(Direction::PlusR),
                               MagnetTableModel::DirectionText(Direction::MinusR)};
        if (column == MagnetTableModel::KindColumn) {
            QStringList kinds;
            for (const std::string& k : KindChoices())
                kinds.push_back(QString::fromStdString(k));
            // A magnet at an angle keeps its own name in the list, so that the list can leave it so.
            const QString own = QString::fromStdString(KindText(m_magnets.At(index.row())));
            if (!kinds.contains(own))
                kinds.push_front(own);
            return kinds;
        }
        return QStringList();
    };
    auto* delegate = new CellDelegate(check, choices, this);
    m_magnetView->setItemDelegate(delegate);
    auto* add = MakeButton(QStringLiteral("Add"), "AddMagnet");
    auto* addIron = MakeButton(QStringLiteral("Add Iron"), "AddIron");
    addIron->setToolTip(QStringLiteral("Add a plate of soft iron (\u03bcr 1000) on top of the parts: a rectangle "
                                       "whose sides are typed in the table, or an outline edited point by point"));
    m_duplicate = MakeButton(QStringLiteral("Duplicate"), "DuplicateMagnet");
    m_delete = MakeButton(QStringLiteral("Delete"), "DeleteMagnet");
    m_up = MakeButton(QStringLiteral("Move Up"), "MoveUp");
    m_down = MakeButton(QStringLiteral("Move Down"), "MoveDown");
    auto* rowButtons = new QHBoxLayout;
    for (QPushButton* b : {add, addIron, m_duplicate, m_delete, m_up, m_down})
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
    m_warnings = new QLabel(this);
    m_warnings->setObjectName(QStringLiteral("Warnings"));
    m_warnings->setWordWrap(true);
    m_warnings->setStyleSheet(QStringLiteral("color: #8a5a00"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setWordWrap(true);

    // The line-data section: a box that is ticked when the file has one.
    m_lineGroup = new QGroupBox(QStringLiteral("Line data: field-line start points"), this);
    m_lineGroup->setObjectName(QStringLiteral("LineData"));
    m_lineGroup->setCheckable(true);
    // A checkable group box starts ticked. It is unticked before the toggled signal is connected
    // further down, so that building the page pushes no "Remove the line data" command.
    m_lineGroup->setChecked(false);
    m_lineGroup->setToolTip(QStringLiteral("When ticked, the file ends with these start points; the B Lines page "
                                           "traces from them with \"Use Line Data\""));
    m_pointView = MakeTable(&m_points, "PointTable", m_lineGroup);
    // Start points are plain numbers, so there is no choices function, and createEditor then takes
    // the line. The check refuses text outright or accepts it; it has no case that accepts a value
    // and marks it. Spaces around a number are trimmed first, so " 1.5 " passes.
    m_pointView->setItemDelegate(new CellDelegate(
        [](const QModelIndex&, const QString& text) -> std::optional<CellCheck> {
            double v = 0;
            if (ParseReal(text.trimmed().toStdString(), v))
                return std::nullopt;
            return CellCheck{QStringLiteral("expected a number, found \"%1\"").arg(text), true};
        },
        nullptr, this));
    m_pointView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // It gives way to the parts and the iron's lists on a small page (it scrolls).
    m_pointView->setMinimumHeight(m_pointView->horizontalHeader()->sizeHint().height() +
                                  2 * m_pointView->verticalHeader()->defaultSectionSize() + 4);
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
    // The parts stay in view, three rows at least, whatever the lists below take.
    m_magnetView->setMinimumHeight(m_magnetView->horizontalHeader()->sizeHint().height() +
                                   3 * m_magnetView->verticalHeader()->defaultSectionSize() +
                                   m_magnetView->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
    // The numbers are shares of the spare height: parts 3, iron group 3, start points 2. The
    // buttons and the message area take none. With the iron group hidden the parts and the start
    // points divide it 3 to 2.
    leftLayout->addWidget(m_magnetView, 3);
    leftLayout->addLayout(rowButtons);
    leftLayout->addWidget(MakeMessageArea());
    leftLayout->addWidget(MakeIronGroup(), 3);
    leftLayout->addWidget(m_lineGroup, 2);

    connect(add, &QPushButton::clicked, this, &MagnetEditor::OnAdd);
    connect(addIron, &QPushButton::clicked, this, &MagnetEditor::OnAddIron);
    connect(m_duplicate, &QPushButton::clicked, this, &MagnetEditor::OnDuplicate);
    connect(m_delete, &QPushButton::clicked, this, &MagnetEditor::OnDelete);
    connect(m_up, &QPushButton::clicked, this, &MagnetEditor::OnMoveUp);
    connect(m_down, &QPushButton::clicked, this, &MagnetEditor::OnMoveDown);
    connect(addPoint, &QPushButton::clicked, this, &MagnetEditor::OnAddPoint);
    connect(m_deletePoint, &QPushButton::clicked, this, &MagnetEditor::OnDeletePoint);
    connect(m_lineGroup, &QGroupBox::toggled, this, &MagnetEditor::SetLineDataOn);
    // Called last, as it also connects the delegate of m_pointView, which must have been set by
    // now.
    ConnectCellChecks(delegate);
    return left;
}

// Gathers the four message labels, which MakeTables must have created before, into one scrolling
// area; adding them to the layout makes them children of the inner widget.
QWidget* MagnetEditor::MakeMessageArea()
{
    // The checks' messages come and go between clicks: they have a room of a fixed height (it
    // scrolls when they need more), so the lists below never move under the mouse.
    auto* inside = new QWidget;
    auto* layout = new QVBoxLayout(inside);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (QLabel* label : {m_problems, m_overlaps, m_warnings, m_status})
        layout->addWidget(label);
    layout->addStretch(1);
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("Messages"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(inside);
    // Room for two lines of text and a small margin; longer lists are reached by scrolling.
    area->setFixedHeight(2 * fontMetrics().lineSpacing() + 4);
    return area;
}

// Builds the group box for one point list: the table, its delegate and four buttons. The new view
// is returned through `view`, and the handlers made here go on using that variable and `model`
// after the call, so both must be members that live as long as the page.
QWidget* MagnetEditor::MakePointList(IronPointModel& model, QTableView*& view, const QString& title, const char* prefix)
{
    auto* box = new QGroupBox(title, this);
    view = MakeTable(&model, (std::string(prefix) + "Table").c_str(), box);
    // Both columns share the width, never behind a scroll bar; the view is wide enough for two
    // numbers and tall enough for several points.
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The minimum width is two columns, each fitting a number such as -0.0000000 with some margin,
    // plus three digits for the row numbers and the scroll bar, which is always shown so that the
    // columns do not change width as points are added.
    const int number = view->fontMetrics().horizontalAdvance(QStringLiteral("-0.0000000")) + 12;
    view->setMinimumWidth(2 * number + view->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 16 +
                          view->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    view->setMinimumHeight(view->horizontalHeader()->sizeHint().height() + 5 * view->verticalHeader()->defaultSectionSize() + 4);
    auto* delegate = new CellDelegate(
        [](const QModelIndex&, const QString& text) -> std::optional<CellCheck> {
            double v = 0;
            if (ParseReal(text.trimmed().toStdString(), v))
                return std::nullopt;
            return CellCheck{QStringLiteral("expected a number, found \"%1\"").arg(text), true};
        },
        nullptr, this);
    view->setItemDelegate(delegate);
    // The row comes from the model, which knows the part it follows; the column is named by its
    // header, and so with its unit. The value quoted at the end is read from the cell, which the
    // refusal left unchanged.
    connect(delegate, &CellDelegate::refused, this, [this, &model](const QModelIndex& at, const QString& reason) {
        Warn(QStringLiteral("Row %1, point %2, %3: %4; the cell keeps %5")
                 .arg(model.Row() + 1)
                 .arg(at.row() + 1)
                 .arg(model.headerData(at.column(), Qt::Horizontal).toString(), reason,
                      at.data(Qt::EditRole).toString()));
    });
    // The address of the variable, not the view: the handlers read the view through it at each
    // click.
    QTableView* const* shown = &view;
    const auto current = [shown] { return (*shown)->currentIndex().isValid() ? (*shown)->currentIndex().row() : -1; };
    const auto select = [shown, &model](int row) {
        // The actions call this with whatever row they work out, and a row outside the list is
        // ignored. The column is kept, or 0 when no cell is current.
        if (row >= 0 && row < model.rowCount())
            (*shown)->setCurrentIndex(model.index(row, std::max(0, (*shown)->currentIndex().column())));
    };
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"Add", [&model, current, select] {
             // The row is read before the edit, because a changed number of points resets the list
             // and the view forgets its current cell. With point 2 current (at = 1) the new point
             // lands in row index 2, which is then selected; with none current it is the last one.
             const int at = current();
             model.Insert(at);
             select(at < 0 ? model.rowCount() - 1 : at + 1);
         }},
        {"Delete", [&model, current, select] {
             const int at = current();
             model.Remove(at);
             // Deleting the last of four points gives at = 3 and three rows left, so index 2 is
             // selected. After a deletion further up, the point that moved into the gap is.
             select(std::min(at, model.rowCount() - 1));
         }},
        {"Move Up", [&model, current, select] {
             const int at = current();
             // On the first point the target is -1: Move refuses it and select ignores it, so the
             // button needs no test of its own.
             model.Move(at, at - 1);
             select(at - 1);
         }},
        {"Move Down", [&model, current, select] {
             const int at = current();
             model.Move(at, at + 1);
             select(at + 1);
         }},
    };
    auto* buttons = new QVBoxLayout;
    for (const auto& [text, action] : actions) {
        QString name = QString::fromLatin1(text);
        // The button's object name is the prefix and the text without spaces: "Outline" and "Move
        // Up" give "OutlineMoveUp". Both lists can so use the same texts and still have distinct
        // names.
        name.remove(QLatin1Char(' '));
        auto* b = MakeButton(QString::fromLatin1(text), (prefix + name.toStdString()).c_str());
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(view, 1);
    layout->addLayout(buttons);
    return box;
}

QWidget* MagnetEditor::MakeIronGroup()
{
    m_ironGroup = new QGroupBox(this);
    m_ironGroup->setObjectName(QStringLiteral("IronPart"));
    m_ironShape = new QLabel(m_ironGroup);
    m_ironShape->setObjectName(QStringLiteral("IronShape"));
    m_makeRectangle = MakeButton(QStringLiteral("Make Rectangle"), "MakeRectangle");
    m_makeRectangle->setToolTip(QStringLiteral("Replace the outline by the rectangle around it, whose sides are "
                                               "typed in the table"));
    connect(m_makeRectangle, &QPushButton::clicked, this, &MagnetEditor::OnMakeRectangle);
    m_showBH = MakeButton(QStringLiteral("B-H Curve..."), "ShowBHCurve");
    m_showBH->setToolTip(QStringLiteral("Show the iron's B-H curve and its permeability against B"));
    connect(m_showBH, &QPushButton::clicked, this, [this] {
        // Refresh gives m_bh a row only for an iron part, and -1 otherwise. The row is looked up
        // at the click, so the curve shown is that of the iron as it is now; the title is the one
        // Refresh last gave the group.
        const int row = m_bh.Row();
        if (row < 0)
            return;
        if (const auto* iron = std::get_if<IronPart>(&m_magnets.At(row)))
            emit bhCurveRequested(m_ironGroup->title(), *iron);
    });
    auto* shapeRow = new QHBoxLayout;
    shapeRow->addWidget(m_ironShape, 1);
    shapeRow->addWidget(m_showBH);
    shapeRow->addWidget(m_makeRectangle);
    auto* lists = new QHBoxLayout;
    lists->addWidget(MakePointList(m_outline, m_outlineView, QStringLiteral("Outline (r, z)"), "Outline"), 1);
    // Kept in a member because Refresh hides it for a polygon magnet, which has an outline but no
    // B-H table.
    m_bhBox = MakePointList(m_bh, m_bhView, QStringLiteral("B-H table (H, B)"), "BH");
    lists->addWidget(m_bhBox, 1);
    auto* layout = new QVBoxLayout(m_ironGroup);
    layout->addLayout(shapeRow);
    layout->addLayout(lists, 1);
    return m_ironGroup;
}

void MagnetEditor::LayOut(QLayout* top, QWidget* tables)
{
    m_preview = new PreviewCanvas(this);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("EditorSplitter"));
    m_splitter->addWidget(tables);
    m_splitter->addWidget(m_preview);
    // Width gained by the splitter goes to the drawing (factor 1) rather than the tables (factor
    // 0); FitTableWidth sets the actual division.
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
    // The keys of an editor, every binding the desktop has for each; the line being typed in
    // keeps its own undo while it has the focus. Redo is Ctrl+Y and Ctrl+Shift+Z on every desktop.
    const std::pair<QKeySequence::StandardKey, std::function<void()>> keys[] = {
        {QKeySequence::Undo, [this] { m_undo.undo(); }},
        {QKeySequence::Redo, [this] { m_undo.redo(); }},
        {QKeySequence::Save, [this] { Save(); }},
        {QKeySequence::Open, [this] { OnOpen(); }},
        {QKeySequence::New, [this] { NewDesign(); }},
    };
    for (const auto& [key, action] : keys) {
        QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
        // Only the two redo keys the desktop does not already list are appended, so that no key is
        // entered twice for one shortcut.
        if (key == QKeySequence::Redo)
            for (const QKeySequence extra : {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)})
                if (!bindings.contains(extra))
                    bindings.append(extra);
        auto* shortcut = new QShortcut(this);
        shortcut->setKeys(bindings);
        // The keys work while the focus is on this page or a widget inside it, so the same keys
        // stay free for other parts of the window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    }
}

// Connects what the delegates report to the page. The reason given while typing is kept in
// m_typing, where ShowProblems puts it ahead of the saved problems; a refused text gets a message
// box instead. Needs both views to have their delegates.
void MagnetEditor::ConnectCellChecks(CellDelegate* delegate)
{
    connect(delegate, &CellDelegate::typing, this, [this](const QString& reason) {
        // The typing signal carries only the reason, so the cell is taken from the view: the one
        // being edited is its current one.
        const QModelIndex at = m_magnetView->currentIndex();
        m_typing = reason.isEmpty() ? QString()
                                    : QStringLiteral("Row %1, %2: %3")
                                          .arg(at.row() + 1)
                                          .arg(MagnetTableModel::ColumnName(at.column()), reason);
        ShowProblems();
    });
    // However the editor closes, by a commit or by Escape, the remark about the typed text is over
    // and the table's own problems show again.
    connect(delegate, &CellDelegate::closeEditor, this, [this] {
        m_typing.clear();
        ShowProblems();
    });
    // Both tables share one handler; comparing the sender with the parts table's delegate decides
    // between "Row 3" with the column's name and "Start point 3" with r or z.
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

// Ties each change of the parts, the start points, the current rows and the undo stack to Refresh.
// One edit may reach it several times, for example by dataChanged and then by indexChanged, so
// Refresh has to give the same result however often it runs. m_outline and m_bh are left out on
// purpose: Refresh itself resets them, and a connection back would make it call itself.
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
    // The page is brought up to date before the outside hears of the change, so a listener that
    // looks at it sees the new state.
    connect(&m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) {
        Refresh();
        emit modifiedChanged(!clean);
    });
    connect(&m_undo, &QUndoStack::indexChanged, this, &MagnetEditor::Refresh);
}

// Signals are cut before the stack is cleared, because clearing it makes the stack signal too, and
// Refresh would then run on a page that is being taken down.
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

// The design as the page holds it now, in the design's own unit whatever the cells show.
// Everything that is saved, exported or converted starts from this, so a property of a design that
// is missing here would be lost by a save and by ConvertUnit.
Design MagnetEditor::Document() const
{
    Design d;
    d.Unit = m_unit;
    d.Temperature = m_temperature;
    d.Parts = m_magnets.Rows();
    // What the table has no cells for goes back as the file gave it.
    d.Parameters = m_kept.Parameters;
    d.Expressions = m_kept.Expressions;
    d.Recoil = m_kept.Recoil;
    // Unticked line data leaves Lines unset although m_points may still hold points, which is how
    // ticking the box again brings them back. A ticked box without points gives an empty list,
    // which is not the same as none.
    if (m_lineData) {
        std::vector<std::array<double, 2>> points;
        for (const StartPoint& p : m_points.Rows())
            points.push_back({p.R, p.Z});
        d.Lines = std::move(points);
    }
    return d;
}

// Can throw InputError when the design does not fit a magnet data file; WriteFile and
// ExportMagnetData both call it inside a try block and tell the user.
MagnetDocument MagnetEditor::MagnetData() const
{
    const QString where = m_path.isEmpty() ? QStringLiteral("The design") : QFileInfo(m_path).fileName();
    return MagnetDocumentOfDesign(Document(), where.toStdString());
}

// Puts a whole design into the page without making an undo step. Open and NewDesign clear the
// stack after it; ConvertUnit uses it as both directions of one command. Refresh runs several
// times on the way, while part of the state is still the old one, and the Refresh at the end of
// ApplyLineData sees it complete.
void MagnetEditor::ApplyDesign(const Design& design)
{
    // Read before the reset, which makes the view forget its current row.
    const int row = CurrentRow();
    std::vector<StartPoint> points;
    if (design.Lines)
        for (const auto& p : *design.Lines)
            points.push_back({p[0], p[1]});
    m_magnets.Reset(design.Parts);
    m_points.Reset(std::move(points));
    m_kept.Parameters = design.Parameters;
    m_kept.Expressions = design.Expressions;
    m_kept.Recoil = design.Recoil;
    ApplyUnit(design.Unit);
    ApplyTemperature(design.Temperature);
    ApplyLineData(design.Lines.has_value());
    // The old row where it still exists, else the last one: row 5 in a table that now has 3 rows
    // becomes 2, and no row (-1) becomes 0. In an empty table this gives 0, which SelectRow
    // ignores.
    SelectRow(std::max(0, std::min(row, m_magnets.rowCount() - 1)));
}

// Changes what the numbers mean, not the numbers: a length of 2 stays 2 in the new unit.
// ConvertUnit is the one that scales.
void MagnetEditor::ApplyUnit(LengthUnit unit)
{
    m_unit = unit;
    ApplyLengthUnits();
    Refresh();
}

// A magnet data file is shown in the unit its numbers are read in. A design is shown in the unit
// chosen by SetUnits, or in its own as long as none was chosen.
LengthUnit MagnetEditor::DisplayUnit() const
{
    return m_format == Format::MagnetData ? m_unit : m_shownUnit.value_or(m_unit);
}

void MagnetEditor::ApplyLengthUnits()
{
    const LengthUnit shown = DisplayUnit();
    // All three models need the same pair of units, or a corner typed in the outline list would be
    // read in another unit than the sides in the parts table.
    m_magnets.SetLengthUnits(m_unit, shown);
    m_points.SetLengthUnits(m_unit, shown);
    m_outline.SetLengthUnits(m_unit, shown);
}

void MagnetEditor::ApplyTemperature(double celsius)
{
    m_temperature = celsius;
    m_magnets.SetDesignTemperature(celsius);
    Refresh();
}

void MagnetEditor::SetDesignTemperature(double celsius)
{
    const double before = m_temperature;
    // The editing signal also comes when the line is merely left; without this test each visit
    // would add an undo step that changes nothing.
    if (celsius == before)
        return;
    // Pushing a command carries it out at once, so the new temperature is applied by this call and
    // not by a separate one. The old value is captured for the way back.
    m_undo.push(new FunctionCommand(
        QStringLiteral("Set the design temperature to %1 \u00b0C").arg(QString::fromStdString(RoundTripNumber(celsius))),
        [this, celsius] { ApplyTemperature(celsius); }, [this, before] { ApplyTemperature(before); }));
}

void MagnetEditor::OnTemperatureTyped()
{
    const QString text = m_temperatureEdit->text().trimmed();
    double t = 0;
    // Written as !(t >= -273.15) so that a NaN, for which each comparison is false, is refused
    // too.
    if (!ParseReal(text.toStdString(), t) || !(t >= -273.15)) {
        const QString shown = QString::fromStdString(RoundTripNumber(m_temperature));
        // The valid number goes back into the line before the message opens. The message takes the
        // focus, which may end the editing a second time; that round then reads the old
        // temperature and does nothing.
        m_temperatureEdit->setText(shown);
        Warn(QStringLiteral("Design temperature: expected a number of degrees C at or above absolute zero "
                            "(-273.15), found \"%1\"; it stays %2").arg(text, shown));
        return;
    }
    SetDesignTemperature(t);
}

void MagnetEditor::ConvertUnit(LengthUnit unit)
{
    if (unit == m_unit)
        return;
    // Both designs are kept whole, so undo puts back the very numbers there were before instead of
    // scaling back and adding rounding.
    const Design before = Document();
    const Design after = DesignInUnit(before, unit);
    m_undo.push(new FunctionCommand(QStringLiteral("Convert the lengths to %1").arg(UnitLabel(unit)),
                                    [this, after] { ApplyDesign(after); }, [this, before] { ApplyDesign(before); }));
    // The numbers of a magnet data file carry no unit: the other pages read them in the Units
    // menu's.
    if (m_format == Format::MagnetData && unit != m_units.Length) {
        m_status->setText(QStringLiteral("A magnet data file holds no unit: choose %1 under Units for the "
                                         "computing pages to read these lengths in %1")
                              .arg(UnitLabel(unit)));
        // The command has already run Refresh, which shows the status line only when it holds
        // text; the text is set after that, so the line is shown by hand.
        m_status->setVisible(true);
    }
}

// Reads into locals first and changes the page only when that succeeded: after an InputError the
// present design, its path and its undo steps are as they were. It does not ask about unsaved
// changes; OnOpen does so before calling it.
bool MagnetEditor::Open(const QString& path)
{
    Design design;
    Format format = Format::Design;
    std::string text;
    try {
        const std::string file = QFile::encodeName(path).toStdString();
        if (IsDesignFile(file)) {
            text = ReadDesignText(file);
            design = ParseDesign(text, file);
        } else {
            format = Format::MagnetData;
            // A magnet data file names no unit, so its numbers are taken to be in the unit chosen
            // in the Units menu.
            design = DesignOfMagnetDocument(ReadMagnetDocument(file), m_units.Length);
            NameGrades(design);
        }
    } catch (const InputError& e) {
        Warn(QString::fromStdString(e.what()));
        return false;
    }
    // The format must be set before ApplyDesign, since DisplayUnit chooses the unit of the cells
    // by it.
    m_format = format;
    m_path = QFileInfo(path).absoluteFilePath();
    // The text of a design file is kept so that WriteFile can carry its comments over; a magnet
    // data file leaves none.
    m_commentedText = format == Format::Design ? std::move(text) : std::string();
    m_typing.clear();
    m_status->clear();
    ApplyDesign(design);
    // The old commands hold row numbers and values of the former design and would damage this one
    // if undone. An empty stack also counts as unchanged.
    m_undo.clear();
    SelectRow(0);
    Refresh();
    FitTableWidth(false);
    // Sent outright, because the stack signals only a change: when the former design was
    // unmodified too, cleanChanged stays silent.
    emit modifiedChanged(false);
    return true;
}

// Divides the splitter between table and drawing. With growOnly the table is widened when its
// columns need more but never narrowed, so that Refresh does not move the divider back and forth
// as numbers get longer and shorter.
void MagnetEditor::FitTableWidth(bool growOnly)
{
    // The table gets the width of its columns, so that the NI column shows whole, and the
    // drawing the rest; on a narrow page the drawing keeps a strip and the table scrolls.
    m_magnetView->resizeColumnsToContents();
    // The row numbers, the columns, the frame on both sides and the vertical scroll bar; the bar's
    // width is counted even while it is hidden.
    const int want = m_magnetView->verticalHeader()->width() + m_magnetView->horizontalHeader()->length() +
                     2 * m_magnetView->frameWidth() + m_magnetView->verticalScrollBar()->sizeHint().width();
    const int total = m_splitter->width() - m_splitter->handleWidth();
    // Before the page has been laid out there may be no width to divide.
    if (total <= 0 || (growOnly && want <= m_splitter->sizes().value(0)))
        return;
    // Of 1000 pixels a table wanting 900 gets 740, which leaves the drawing 260; one wanting 200
    // gets 300. Of 400 pixels both limits become 200, so each side gets half. Half the width in
    // both limits also keeps the lower from exceeding the upper, which std::clamp requires.
    const int left = std::clamp(want, std::min(300, total / 2), std::max(total / 2, total - 260));
    m_splitter->setSizes({left, total - left});
}

void MagnetEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width is divided afresh and the table may shrink again, so a divider dragged by hand
    // lasts until the page is next resized.
    FitTableWidth(false);
}

bool MagnetEditor::NewDesign()
{
    // False, and nothing changed, when the user cancels or the save asked for does not succeed.
    if (!MaybeSave())
        return false;
    Design design;
    // Starts in the Units menu's length unit, so the first numbers typed are shown and held alike.
    // As long as nothing is entered or saved, SetUnits lets this unit follow the menu.
    design.Unit = m_units.Length;
    m_format = Format::Design;
    m_path.clear();
    m_commentedText.clear();
    m_typing.clear();
    m_status->clear();
    ApplyDesign(design);
    m_undo.clear();
    SelectRow(0);
    Refresh();
    FitTableWidth(false);
    emit modifiedChanged(false);
    return true;
}

void MagnetEditor::OnOpen()
{
    // The question about unsaved changes comes before the file dialog; cancelling the dialog
    // afterwards leaves the design open.
    if (!MaybeSave())
        return;
    const QString folder = m_path.isEmpty() ? QDir::currentPath() : QFileInfo(m_path).absolutePath();
    const QString path = m_platform.GetOpenFileName(
        this, QStringLiteral("Open Design or Magnet Data File"), folder,
        kDesignFilter + QStringLiteral(";;") + kMagnetDataFilter + QStringLiteral(";;All files (*)"));
    if (!path.isEmpty())
        Open(path);
}

bool MagnetEditor::Savable()
{
    // Only problems stop a save. The warnings that Refresh also lists do not.
    const QStringList problems = m_magnets.Problems();
    if (problems.isEmpty())
        return true;
    Warn(QStringLiteral("The magnets cannot be saved until these are fixed:\n%1").arg(ListProblems(problems)));
    return false;
}

// Forms the text before the file is opened, so a design that cannot be written in this format
// throws before the target is touched. Both kinds of failure end in one message, which for a
// magnet data file adds that the design format holds every part. The page's path and format are
// left to SaveTo.
bool MagnetEditor::WriteFile(const QString& path, Format format)
{
    try {
        // A design file keeps the comments its designer wrote in the text it was read from.
        const std::string text = format == Format::Design ? KeepComments(m_commentedText, FormatDesign(Document()))
                                                          : FormatMagnetDocument(MagnetData());
        OutputFile file;
        file.Open(QFile::encodeName(path).toStdString(), format == Format::Design ? "design file" : "magnet data file");
        file.Write(text);
        file.Commit();
        // From now on the file holds this text, so the next save must take the comments from it.
        // This comes after Commit, since a failed write leaves the earlier text on disk.
        if (format == Format::Design)
            m_commentedText = text;
    } catch (const InputError& e) {
        Warn(QStringLiteral("The magnets could not be saved:\n%1%2")
                 .arg(QString::fromStdString(e.what()),
                      format == Format::MagnetData ? QStringLiteral("\nSave As a design file (.toml) keeps every part.")
                                                   : QString()));
        return false;
    }
    return true;
}

bool MagnetEditor::Save()
{
    if (m_path.isEmpty())
        return SaveAs();
    return SaveTo(m_path, m_format);
}

// Runs the table's own checks, then for a design file the design's checks, then the write. Path,
// format and the clean mark change only after the write has succeeded, so a failed Save As leaves
// the page with its former file and still marked as changed.
bool MagnetEditor::SaveTo(const QString& path, Format format)
{
    if (!Savable())
        return false;
    if (format == Format::Design)
        if (const auto problem = CheckDesign(Document())) {
            // Problems of a single part carry its index, counted from 0, and are told by the row
            // number the user sees; others concern the design as a whole and get no row.
            const QString where = problem->Part ? QStringLiteral("Row %1: ").arg(*problem->Part + 1) : QString();
            Warn(QStringLiteral("The magnets cannot be saved as a design file until this is fixed:\n%1%2")
                     .arg(where, QString::fromStdString(problem->Message)));
            return false;
        }
    if (!WriteFile(path, format))
        return false;
    m_path = QFileInfo(path).absoluteFilePath();
    m_format = format;
    ApplyLengthUnits();  // a magnet data file is shown in its own unit
    // Marks the present step as the saved one instead of clearing the stack, so the user can still
    // undo past a save, and the page then counts as changed.
    m_undo.setClean();
    // Needed even when the stack was clean already, as it signals nothing then, while the file's
    // name, format or display unit may be new.
    Refresh();
    emit saved(m_path);
    return true;
}

bool MagnetEditor::SaveAs()
{
    // Asked before the dialog too, so that nobody chooses a name for a table that cannot be saved;
    // SaveTo asks again for the plain Save.
    if (!Savable())
        return false;
    const QString suggestion = m_path.isEmpty()
                                   ? QDir::current().filePath(QStringLiteral("Magnets.") + Suffix(m_format))
                                   : m_path;
    // The file's own format first: the dialog starts with its filter.
    const QString filters = (m_format == Format::Design ? kDesignFilter + QStringLiteral(";;") + kMagnetDataFilter
                                                        : kMagnetDataFilter + QStringLiteral(";;") + kDesignFilter) +
                            QStringLiteral(";;All files (*)");
    QString path = m_platform.GetSaveFileName(this, QStringLiteral("Save Design or Magnet Data File"), suggestion, filters);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + Suffix(m_format);
    // The name says the format; another suffix keeps the file's own.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // "ring" has just become "ring.toml" for a design; "ring.TXT" is written as magnet data
    // whatever the page held, and "ring.dat" in the format it has now.
    const Format format = suffix == QLatin1String("toml") ? Format::Design
                          : suffix == QLatin1String("txt") ? Format::MagnetData
                                                           : m_format;
    return SaveTo(path, format);
}

// Writes a copy in the other format and leaves the page's path, format and clean mark alone, so a
// later Save still goes to the design's own file.
bool MagnetEditor::ExportMagnetData()
{
    if (!Savable())
        return false;
    MagnetDocument document;
    try {
        // Converted before the dialog opens: a design that does not fit the format is reported
        // without asking for a name first, and nothing is written.
        document = MagnetData();
    } catch (const InputError& e) {
        Warn(QStringLiteral("No magnet data file was written:\n%1").arg(QString::fromStdString(e.what())));
        return false;
    }
    // The suggestion is the design's own name with another suffix in the same folder: "ring.toml"
    // gives "ring.txt". An unsaved design gives "Magnets.txt" in the current folder.
    const QFileInfo own(m_path.isEmpty() ? QDir::current().filePath(QStringLiteral("Magnets")) : m_path);
    QString path = m_platform.GetSaveFileName(this, QStringLiteral("Export Magnet Data File"),
                                              own.absolutePath() + QLatin1Char('/') + own.completeBaseName() +
                                                  QStringLiteral(".txt"),
                                              kMagnetDataFilter + QStringLiteral(";;All files (*)"));
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".txt");
    try {
        OutputFile file;
        file.Open(QFile::encodeName(path).toStdString(), "magnet data file");
        file.Write(FormatMagnetDocument(document));
        file.Commit();
    } catch (const InputError& e) {
        Warn(QStringLiteral("No magnet data file was written:\n%1").arg(QString::fromStdString(e.what())));
        return false;
    }
    m_status->setText(QStringLiteral("Exported %1 (magnet data file, lengths in %2: read it in %2)")
                          .arg(QFileInfo(path).fileName(), UnitLabel(m_unit)));
    m_status->setVisible(true);
    return true;
}

// True means the caller may drop the present design: it has no changes, they were saved, or the
// user gave them up.
bool MagnetEditor::MaybeSave()
{
    if (!IsModified())
        return true;
    const QString name = m_path.isEmpty() ? QStringLiteral("The new magnets") : QFileInfo(m_path).fileName();
    switch (m_platform.AskUnsaved(
        this, QStringLiteral("%1: the magnets have changes that are not saved.\nSave them?").arg(name), Title())) {
    case UnsavedAnswer::Save:
        // Passes on the result of the save, so a failed write or a cancelled name dialog also
        // stops the caller from replacing the design.
        return Save();
    case UnsavedAnswer::Discard:
        return true;
    case UnsavedAnswer::Cancel:
        return false;
    }
    return false;
}

// Takes over the Units menu's choice. For a design with a file or edits only the display changes
// and the held lengths stay; for a magnet data file or an untouched new page the unit itself
// changes. Neither makes an undo step.
void MagnetEditor::SetUnits(Units units)
{
    m_units = units;
    m_shownUnit = units.Length;
    // A magnet data file's lengths are in the chosen unit; so are those of a design not begun.
    const bool untouched = m_path.isEmpty() && m_undo.count() == 0;
    if (m_format == Format::MagnetData || untouched)
        ApplyUnit(units.Length);
    ApplyLengthUnits();
    Refresh();
}

void MagnetEditor::SetLineDataOn(bool on)
{
    // Stops a tick that already matches the state, such as one set by the program, from making a
    // command.
    if (on == m_lineData)
        return;
    m_undo.push(new FunctionCommand(
        on ? QStringLiteral("Add the line data") : QStringLiteral("Remove the line data"),
        [this, on] { ApplyLineData(on); }, [this, on] { ApplyLineData(!on); }));
}

void MagnetEditor::ApplyLineData(bool on)
{
    m_lineData = on;
    // The box is being set to follow the state, also in the middle of an undo. Its toggled signal
    // must not lead back to SetLineDataOn, whose task is to push a command, and a stack cannot
    // take one while it is undoing.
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
    // The column stays, so going from row to row with the buttons keeps the user in the same
    // column; without a current cell it is the first.
    const int column = std::max(0, m_magnetView->currentIndex().column());
    m_magnetView->setCurrentIndex(m_magnets.index(row, column));
}

void MagnetEditor::OnAdd()
{
    const int n = m_magnets.rowCount();
    // The new row is worked out from the last one, whatever row is selected; an empty table passes
    // nullptr.
    const Part row = NextPart(n > 0 ? &m_magnets.At(n - 1) : nullptr);
    m_magnets.PushInsert(n, row, QStringLiteral("Add row %1").arg(n + 1));
    SelectRow(n);
}

void MagnetEditor::OnAddIron()
{
    const int n = m_magnets.rowCount();
    m_magnets.PushInsert(n, NextIron(m_magnets.Rows()), QStringLiteral("Add iron as row %1").arg(n + 1));
    SelectRow(n);
}

// Replaces the selected part's outline by the rectangle around it, as one undoable step. A magnet
// goes through AsRectangle, and only when it has an outline. An iron keeps an outline, now the
// corners of its own box, because its rectangle is told from its corners by IsRectangle.
void MagnetEditor::OnMakeRectangle()
{
    const int i = CurrentRow();
    if (i < 0)
        return;
    if (const auto* magnet = std::get_if<MagnetPart>(&m_magnets.At(i))) {
        if (!magnet->Outline.empty())
            m_magnets.PushSet(i, AsRectangle(*magnet), QStringLiteral("Make row %1 a rectangle").arg(i + 1));
        return;
    }
    if (!std::holds_alternative<IronPart>(m_magnets.At(i)))
        return;
    // A copy, so that the box is taken from the old outline and the table changes only through the
    // command.
    IronPart iron = std::get<IronPart>(m_magnets.At(i));
    const PartBox b = BoxOf(iron);
    iron.Outline = RectangleOutline(b.RInner, b.ROuter, b.ZBottom, b.ZTop);
    m_magnets.PushSet(i, iron, QStringLiteral("Make row %1 a rectangle").arg(i + 1));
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
    // Deleting the last of four rows (i = 3) selects index 2; otherwise the row that moved up is
    // selected. When the table is empty now, the index is -1 and SelectRow ignores it.
    SelectRow(std::min(i, m_magnets.rowCount() - 1));
}

void MagnetEditor::OnMoveUp()
{
    const int i = CurrentRow();
    // Covers both no selection (-1) and the first row (0), which has nothing above it. The
    // selection then goes along with the moved row, so repeated clicks carry the same part on.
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
    // Starts as a copy of the last point, so that a series of points with one coordinate in common
    // needs just the other one typed.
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

// The remark on the text being typed, if there is one, replaces the list of problems: it concerns
// what the user is doing now. The list returns once m_typing is cleared.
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

// Brings everything the page shows into line with its state. It runs after nearly every signal, so
// it must not edit m_magnets, m_points or the undo stack: that would signal again and call it from
// within itself. The pointers to the selected part taken below also hold only as long as the rows
// stay as they are.
void MagnetEditor::Refresh()
{
    // The file's name with what it is and the unit of its lengths.
    const QString unit = UnitLabel(m_unit);
    const QString name = m_path.isEmpty()
                             ? QStringLiteral("New design (lengths in %1)").arg(unit)
                             : FileNameWithUnit(QFileInfo(m_path).fileName(), m_format == Format::Design, m_unit);
    m_fileLabel->setText(IsModified() ? name + QStringLiteral(" \u2014 changed since saved") : name);
    m_fileLabel->setToolTip(m_path.isEmpty() ? QStringLiteral("Not saved yet") : QDir::toNativeSeparators(m_path));
    // The design's own unit; the cells may show another (the Units menu's).
    m_unitLabel->setText(DisplayUnit() == m_unit ? QStringLiteral("Lengths in %1").arg(unit)
                                                 : QStringLiteral("Lengths in %1, shown in %2")
                                                       .arg(unit, UnitLabel(DisplayUnit())));
    // Matches the names MakeDesignRow gave the menu's entries, so each conversion but the one to
    // the present unit can be chosen.
    for (QAction* a : m_convert->menu()->actions())
        a->setEnabled(a->objectName() != QStringLiteral("ConvertTo_") + unit);
    if (!m_temperatureEdit->hasFocus())
        m_temperatureEdit->setText(QString::fromStdString(RoundTripNumber(m_temperature)));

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
    // The selected iron's lists, or a polygon magnet's corners; nothing to show for another kind.
    const auto* iron = row >= 0 && row < n ? std::get_if<IronPart>(&m_magnets.At(row)) : nullptr;
    const auto* polygon = row >= 0 && row < n ? std::get_if<MagnetPart>(&m_magnets.At(row)) : nullptr;
    if (polygon && polygon->Outline.empty())
        polygon = nullptr;
    // Must come before m_bh.Editable() is asked below, which answers for the row set here. -1
    // empties a list.
    m_outline.SetRow(iron || polygon ? row : -1);
    m_bh.SetRow(iron ? row : -1);
    m_ironGroup->setVisible(iron != nullptr || polygon != nullptr);
    m_bhBox->setVisible(iron != nullptr);
    if (polygon) {
        const QString magnetName =
            polygon->Name.empty() ? QString() : QStringLiteral(" \"%1\"").arg(QString::fromStdString(polygon->Name));
        m_ironGroup->setTitle(QStringLiteral("Polygon magnet, row %1%2").arg(row + 1).arg(magnetName));
        m_ironShape->setText(QStringLiteral("An outline of %1 points; choose another kind in the table, or make it "
                                            "the rectangle around it")
                                 .arg(polygon->Outline.size()));
        m_makeRectangle->setEnabled(true);
    }
    if (iron) {
        const QString ironName = iron->Name.empty() ? QString() : QStringLiteral(" \"%1\"").arg(QString::fromStdString(iron->Name));
        m_ironGroup->setTitle(QStringLiteral("Iron, row %1%2").arg(row + 1).arg(ironName));
        const bool rectangle = IsRectangle(iron->Outline);
        m_ironShape->setText(rectangle ? QStringLiteral("A rectangle: type its sides in the table, or add a point "
                                                        "to make it an outline")
                                       : QStringLiteral("An outline of %1 points").arg(iron->Outline.size()));
        // Nothing to do for an iron that is a rectangle already, and no box to take from one
        // without corners.
        m_makeRectangle->setEnabled(!rectangle && !iron->Outline.empty());
        // The B-H list is for iron with a table of its own ("B-H table" in the material cell).
        m_bhBox->setEnabled(m_bh.Editable());
        m_bhBox->setToolTip(m_bh.Editable() ? QString()
                                             : QStringLiteral("Choose \"%1\" as the material to give the iron a B-H "
                                                              "table of its own").arg(QString::fromLatin1(kBHTableText)));
    }
    m_deletePoint->setEnabled(m_lineData && m_pointView->currentIndex().isValid());

    ShowProblems();
    // Overlaps among the rectangular sections: a magnet data file adds their fields, a design
    // file refuses them.
    Magnet rectangles;
    // Iron is left out of this check, so the index of a section is not its row. With a magnet, an
    // iron and a magnet, rowOf is {0, 2}, and an overlap of sections 0 and 1 reads "rows 1 and 3".
    std::vector<int> rowOf;
    for (int i = 0; i < n; ++i) {
        const Part& part = m_magnets.At(i);
        if (std::holds_alternative<IronPart>(part))
            continue;
        const PartBox b = BoxOf(part);
        // Each part counts with the box around it, in the design's own unit; the same unit for all
        // is enough to compare them.
        rectangles.Coils.push_back({b.ZBottom, b.ZTop, b.RInner, b.ROuter, 1, 1, 0});
        rowOf.push_back(i);
    }
    QStringList overlaps;
    for (const Overlap& o : FindOverlaps(rectangles, kListedProblems + 1))
        overlaps.append(QStringLiteral("rows %1 and %2").arg(rowOf[o.First] + 1).arg(rowOf[o.Second] + 1));
    // The search was allowed one overlap more than is listed. If a ninth was found, it is replaced
    // by "..." to say that the list goes on.
    if (overlaps.size() > kListedProblems)
        overlaps.back() = QStringLiteral("...");
    const QString overlapText = m_format == Format::MagnetData
                                    ? QStringLiteral("Magnets overlap (allowed: their fields add): %1")
                                    : QStringLiteral("Parts overlap (a design file cannot hold this): %1");
    m_overlaps->setText(overlaps.isEmpty() ? QString() : overlapText.arg(overlaps.join(QStringLiteral(", "))));
    m_overlaps->setVisible(!overlaps.isEmpty());
    const QStringList warnings = m_magnets.Warnings();
    m_warnings->setText(warnings.isEmpty() ? QString()
                                           : QStringLiteral("Warning: %1").arg(ListProblems(warnings)));
    m_warnings->setVisible(!warnings.isEmpty());
    // The status text is left as it is by a refresh and stays until it is replaced or Open or
    // NewDesign clears it; here only an empty line is hidden.
    m_status->setVisible(!m_status->text().isEmpty());
    m_magnetView->verticalHeader()->viewport()->update();

    // The drawing in the display unit, as the cells.
    const LengthUnit shown = DisplayUnit();
    const auto toShown = [this, shown](double v) { return ConvertLength(v, m_unit, shown); };
    PreviewInputs in;
    for (const Part& part : m_magnets.Rows()) {
        const PartBox b = BoxOf(part);
        PreviewMagnet p{toShown(b.ZBottom), toShown(b.ZTop), toShown(b.RInner), toShown(b.ROuter), SignOf(part),
                        KindOf(part), OutlineOf(part).Corners};
        // The corners come in the design's unit like the box and need the same conversion, or
        // outline and box would be drawn at different scales.
        for (auto& corner : p.Outline)
            corner = {toShown(corner[0]), toShown(corner[1])};
        // A polygon, or a rectangle at an angle, as the drawings of the field show it.
        if (const auto body = BodyOf(part);
            body && KindOf(part) == PartKind::RadialMagnet && (!p.Outline.empty() || body->Uz != 0)) {
            p.Shaped = true;
            // A part whose sign is 0 keeps its shape but gets no direction.
            if (SignOf(part) != 0)
                p.Ur = body->Ur, p.Uz = body->Uz;
        }
        in.Magnets.push_back(std::move(p));
    }
    // May be -1 when no row is current.
    in.Selected = row;
    in.LengthUnit = std::string(Label(shown));
    m_preview->SetInputs(std::move(in));
    // A longer number (a new NI) widens the table; the drawing gives way.
    FitTableWidth(true);
}
