#pragma once
// The "Magnets" page: the parts of a design as a table a designer fills in with kinds, materials
// and sizes, the design's temperature and unit, the optional line-data start points, and a
// cross-section of the parts. It opens design files and magnet data files (told apart by their
// content, as every front end does); Save writes the file in the format it was opened in, Save
// As in the format its name says (.toml a design file, .txt a magnet data file), and "Export
// magnet data file" writes a magnet data file beside a design, where the design allows one.
// Every edit can be undone. Values are checked as they are typed; a file is saved only when no
// row has a problem, whole or not at all. A magnet data file has no unit: its lengths are taken
// in the Units menu's length unit, which is also the unit of a new design. A design file keeps
// its own unit; the menu's is the unit its lengths are shown and typed in.
// The selected iron part's outline and B-H table are edited as point lists below the parts.

#include "editor/IronPointModel.h"
#include "editor/MagnetTableModel.h"
#include "editor/StartPointModel.h"
#include "model/data/Design.h"
#include "model/data/MagnetDocument.h"
#include "model/data/Units.h"

#include <optional>
#include <string>

#include <QUndoStack>
#include <QWidget>

class CellDelegate;
class QLayout;
class Platform;
class PreviewCanvas;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;

class MagnetEditor : public QWidget {
    Q_OBJECT
public:
    explicit MagnetEditor(Platform& platform, QWidget* parent = nullptr);
    ~MagnetEditor() override;

    static QString Title() { return QStringLiteral("Magnets"); }

    // The two kinds of file the page reads and writes.
    enum class Format { Design, MagnetData };

    // Reads a design file or a magnet data file into the tables, outside the undo history. A file
    // the reader refuses shows the reader's message and leaves the tables as they were: false.
    bool Open(const QString& path);
    // An empty design in the Units menu's length unit, not yet saved (after the question about
    // unsaved edits; false when cancelled).
    bool NewDesign();
    // Writes the file the tables came from, in its format (Save As when there is none). Refused
    // with a message while a row has a problem, or when a magnet data file cannot hold a part
    // (naming it); the earlier file stays as it was when writing fails. After a save, `saved`
    // names the file.
    bool Save();
    bool SaveAs();
    // Writes a magnet data file of the design to a file the user names, leaving the page's own
    // file as it is; refused, naming the part, when the design holds one such a file cannot.
    bool ExportMagnetData();
    // Before unsaved edits would be lost: asks whether to save them, discard them or cancel.
    // True when the caller may go on (nothing unsaved, saved, or discarded).
    bool MaybeSave();

    bool IsModified() const { return !m_undo.isClean(); }
    // The absolute name of the file, empty before the first Open or Save.
    const QString& FilePath() const { return m_path; }
    Format FileFormat() const { return m_format; }
    // The design the tables hold, and its magnet data file (InputError naming the part it
    // cannot hold).
    Design Document() const;
    MagnetDocument MagnetData() const;

    // The Units menu's choice: the unit of a new design and of a magnet data file's lengths (a
    // design file keeps its own), and the unit every length cell shows and reads.
    void SetUnits(Units units);
    const Units& CurrentUnits() const { return m_units; }
    LengthUnit DesignUnit() const { return m_unit; }
    // The unit the cells show: the menu's for a design file, a magnet data file's own; the
    // design's until the menu has said.
    LengthUnit DisplayUnit() const;
    double DesignTemperature() const { return m_temperature; }
    // Undoable edits of the design as a whole: its temperature, and its unit with every length
    // scaled so that the parts stay the same size.
    void SetDesignTemperature(double celsius);
    void ConvertUnit(LengthUnit unit);

    // Whether the file gets a line-data section; an undoable edit.
    bool LineDataOn() const { return m_lineData; }
    void SetLineDataOn(bool on);

    MagnetTableModel& Magnets() { return m_magnets; }
    StartPointModel& Points() { return m_points; }
    IronPointModel& IronOutline() { return m_outline; }
    IronPointModel& IronBH() { return m_bh; }
    QUndoStack& UndoStack() { return m_undo; }
    QTableView* MagnetView() const { return m_magnetView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

public slots:
    void OnOpen();
    void OnAdd();
    void OnAddIron();
    void OnMakeRectangle();
    void OnDuplicate();
    void OnDelete();
    void OnMoveUp();
    void OnMoveDown();
    void OnAddPoint();
    void OnDeletePoint();

signals:
    // A file was written; the computing pages read the magnet from it from now on.
    void saved(const QString& path);
    void modifiedChanged(bool modified);
    // "B-H Curve" of the iron part selected: its curve to be shown, `label` naming the part.
    void bhCurveRequested(const QString& label, const IronPart& iron);

private:
    // The parts of the editor, made in this order: the file row with undo and redo, the magnet
    // table and the line data with their buttons and checks, the splitter with the preview, the
    // keys, and the models' changes that refresh the page.
    QLayout* MakeFileRow();
    QWidget* MakeTables();
    void LayOut(QLayout* top, QWidget* tables);
    void ConnectKeys();
    void ConnectCellChecks(CellDelegate* delegate);
    void ConnectModels();

    int CurrentRow() const;
    void SelectRow(int row);
    void ApplyLineData(bool on);
    // Whether no row has a problem; otherwise says which and returns false.
    bool Savable();
    // Saves to `path` in `format`, which become the page's file when it is written.
    bool SaveTo(const QString& path, Format format);
    // Writes the tables to `path` in `format`, whole or not at all; says why when it cannot.
    bool WriteFile(const QString& path, Format format);
    // The tables, unit and temperature set from a design, outside the undo history.
    void ApplyDesign(const Design& design);
    void ApplyUnit(LengthUnit unit);
    void ApplyLengthUnits();
    QWidget* MakeIronGroup();
    // The room of the checks' messages, of a fixed height.
    QWidget* MakeMessageArea();
    // A point list with its buttons: Add, Delete, Move Up, Move Down (named `prefix` + those).
    QWidget* MakePointList(IronPointModel& model, QTableView*& view, const QString& title, const char* prefix);
    void ApplyTemperature(double celsius);
    void OnTemperatureTyped();
    QLayout* MakeDesignRow();
    void Refresh();
    // Splits the page between the table and the drawing; with `growOnly`, only when the table
    // needs more room than it has.
    void FitTableWidth(bool growOnly);
    void ShowProblems();
    void Warn(const QString& text);
    QPushButton* MakeButton(const QString& text, const char* name);

    Platform& m_platform;
    QUndoStack m_undo;
    MagnetTableModel m_magnets;
    StartPointModel m_points;
    bool m_lineData = false;
    QString m_path;
    // The design file's text as last read or written: its comments go into the next save.
    std::string m_commentedText;
    Format m_format = Format::Design;
    LengthUnit m_unit = LengthUnit::Centimetre;
    double m_temperature = 20;
    // The design's parameters, the expressions that gave its numbers and its [solve] keys, which
    // no cell edits: kept from the file for the next save.
    Design m_kept;
    Units m_units;
    std::optional<LengthUnit> m_shownUnit;  // the menu's, once it has said
    IronPointModel m_outline;
    IronPointModel m_bh;
    QString m_typing;  // the reason the text being typed would be marked or refused

    QLabel* m_fileLabel = nullptr;
    QTableView* m_magnetView = nullptr;
    QTableView* m_pointView = nullptr;
    QGroupBox* m_lineGroup = nullptr;
    QGroupBox* m_ironGroup = nullptr;
    QTableView* m_outlineView = nullptr;
    QTableView* m_bhView = nullptr;
    QWidget* m_bhBox = nullptr;
    QLabel* m_ironShape = nullptr;
    QPushButton* m_makeRectangle = nullptr;
    QPushButton* m_showBH = nullptr;
    QLabel* m_problems = nullptr;
    QLabel* m_overlaps = nullptr;
    QLabel* m_warnings = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_unitLabel = nullptr;
    QLineEdit* m_temperatureEdit = nullptr;
    QPushButton* m_convert = nullptr;
    PreviewCanvas* m_preview = nullptr;
    QSplitter* m_splitter = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_undoButton = nullptr;
    QPushButton* m_redoButton = nullptr;
    QPushButton* m_duplicate = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QPushButton* m_deletePoint = nullptr;
};
