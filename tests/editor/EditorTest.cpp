// The magnet editor as a user drives it: typed cells, buttons, the undo history, files opened
// and saved, and the answers to its questions.

#include "FakePlatform.h"

#include "drawing/MagnetPreview.h"
#include "editor/MagnetEditor.h"
#include "editor/PartRow.h"
#include "editor/PreviewCanvas.h"
#include "editor/CellDelegate.h"
#include "model/data/DesignComments.h"
#include "model/data/DesignFile.h"
#include "model/data/MagnetDocument.h"
#include "model/field/FieldEvaluator.h"
#include "model/data/Materials.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QComboBox>
#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>

#include <clocale>
#include <cmath>
#include <functional>
#include <memory>

namespace {

using C = MagnetTableModel::Column;

// Gives back the raw bytes. Without QIODevice::Text no line ending is translated, so two files
// compare byte for byte. A file that cannot be opened reads as empty, the same as an empty file,
// so a test that needs the file to be absent asks QFile::exists instead.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Reads a saved file with the model's own reader and not through the editor, so a test sees what
// is on the disk and not what the tables still hold. QFile::encodeName turns the path into the
// platform's file name encoding before it becomes a std::string.
MagnetDocument ReadBack(const QString& path) { return ReadMagnetDocument(QFile::encodeName(path).toStdString()); }

// Counts the pixels of exactly this colour, with the alpha byte masked off both sides. A pixel
// blended at an antialiased edge does not match, so the tests ask for "more than 100" and not for
// an exact area. Zero is the one count they compare exactly, to show that a colour is absent.
int CountColour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                ++n;
    return n;
}

}  // namespace

// Drives a real MagnetEditor against a FakePlatform, which hands out prepared answers to the file
// and unsaved-changes questions and records the messages shown. Qt Test runs each private slot as
// a test, with init() before it and cleanup() after it, so no table, undo history or file carries
// over from one test to the next. A slot whose name ends in _data supplies the rows for the test
// of the same name. The helpers stand in the plain private section so that Qt Test does not run
// them as tests.
class EditorTest : public QObject {
    Q_OBJECT

private:
    // The order of these three members matters: the editor is built on a reference to the platform
    // and works on files in the directory. Members are destroyed in reverse order, so the editor
    // goes first even when cleanup() has not run.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<MagnetEditor> m_editor;

    QString Path(const QString& name) const { return m_dir->filePath(name); }
    MagnetTableModel& Table() { return m_editor->Magnets(); }
    // The cell as the user typed it (an undoable edit); false when the cell refused the text.
    bool Type(int row, int column, const QString& text)
    {
        // Goes straight to the model, past the view and its cell editor. True means the text was
        // taken, not that the value is valid: an inner radius of -1 is taken and marked as a
        // problem, while a Br of -1 is refused. Tests that care about the difference also look at
        // CheckText() or Problems().
        return Table().setData(Table().index(row, column), text, Qt::EditRole);
    }
    // Reads the display role, which is the text on screen. It can differ from the edit role: a
    // value inherited from the grade or the design is displayed, while its edit text is empty.
    QString Cell(int row, int column) { return Table().index(row, column).data().toString(); }
    // Finds the widget by its objectName, so these names tie the editor to its tests: renaming a
    // button there makes this return null, and the callers use the result without a check.
    QPushButton* Button(const char* name) { return m_editor->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QLabel* Label(const char* name) { return m_editor->findChild<QLabel*>(QString::fromLatin1(name)); }
    QString Kinds()
    {
        // Joins the kind column from top to bottom, so a single comparison covers the number of
        // rows, their order and their kinds.
        QStringList kinds;
        for (int r = 0; r < Table().rowCount(); ++r)
            kinds.append(Cell(r, C::KindColumn));
        return kinds.join(QStringLiteral(", "));
    }
    void WriteText(const QString& name, const QByteArray& text)
    {
        // Writes the bytes as given, replacing a file of that name. QVERIFY returns from the
        // function it stands in, so a failed open is recorded here and ends this helper, but the
        // calling test goes on to its next line.
        QFile f(Path(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // The NI the row's magnet stands for at the design's temperature.
    double NIOf(int row)
    {
        // Works for magnet rows alone: std::get throws std::bad_variant_access when the row holds
        // a coil, a sphere or iron. The sign carries the direction, so a magnet toward -z gives a
        // negative number.
        return SignedNI(std::get<MagnetPart>(Table().At(row)), m_editor->DesignTemperature());
    }

    // The example's two magnets, typed in from an empty editor, with two start points.
    void TypeExample()
    {
        // The cells are then filled from left to right as listed in columns, and the order matters
        // for two of them. Typing N42 sets Br to the grade's value, and typing 1.2 after it turns
        // the material to Custom; the other way round the grade would overwrite the 1.2.
        Button("AddMagnet")->click();
        Button("AddMagnet")->click();
        QCOMPARE(Table().rowCount(), 2);
        const int columns[] = {C::ZFrom,          C::ZTo,       C::InnerRadius,     C::OuterRadius,
                               C::MaterialColumn, C::Remanence, C::DirectionColumn, C::Slices};
        // The second row passes through an invalid state: its inner radius becomes 5 while the
        // outer radius is still the new magnet's 1. That is marked but not refused, so Type()
        // still returns true, and the outer radius of 10 typed next puts it right.
        const QStringList rows[] = {{"-5", "5", "0", "3", "N42", "1.2", "\u2212z", "40"},
                                    {"-5", "5", "5", "10", "N42", "1.2", "+z", "40"}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                QVERIFY2(Type(r, columns[c], rows[r][c]), qPrintable(rows[r][c]));
        // The line data is switched on before points are added. It starts without points here, so
        // the two clicks make rows 0 and 1; column 0 is r and column 1 is z.
        m_editor->SetLineDataOn(true);
        Button("AddPoint")->click();
        Button("AddPoint")->click();
        auto& points = m_editor->Points();
        QVERIFY(points.setData(points.index(0, 0), "5.5"));
        QVERIFY(points.setData(points.index(0, 1), "0.1"));
        QVERIFY(points.setData(points.index(1, 0), "6.5"));
        QVERIFY(points.setData(points.index(1, 1), "0.1"));
    }

private slots:
    // QTEST_MAIN has built the QApplication by now, and on Unix that takes the locale from the
    // environment. Under a locale with a decimal comma the C library's number functions would then
    // read and write "1,2", so the numeric part is put back to "C" once for the whole run.
    void initTestCase() { std::setlocale(LC_NUMERIC, "C"); }

    void init()
    {
        // Runs before each test and each data row. The tests work on copies in a fresh directory,
        // so saving over MagData1.txt never touches the examples in the source tree, and a later
        // comparison with the originals stays meaningful.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        for (const char* name : {"MagData1.txt", "MagData1.toml", "PotMagnet.toml"})
            QVERIFY(QFile::copy(QStringLiteral(MORVANT_EXAMPLES "/") + name, Path(name)));
        // The platform has to exist before the editor, which takes it by reference in its
        // constructor.
        m_platform = std::make_unique<FakePlatform>();
        m_editor = std::make_unique<MagnetEditor>(*m_platform);
        m_editor->resize(900, 560);
        m_editor->show();
        // Waits until the window is really on screen. The isVisible() checks, the grabbed images
        // and the key clicks depend on a shown and laid out window. When a check in init() fails,
        // Qt Test does not run the test function.
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    }

    void cleanup()
    {
        // Takes things down in the reverse of init(): the editor while the platform it refers to
        // still exists, and the directory with its files last.
        m_editor.reset();
        m_platform.reset();
        m_dir.reset();
    }

    void gradesSetBrTypedBrIsCustomAndDirectionSetsTheSign()
    {
        // A new row comes with a grade, so each cell already has a value. The design is at 20
        // degrees here, where the grade's Br is its nominal 1.305 T, so NI can be compared without
        // a temperature correction.
        Button("AddMagnet")->click();
        // A new magnet is an N42 toward +z.
        QCOMPARE(Cell(0, C::MaterialColumn), QStringLiteral("N42"));
        QCOMPARE(Cell(0, C::Remanence), QStringLiteral("1.305"));
        QCOMPARE(Cell(0, C::DirectionColumn), QStringLiteral("+z"));
        QCOMPARE(NIOf(0), NIOfRemanence(1.305, Direction::PlusZ));

        QVERIFY(Type(0, C::MaterialColumn, "SmCo 2:17 (30)"));
        // Choosing a grade replaces Br with that grade's nominal value. The direction then changes
        // the sign of NI and nothing else, which the next check states by negating the +z value.
        QCOMPARE(Cell(0, C::Remanence), QStringLiteral("1.09"));
        QVERIFY(Type(0, C::DirectionColumn, "\u2212z"));
        QCOMPARE(NIOf(0), -NIOfRemanence(1.09, Direction::PlusZ));
        // The NI column shows what the file will hold, and cannot be typed into.
        QCOMPARE(Cell(0, C::NI), QString::fromStdString(RoundTripNumber(NIOf(0))));
        QVERIFY(!(Table().flags(Table().index(0, C::NI)) & Qt::ItemIsEditable));
        // The read-only flag alone would stop only the view; the model has to refuse setData() on
        // this cell as well.
        QVERIFY(!Type(0, C::NI, "5"));

        QVERIFY(Type(0, C::Remanence, "1.2"));
        QCOMPARE(Cell(0, C::MaterialColumn), QStringLiteral("Custom"));
        // A worked value for the conversion: 1.2 T is 12000 gauss, and 12000 / (0.4 pi) is
        // 9549.2965855 A/cm, negative because the magnet still points toward -z. The first check
        // compares doubles exactly; the second compares with a number written out, so an error
        // shared by both formulas would still show.
        QCOMPARE(NIOf(0), -12000 / (0.4 * M_PI));
        QVERIFY(std::fabs(NIOf(0) + 9549.2965855137201) < 1e-9);
        // Custom keeps the typed Br.
        QVERIFY(Type(0, C::MaterialColumn, "Custom"));
        // Choosing Custom differs from choosing a grade: it has no nominal value to put in, so Br
        // stays at 1.2. N52, chosen after it, brings its own 1.455 T, which the tooltip names.
        QCOMPARE(Cell(0, C::Remanence), QStringLiteral("1.2"));
        QVERIFY(Table().index(0, C::MaterialColumn).data(Qt::ToolTipRole).toString().contains("typed"));
        QVERIFY(Type(0, C::MaterialColumn, "N52"));
        QVERIFY(Table().index(0, C::MaterialColumn).data(Qt::ToolTipRole).toString().contains("nominal Br 1.455 T"));

        // A magnet of Br 0 still has a direction, and the file keeps it (NI -0).
        QVERIFY(Type(0, C::Remanence, "0"));
        // With Br 0 the direction can no longer be told from the size of NI, only from the sign of
        // its zero. A double keeps -0 apart from 0, but == treats them as equal, so the last check
        // compares the text of the NI cell and not its value.
        QVERIFY(Type(0, C::DirectionColumn, "+z"));
        QCOMPARE(Cell(0, C::DirectionColumn), QStringLiteral("+z"));
        QVERIFY(Type(0, C::DirectionColumn, "\u2212z"));
        QCOMPARE(Cell(0, C::DirectionColumn), QStringLiteral("\u2212z"));
        QCOMPARE(Cell(0, C::NI), QStringLiteral("-0"));
    }

    // The direction cell takes degrees from +z toward +r, shows the number it was given, and a
    // word again puts the word back.
    void directionTakesAnAngleInDegrees()
    {
        Button("AddMagnet")->click();
        // Kept to show at the end that going to an angle and back to a word restores the very same
        // NI, with no rounding left over from the angle.
        const double ni = NIOf(0);
        // Its list offers the words and takes a number typed in.
        QVERIFY(Table().index(0, C::DirectionColumn).data(kOpenChoiceRole).toBool());
        QVERIFY(Type(0, C::DirectionColumn, "30"));
        QCOMPARE(Cell(0, C::DirectionColumn), QStringLiteral("30"));
        // The kind cell names the angle, and typing back the text it shows must be accepted;
        // otherwise opening and closing that cell's editor unchanged would give an error.
        QCOMPARE(Cell(0, C::KindColumn), QStringLiteral("magnet at 30\u00b0"));
        QVERIFY(Type(0, C::KindColumn, "magnet at 30\u00b0"));
        QVERIFY(!Type(0, C::DirectionColumn, "400"));
        QVERIFY(!Type(0, C::DirectionColumn, "up"));
        // CheckText() answers what setData() would do without doing it, and gives a reason. It
        // comes back empty for good text, so the result is tested before its Reason is read.
        const auto refused = Table().CheckText(Table().index(0, C::DirectionColumn), QStringLiteral("up"));
        QVERIFY(refused && refused->Reason.contains("an angle in degrees"));
        // Two refused texts have gone by, 400 and "up"; the cell must still hold the last good
        // value, 30.
        QCOMPARE(Cell(0, C::DirectionColumn), QStringLiteral("30"));
        QVERIFY(Type(0, C::DirectionColumn, "+z"));
        QCOMPARE(Cell(0, C::DirectionColumn), QStringLiteral("+z"));
        // Compares the doubles exactly with the value saved before the angle was typed.
        QCOMPARE(NIOf(0), ni);
    }

    // Every example design opens as its file says and, saved unchanged, is written as the
    // command line writes it, the comments kept; opened and saved again, the same bytes. (The
    // writer gives every key, so a file that leaves out a default gains it, and [parameters] come
    // in the order the reader gives them.)
    void everyExampleDesignSavedUnchangedIsTheSameFile()
    {
        const QStringList names = QDir(QStringLiteral(MORVANT_EXAMPLES)).entryList({QStringLiteral("*.toml")}, QDir::Files);
        // Guards the loop below. If the examples folder were not found the list would be empty,
        // and the test would pass without having opened a single file.
        QVERIFY(names.size() >= 5);
        for (const QString& name : names) {
            // The prefix keeps this copy apart from the examples init() has already placed in the
            // directory. QFile::copy does not overwrite, so a leftover of the same name is removed
            // first.
            const QString original = QStringLiteral(MORVANT_EXAMPLES "/") + name, copy = Path(QStringLiteral("copy-") + name);
            QFile::remove(copy);
            QVERIFY(QFile::copy(original, copy));
            QVERIFY2(m_editor->Open(copy), qPrintable(name));
            // The expected design is read from the original with the reader itself, so the check
            // on the next line compares the editor with a result that did not pass through it.
            const Design file = ReadDesignFile(QFile::encodeName(original).toStdString());
            QVERIFY2(m_editor->Document() == file, qPrintable(name));
            QVERIFY2(m_editor->Save(), qPrintable(name));
            const QByteArray text = ReadAll(original);
            // The expected bytes are built from the same two steps the model offers:
            // FormatDesign() writes the design and KeepComments() puts the comments of the
            // original text back. The file need not equal the original, which may leave out
            // defaults.
            QCOMPARE(ReadAll(copy), QByteArray::fromStdString(KeepComments(text.toStdString(), FormatDesign(file))));
            // The second round starts from a file the editor wrote. Saving it must give the same
            // bytes again, or a file would drift a little further with each save.
            const QByteArray saved = ReadAll(copy);
            QVERIFY2(m_editor->Open(copy) && m_editor->Document() == file, qPrintable(name));
            QVERIFY2(m_editor->Save(), qPrintable(name));
            QVERIFY2(ReadAll(copy) == saved, qPrintable(name));
        }
        // Looked at once after the loop, so it covers each design opened and saved: none of them
        // may have caused a message.
        QVERIFY(m_platform->messages.isEmpty());
    }

    // A polygon magnet: its kind named as such, its box read-only, its corners edited in the
    // outline list; made the rectangle of its box and a polygon again, every step undone.
    void aPolygonMagnetIsEditedByItsCorners()
    {
        QVERIFY(QFile::copy(QStringLiteral(MORVANT_EXAMPLES "/cone-magnet.toml"), Path("cone.toml")));
        QVERIFY(m_editor->Open(Path("cone.toml")));
        // Kept for the end of the test, where undoing each step has to lead back to exactly this
        // design.
        const Design opened = m_editor->Document();
        QCOMPARE(Kinds(), QStringLiteral("polygon magnet, magnet at 30\u00b0"));
        QCOMPARE(Cell(0, C::OuterRadius), QStringLiteral("10"));
        // Row 0 is the polygon, whose box is computed from its corners, so its four sides are
        // locked. Row 1 is a rectangle at an angle, and its sides are its real data, so they stay
        // editable.
        for (int c : {C::ZFrom, C::ZTo, C::InnerRadius, C::OuterRadius}) {
            QVERIFY(!(Table().flags(Table().index(0, c)) & Qt::ItemIsEditable));
            QVERIFY(Table().flags(Table().index(1, c)) & Qt::ItemIsEditable);
        }
        QVERIFY(Table().index(0, C::ZTo).data(Qt::ToolTipRole).toString().contains("outline of 4 points"));
        // Selecting the row fills the outline list. IronOutline() edits whichever part is
        // selected, so this has to come before the point edits below.
        m_editor->MagnetView()->setCurrentIndex(Table().index(0, C::Name));
        auto* group = m_editor->findChild<QGroupBox*>(QStringLiteral("IronPart"));
        QVERIFY(group->isVisible());
        QCOMPARE(group->title(), QStringLiteral("Polygon magnet, row 1 \"cone\""));
        // Polygon magnets and iron share one panel. Its B-H table belongs to iron, so it has to be
        // hidden while a magnet is selected.
        QVERIFY(!m_editor->findChild<QTableView*>(QStringLiteral("BHTable"))->isVisible());
        // Writes a picture of the window when the environment variable names a file; in an
        // ordinary run it is unset and this is skipped. The events are processed after the resize
        // so that the new layout is done before the picture is taken.
        if (const QString out = qEnvironmentVariable("MORVANT_EDITOR_POLYGON_SHOT"); !out.isEmpty()) {
            m_editor->resize(1350, 720);
            QApplication::processEvents();
            m_editor->grab().save(out);
        }
        IronPointModel& outline = m_editor->IronOutline();
        QCOMPARE(outline.rowCount(), 4);
        // Column 0 is r. Corner 1 carried the largest r, so moving it from 10 to 12 has to widen
        // the box shown in the table as well.
        QVERIFY(outline.setData(outline.index(1, 0), "12"));
        QCOMPARE(Cell(0, C::OuterRadius), QStringLiteral("12"));
        // Inserting after corner 1 puts the new point halfway to the next corner: between (12, 0)
        // and (4, 8) that is (8, 4), the third point of the list expected below.
        outline.Insert(1);
        QCOMPARE(std::get<MagnetPart>(Table().At(0)).Outline,
                 (Outline{{0, 0}, {12, 0}, {8, 4}, {4, 8}, {0, 8}}));
        // A crossing outline is marked where the box is shown, naming the outline.
        outline.Move(0, 1);
        QVERIFY2(Table().Problems().value(0).startsWith("Row 1, outline: magnet \"cone\": point "), qPrintable(Table().Problems().join('|')));
        // A move between neighbours swaps the two, so doing the same move a second time restores
        // the outline, and the problem has to go with it.
        outline.Move(0, 1);
        QVERIFY(Table().Problems().isEmpty());
        // The magnet keeps a corner: without any it would be a rectangle of a stale box.
        for (int k = 0; k < 6; ++k)
            outline.Remove(0);
        // Six removals were tried on five points. The first four succeed and the rest do nothing,
        // which leaves one point and a part that still counts as a polygon.
        QCOMPARE(outline.rowCount(), 1);
        QCOMPARE(KindText(Table().At(0)), std::string("polygon magnet"));
        // Undoes the removals by looking at the result, not by a fixed number of steps: it stops
        // as soon as the outline has its five points again. The test on the index ends the loop if
        // the history runs out first.
        while (m_editor->UndoStack().index() > 0 && std::get<MagnetPart>(Table().At(0)).Outline.size() < 5)
            m_editor->UndoStack().undo();

        // The rectangle of its box and back; the direction stays.
        QVERIFY(Type(0, C::DirectionColumn, "-z"));
        // The corners are given up for their box: r from 0 to 12, z from 0 to 8. From here on the
        // four sides can be typed again, and the outline panel has nothing to show for this row.
        Button("MakeRectangle")->click();
        QCOMPARE(Cell(0, C::KindColumn), QStringLiteral("axial magnet"));
        QCOMPARE(Cell(0, C::DirectionColumn), QStringLiteral("\u2212z"));
        QVERIFY(Table().flags(Table().index(0, C::OuterRadius)) & Qt::ItemIsEditable);
        QVERIFY(!group->isVisible());
        // Going back does not bring the old corners back. The polygon starts from the four corners
        // of the present box, and the added point (8, 4) is gone.
        QVERIFY(Type(0, C::KindColumn, "polygon magnet"));
        QCOMPARE(std::get<MagnetPart>(Table().At(0)).Outline, RectangleOutline(0, 12, 0, 8));
        QCOMPARE(Cell(0, C::DirectionColumn), QStringLiteral("\u2212z"));
        // Made iron it keeps its outline, and a polygon magnet again the iron's.
        const Outline square = RectangleOutline(0, 12, 0, 8);
        QVERIFY(Type(0, C::KindColumn, "iron"));
        QCOMPARE(std::get<IronPart>(Table().At(0)).Outline, square);
        // The second magnet takes the same road from a rectangle at 30 degrees: its outline
        // becomes its own box, r 6 to 14 and z -5 to -2, and the angle is kept through the change
        // of kind.
        QVERIFY(Type(1, C::KindColumn, "polygon magnet"));
        QCOMPARE(std::get<MagnetPart>(Table().At(1)).Outline, RectangleOutline(6, 14, -5, -2));
        QCOMPARE(std::get<MagnetPart>(Table().At(1)).Angle, std::optional<double>(30));

        // QUndoStack keeps undone commands until a new one is pushed, so the count stays the same
        // through all the undos and redos. A different count at the end would mean that undoing or
        // redoing had itself recorded an edit.
        const int steps = m_editor->UndoStack().count();
        while (m_editor->UndoStack().canUndo())
            m_editor->UndoStack().undo();
        QVERIFY(m_editor->Document() == opened);
        while (m_editor->UndoStack().canRedo())
            m_editor->UndoStack().redo();
        QCOMPARE(m_editor->UndoStack().count(), steps);
        QVERIFY(m_editor->Save());
        // The outlines, the iron and the angle together have to survive the file, compared with
        // the design as it stands after the redos.
        QVERIFY(ReadDesignFile(Path("cone.toml").toStdString()) == m_editor->Document());
    }

    // The recoil permeability: the grade's in grey while none is given, one number or two (along
    // and across the magnetisation), each at least 1; a sphere's the same.
    void theRecoilPermeabilityCellTakesOneOrTwoValues()
    {
        Button("AddMagnet")->click();
        // The displayed 1.05 comes from the grade. The edit text is empty because the magnet
        // itself holds no value, and that keeps the inherited number from being stored merely by
        // opening the cell.
        QCOMPARE(Cell(0, C::MuRColumn), QStringLiteral("1.05"));
        QCOMPARE(Table().index(0, C::MuRColumn).data(Qt::EditRole).toString(), QString());
        QVERIFY(Table().index(0, C::MuRColumn).data(Qt::ForegroundRole).isValid());
        // The cases run in this order on one cell, and each starts from what the one before left.
        // The refused ones therefore find "1.04, 1.3" and must leave it, and the empty text at the
        // end removes it, which brings the grade's 1.05 back.
        const struct {
            const char* text;
            const char* shown;  // nullptr: refused, with a reason containing `reason`
            const char* reason;
        } cases[] = {
            {"1.1", "1.1", ""},
            {"1.05, 1.2", "1.05, 1.2", ""},
            {"[1.04 1.3]", "1.04, 1.3", ""},
            {"0.9", nullptr, "at least 1"},
            {"1.1, 0.5", nullptr, "at least 1"},
            {"1, 2, 3", nullptr, "expected a number, two (along and across the magnetisation) or nothing"},
            {"soft", nullptr, "found \"soft\""},
            {"", "1.05", ""},
        };
        for (const auto& c : cases) {
            const QString before = Cell(0, C::MuRColumn);
            // Asked before the text is typed, while the cell still has its old value. The check
            // and the edit must agree: no complaint when the text is taken, a refusal with a
            // reason when it is not.
            const auto check = Table().CheckText(Table().index(0, C::MuRColumn), QString::fromUtf8(c.text));
            QCOMPARE(Type(0, C::MuRColumn, QString::fromUtf8(c.text)), c.shown != nullptr);
            if (c.shown) {
                QVERIFY2(!check, c.text);
                QCOMPARE(Cell(0, C::MuRColumn), QString::fromUtf8(c.shown));
            } else {
                QVERIFY2(check && check->Refused && check->Reason.contains(QString::fromUtf8(c.reason)),
                         qPrintable(check ? check->Reason : QStringLiteral("no reason")));
                QCOMPARE(Cell(0, C::MuRColumn), before);
            }
        }
        // Leaves a pair on the first magnet, and a single number goes on the sphere below, so that
        // one saved file shows both ways of writing the value.
        QVERIFY(Type(0, C::MuRColumn, "1.05, 1.2"));
        Button("AddMagnet")->click();
        QVERIFY(Type(1, C::KindColumn, "sphere"));
        QVERIFY(Type(1, C::MuRColumn, "1.3"));
        // A sphere's value is a single optional number here.
        QCOMPARE(std::get<SpherePart>(Table().At(1)).MuR, std::optional<double>(1.3));
        m_platform->saveAnswer = Path("Recoil.toml");
        QVERIFY(m_editor->SaveAs());
        // The text of the file is checked as well as its meaning: a pair is written as an array
        // and a single value as a bare number. The line break in each expected text makes sure
        // nothing follows the value.
        const QByteArray text = ReadAll(Path("Recoil.toml"));
        QVERIFY2(text.contains("mu_r = [1.05, 1.2]\n") && text.contains("mu_r = 1.3\n"), text.constData());
        QVERIFY(ReadDesignFile(Path("Recoil.toml").toStdString()) == m_editor->Document());
        // The text a cell puts in its editor has to pass that cell's own check, or opening a cell
        // and leaving it unchanged would be refused. Read-only cells never open an editor, so they
        // are let off.
        for (int c = 0; c < C::ColumnCount; ++c)
            QVERIFY(!Table().CheckText(Table().index(0, c), Table().index(0, c).data(Qt::EditRole).toString()) ||
                    !(Table().flags(Table().index(0, c)) & Qt::ItemIsEditable));
    }

    void aBuiltTableSavesAndReadsBackAsTheSameCoils()
    {
        TypeExample();
        // Sets the answer to the coming file dialog. The .txt ending decides the format: this
        // design becomes a magnet data file without further question.
        m_platform->saveAnswer = Path("Built.txt");
        QVERIFY(m_editor->SaveAs());
        const QString saved = Path("Built.txt");
        QCOMPARE(m_editor->FilePath(), saved);
        QCOMPARE(m_editor->FileFormat(), MagnetEditor::Format::MagnetData);
        QVERIFY(!m_editor->IsModified());
        QVERIFY(m_platform->messages.isEmpty());

        // The reader every page uses gives the same coils and start points.
        const MagnetDocument back = ReadBack(saved);
        // Compares whole documents, coils and start points, so the single values checked below
        // mainly serve to show what went wrong when this fails.
        QVERIFY(back == m_editor->MagnetData());
        QCOMPARE(back.Coils.Coils.size(), std::size_t{2});
        const Coil& ring = back.Coils.Coils[1];
        QCOMPARE(ring.Zmin, -5.0);
        QCOMPARE(ring.Rmax, 10.0);
        QCOMPARE(ring.Nz, 40);
        QCOMPARE(ring.Nr, 1);
        // Compared with == and no tolerance: the number in the file has enough digits to read back
        // as the same double.
        QCOMPARE(ring.NI, NIOfRemanence(1.2, Direction::PlusZ));
        QCOMPARE(back.Coils.Coils[0].NI, -ring.NI);
        QVERIFY(back.LineData.has_value());
        QCOMPARE(back.LineData->R, (std::vector<double>{5.5, 6.5}));
        // A second reader takes the same file and must come to the same coils.
        QVERIFY(ReadMagnetFile(QFile::encodeName(saved).toStdString()).magnet == back.Coils);

        // Opened again, the rows show what was typed: the remanence and the material.
        MagnetEditor again(*m_platform);
        // A second editor with nothing in it shows that the rows come from the file and not from
        // what the first one remembers. It shares the platform but has its own tables and undo
        // history.
        QVERIFY(again.Open(saved));
        QCOMPARE(again.Magnets().Rows(), Table().Rows());
        QCOMPARE(again.Magnets().index(1, C::Remanence).data().toString(), QStringLiteral("1.2"));
    }

    void theExampleSavedUnchangedReadsBackTheSame()
    {
        const QString example = Path("MagData1.txt");
        QVERIFY(m_editor->Open(example));
        // Opening fills the tables, which must not count as an edit.
        QVERIFY(!m_editor->IsModified());
        QCOMPARE(Table().rowCount(), 2);
        QVERIFY(m_editor->LineDataOn());
        QCOMPARE(m_editor->Points().rowCount(), 5);
        // A hand-written NI matches no grade: Custom, with the remanence it stands for.
        QCOMPARE(Cell(1, C::MaterialColumn), QStringLiteral("Custom"));
        // Traced through the conversion: 9550 A/cm times 0.4 pi is 12000.88 gauss, or
        // 1.200088393671 T. The cell displays it rounded as 1.20009, while the edit text keeps the
        // digits, so that opening the cell does not shorten the value.
        QCOMPARE(Cell(1, C::NI), QStringLiteral("9550"));
        QCOMPARE(Cell(1, C::Remanence), QStringLiteral("1.20009"));
        QVERIFY(Table().index(1, C::Remanence).data(Qt::EditRole).toString().startsWith("1.200088393671"));
        QCOMPARE(Cell(0, C::DirectionColumn), QStringLiteral("\u2212z"));

        // Save As also makes Copy.txt the editor's current file, which is why the example is
        // opened again before the plain save below.
        m_platform->saveAnswer = Path("Copy.txt");
        QVERIFY(m_editor->SaveAs());
        QVERIFY(ReadBack(Path("Copy.txt")) == ReadBack(example));
        // Save over the file itself: the same text, a new file.
        QVERIFY(m_editor->Open(example));
        // Save writes even when nothing has changed. The two comparisons after it say different
        // things: the numbers equal those of the untouched example, and the bytes equal Copy.txt,
        // because the writer gives the same text for the same data.
        QVERIFY(m_editor->Save());
        QVERIFY(ReadBack(example) == ReadBack(QStringLiteral(MORVANT_EXAMPLES "/MagData1.txt")));
        QCOMPARE(ReadAll(example), ReadAll(Path("Copy.txt")));
    }

    void everyEditUndoesAndRedoesInOrder()
    {
        QVERIFY(m_editor->Open(Path("MagData1.txt")));
        QTableView* view = m_editor->MagnetView();
        std::vector<Design> states{m_editor->Document()};
        std::vector<std::vector<Part>> rows{Table().Rows()};
        // Runs one edit and records what came of it. The check makes sure the edit changed the
        // design or the rows; an edit without effect would make the later comparison with its
        // state prove nothing.
        auto step = [&](const std::function<void()>& edit) {
            edit();
            states.push_back(m_editor->Document());
            rows.push_back(Table().Rows());
            QVERIFY(!(states.back() == states[states.size() - 2]) || rows.back() != rows[rows.size() - 2]);
        };
        step([&] { QVERIFY(Type(0, C::OuterRadius, "2.5")); });
        step([&] { QVERIFY(Type(1, C::MaterialColumn, "N35EH")); });
        step([&] { QVERIFY(Type(1, C::DirectionColumn, "\u2212z")); });
        step([&] { QVERIFY(Type(1, C::Slices, "7")); });
        step([&] { Button("AddMagnet")->click(); });
        // Duplicate works on the selected row, so the selection is set first. It is part of the
        // same step but adds nothing to the undo history, as the count below shows.
        step([&] {
            view->setCurrentIndex(Table().index(0, 0));
            Button("DuplicateMagnet")->click();
        });
        step([&] { Button("MoveDown")->click(); });
        step([&] { Button("MoveUp")->click(); });
        step([&] { Button("DeleteMagnet")->click(); });
        step([&] { m_editor->SetLineDataOn(false); });
        step([&] { m_editor->SetLineDataOn(true); });
        step([&] { Button("AddPoint")->click(); });
        // The example has five start points, so the one just added is row 5.
        step([&] { QVERIFY(m_editor->Points().setData(m_editor->Points().index(5, 1), "-3")); });
        // One command for each edit: the 13 steps give 14 states, counting the one before the
        // first edit. An edit that pushed two commands would throw off the loops that follow.
        QCOMPARE(m_editor->UndoStack().count(), static_cast<int>(states.size()) - 1);
        QVERIFY(m_editor->IsModified());
        QVERIFY(Label("FileName")->text().contains("changed since saved"));

        // The test on i is made before it is lowered, so the body sees 12 down to 0: after the
        // first undo the design must be states[12], after the last states[0], the file as opened.
        for (std::size_t i = states.size() - 1; i-- > 0;) {
            Button("Undo")->click();
            QVERIFY2(m_editor->Document() == states[i], qPrintable(QString::number(i)));
            QVERIFY(Table().Rows() == rows[i]);
        }
        QVERIFY(!Button("Undo")->isEnabled());
        QVERIFY(!m_editor->IsModified());  // back where the file was
        QVERIFY(!Label("FileName")->text().contains("changed"));
        for (std::size_t i = 1; i < states.size(); ++i) {
            Button("Redo")->click();
            QVERIFY2(m_editor->Document() == states[i], qPrintable(QString::number(i)));
        }
        QVERIFY(!Button("Redo")->isEnabled());
        // The keys: Ctrl+Z undoes, Ctrl+Y redoes as Ctrl+Shift+Z does.
        m_editor->activateWindow();
        // Key clicks that trigger shortcuts need an active window, which a shown window is not
        // always. The focus is then put on the table, where a user would press them.
        QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        // Two undos from the last state lead to the third from the end. Each of the two redo keys
        // then goes one step forward, so both are tried and the test ends at the last state again.
        QVERIFY(m_editor->Document() == states[states.size() - 3]);
        QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(m_editor->Document() == states[states.size() - 2]);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(m_editor->Document() == states.back());
        // An edit that changes nothing is no step.
        const int count = m_editor->UndoStack().count();
        // Typing the text the cell already shows returns true, as the text is good, but pushes no
        // command. Such a step would be an undo with no visible effect.
        QVERIFY(Type(0, C::ZFrom, Cell(0, C::ZFrom)));
        QCOMPARE(m_editor->UndoStack().count(), count);
    }

    void anInvalidRowIsMarkedAndRefusesToSave_data()
    {
        // The table's columns are passed as plain integers and lists of them. The marked list
        // gives each cell that must turn red, which can be more than the one typed into.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("marked");
        QTest::addColumn<QString>("reason");
        // Each row changes one cell of the ring, r 5 to 10 and z -5 to 5. An inner radius of 12
        // passes the outer 10, and a top of -5 meets the bottom, so these two mark both cells of
        // the pair.
        QTest::newRow("negative radius") << int(C::InnerRadius) << "-1" << QList<int>{C::InnerRadius}
                                         << "a radius must not be negative";
        QTest::newRow("inner above outer") << int(C::InnerRadius) << "12" << QList<int>{C::InnerRadius, C::OuterRadius}
                                           << "the inner radius is above the outer radius";
        QTest::newRow("zero height") << int(C::ZTo) << "-5" << QList<int>{C::ZFrom, C::ZTo}
                                     << "the magnet has zero height";
        QTest::newRow("no slices") << int(C::Slices) << "0" << QList<int>{C::Slices} << "Nz must be at least 1";
    }

    void anInvalidRowIsMarkedAndRefusesToSave()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QList<int>, marked);
        QFETCH(QString, reason);
        const QString file = Path("MagData1.txt");
        // The file's bytes before any edit, to show that the refused saves did not write to it.
        const QByteArray before = ReadAll(file);
        QVERIFY(m_editor->Open(file));
        // The check as the cell is typed into, then the value kept and marked.
        const auto check = Table().CheckText(Table().index(1, column), text);
        // The check speaks up but does not refuse. That is the middle ground of this table: the
        // value stays in the cell and is marked, so that a user can pass through it on the way to
        // a valid row.
        QVERIFY(check.has_value());
        QVERIFY(!check->Refused);
        QVERIFY(check->Reason.contains(reason));
        QVERIFY(Type(1, column, text));
        // Goes through the whole row, so it also fails when a cell that has nothing to do with the
        // problem is marked.
        for (int c = 0; c < C::ColumnCount; ++c) {
            const QModelIndex at = Table().index(1, c);
            const bool isMarked = marked.contains(c);
            QCOMPARE(at.data(Qt::ToolTipRole).toString().contains(reason), isMarked);
            QCOMPARE(at.data(Qt::BackgroundRole).value<QBrush>().color() == QColor(255, 200, 200), isMarked);
        }
        // The list names the first cell of the marked ones, whichever was typed into. For the zero
        // height that is "z from", although the edit was made in "z to", so the order in the data
        // rows matters.
        const QString listed = "Row 2, " + MagnetTableModel::ColumnName(marked[0]) + ": " + reason;
        QVERIFY(Label("Problems")->text().contains(listed));

        // One message for one attempt. Save As is tried afterwards with another name, since going
        // to a new file must not get round the check, and neither file may be written or created.
        QVERIFY(!m_editor->Save());
        QCOMPARE(m_platform->messages.size(), 1);
        QVERIFY(m_platform->messages[0].text.startsWith("The magnets cannot be saved until these are fixed:\nRow 2, "));
        QCOMPARE(m_platform->messages[0].kind, MessageKind::Warning);
        m_platform->saveAnswer = Path("Other.txt");
        QVERIFY(!m_editor->SaveAs());
        QVERIFY(!QFile::exists(Path("Other.txt")));
        QCOMPARE(ReadAll(file), before);
        QVERIFY(m_editor->IsModified());

        // Fixed, it saves.
        Button("Undo")->click();
        QVERIFY(Label("Problems")->text().isEmpty());
        QVERIFY(Type(1, C::Remanence, "1.3"));
        // The refused Save As has not changed the current file: this save goes to MagData1.txt,
        // where the next line reads it.
        QVERIFY(m_editor->Save());
        QCOMPARE(ReadBack(file).Coils.Coils[1].NI, NIOfRemanence(1.3, Direction::PlusZ));
    }

    void textThatIsNoNumberIsRefusedWhereItIsTyped()
    {
        QVERIFY(m_editor->Open(Path("MagData1.txt")));
        QTableView* view = m_editor->MagnetView();
        view->setFocus();
        // These texts, unlike those of the invalid rows, leave nothing that could be kept in the
        // cell, or are refused outright as the negative Br is. The message names the row, the
        // column and, for text that is no number, the value the cell goes on holding.
        const struct {
            int column;
            const char* text;
            const char* message;
        } cases[] = {
            {C::ZTo, "1,5", "Row 1, z to: expected a number, found \"1,5\"; the cell keeps 5"},
            {C::Slices, "2.5", "Row 1, Nz: expected a whole number, found \"2.5\"; the cell keeps 40"},
            {C::Remanence, "-1", "Row 1, Br: Br must not be negative"},
        };
        for (const auto& c : cases) {
            m_platform->messages.clear();
            const QString text = QString::fromLatin1(c.text);
            view->setCurrentIndex(Table().index(0, c.column));
            // The first character goes to the table, which opens an editor and passes the key on
            // to it. The rest goes to that editor, found as the widget placed over the current
            // cell.
            QTest::keyClicks(view, text.left(1));  // typing starts editing the cell
            auto* edit = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
            QVERIFY(edit != nullptr);
            QTest::keyClicks(edit, text.mid(1));
            QCOMPARE(edit->text(), text);
            // The colour has to be there before Return is pressed, so that the user sees the
            // problem while the text can still be corrected.
            QCOMPARE(edit->palette().color(QPalette::Base), QColor(255, 200, 200));  // marked as it is typed
            QTest::keyClick(edit, Qt::Key_Return);  // the view commits on its next turn
            // The commit happens on a later turn of the event loop, so this keeps processing
            // events until the message comes or the time runs out. A plain comparison would look
            // too early.
            QTRY_COMPARE(m_platform->messages.size(), 1);
            QVERIFY2(m_platform->messages[0].text.startsWith(QString::fromLatin1(c.message)),
                     qPrintable(m_platform->messages[0].text));
        }
        QVERIFY(!m_editor->IsModified());
        // Refused text leaves no trace in the history, not even a step that changes nothing.
        QCOMPARE(m_editor->UndoStack().count(), 0);

        // A good number typed the same way is taken, as one step.
        view->setCurrentIndex(Table().index(0, C::ZTo));
        QTest::keyClicks(view, QStringLiteral("6"));
        auto* edit = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
        QVERIFY(edit != nullptr);
        // Good text keeps the style's ordinary background, the counterpart of the red above.
        QCOMPARE(edit->palette().color(QPalette::Base), edit->style()->standardPalette().color(QPalette::Base));
        QTest::keyClick(edit, Qt::Key_Return);
        // Waits for the commit in the same way, this time by looking at the part itself, whose top
        // goes from 5 to 6.
        QTRY_COMPARE(std::get<MagnetPart>(Table().At(0)).ZTop, 6.0);
        QCOMPARE(m_editor->UndoStack().count(), 1);
    }

    void unsavedEditsAreAskedAboutBeforeAnotherFileOpens_data()
    {
        // The answer travels as an int and is cast back in the test. The other two columns say
        // what has to follow from it: whether the new file is opened, and whether the old one was
        // written first.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("savedFirst");
        QTest::newRow("cancel") << int(UnsavedAnswer::Cancel) << false << false;
        QTest::newRow("discard") << int(UnsavedAnswer::Discard) << true << false;
        QTest::newRow("save") << int(UnsavedAnswer::Save) << true << true;
    }

    void unsavedEditsAreAskedAboutBeforeAnotherFileOpens()
    {
        QFETCH(int, answer);
        QFETCH(bool, opened);
        QFETCH(bool, savedFirst);
        QFile::copy(Path("MagData1.txt"), Path("Other.txt"));
        QFile other(Path("Other.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A file of one coil, unlike the example's two, so the number of rows tells which file is
        // in the table. The first line holds the number of coils, and each line after it one coil.
        other.write("1\n0 1 0 1 10 1 100\n");
        other.close();

        QVERIFY(m_editor->Open(Path("MagData1.txt")));
        // Nothing changed: no question.
        m_platform->openAnswer = Path("MagData1.txt");
        // Answers the dialog with the file already open. An unmodified table goes straight to the
        // file dialog without asking.
        m_editor->OnOpen();
        QVERIFY(m_platform->unsavedAsked.isEmpty());

        QVERIFY(Type(0, C::OuterRadius, "4"));
        m_platform->unsavedAnswer = static_cast<UnsavedAnswer>(answer);
        m_platform->openAnswer = Path("Other.txt");
        // The first OnOpen() has already filled this record. Emptied here, it shows whether the
        // file dialog came up again after the question.
        m_platform->openFolderAsked.clear();
        m_editor->OnOpen();
        QCOMPARE(m_platform->unsavedAsked.size(), 1);
        QVERIFY(m_platform->unsavedAsked[0].startsWith("MagData1.txt: the magnets have changes that are not saved."));
        QCOMPARE(!m_platform->openFolderAsked.isEmpty(), opened);  // the file dialog came only after the answer
        if (opened)
            QCOMPARE(m_platform->openFilterAsked,
                     QStringLiteral("Design files (*.toml);;Magnet data files (*.txt);;All files (*)"));
        // After Cancel the table, the path and the modified state are all as they were. In both
        // other cases the new file is in place and counts as unmodified.
        QCOMPARE(Table().rowCount(), opened ? 1 : 2);
        QCOMPARE(m_editor->FilePath(), opened ? Path("Other.txt") : Path("MagData1.txt"));
        QCOMPARE(m_editor->IsModified(), !opened);
        // Read from the disk, this separates Save from Discard: the cylinder's radius in the file
        // is the typed 4 after Save, and still 3 after Discard or Cancel.
        QCOMPARE(ReadBack(Path("MagData1.txt")).Coils.Coils[0].Rmax, savedFirst ? 4.0 : 3.0);

        // Save fails for a row with a problem: the other file is not opened.
        if (opened) {
            // Zero slices make the row unsaveable. The user's answer is Save, the save fails, and
            // MaybeSave() must then say no, as going on would lose the edits. OnOpen() has to obey
            // that and stay with Other.txt.
            QVERIFY(Type(0, C::Slices, "0"));
            m_platform->unsavedAnswer = UnsavedAnswer::Save;
            m_platform->openAnswer = Path("MagData1.txt");
            QVERIFY(!m_editor->MaybeSave());
            m_editor->OnOpen();
            QCOMPARE(m_editor->FilePath(), Path("Other.txt"));
        }
    }

    void aBrokenFileShowsTheReadersMessageAndKeepsTheTable()
    {
        QVERIFY(m_editor->Open(Path("MagData1.txt")));
        QVERIFY(Type(0, C::OuterRadius, "4"));
        // Taken after an edit, so the test can tell a table that was kept from one reloaded from
        // the old file.
        const Design before = m_editor->Document();
        QFile bad(Path("Bad.txt"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The bad value stands on the third line, in the second coil, at the place of Rmax. The
        // expected message names all three, with the path in front.
        bad.write("2\n0 1 0 1 10 1 100\n0 1 0 x 10 1 100\n");
        bad.close();
        QVERIFY(!m_editor->Open(Path("Bad.txt")));
        QCOMPARE(m_platform->messages.size(), 1);
        QCOMPARE(m_platform->messages[0].text, Path("Bad.txt") + ":3: coil 2, Rmax: expected a number, found \"x\"");
        // The design, the path, the modified state and the history are checked one by one. The new
        // file therefore has to be read completely before it replaces anything.
        QVERIFY(m_editor->Document() == before);
        QCOMPARE(m_editor->FilePath(), Path("MagData1.txt"));
        QVERIFY(m_editor->IsModified());
        QCOMPARE(m_editor->UndoStack().count(), 1);
    }

    void lengthUnitLabelsTheColumnsAndChangesNoNumber()
    {
        QVERIFY(m_editor->Open(Path("MagData1.txt")));
        // A magnet data file holds no unit, so choosing another one only changes how its numbers
        // are labelled. This copy is compared at the end to show that none was converted.
        const MagnetDocument before = m_editor->MagnetData();
        auto header = [&](int c) { return Table().headerData(c, Qt::Horizontal).toString(); };
        QCOMPARE(header(C::ZFrom), QStringLiteral("z from\n(cm)"));
        QCOMPARE(header(C::Remanence), QStringLiteral("Br\n(T)"));
        QCOMPARE(header(C::NI), QStringLiteral("NI\n(A/cm)"));
        const struct {
            LengthUnit unit;
            const char* label;
        } cases[] = {{LengthUnit::Millimetre, "mm"}, {LengthUnit::Metre, "m"}, {LengthUnit::Inch, "in"}};
        for (const auto& c : cases) {
            // After each change the headers follow, in the magnet table and in the list of start
            // points, while the outer radius goes on reading 10: 10 mm, then 10 m, then 10 in.
            m_editor->SetUnits({c.unit, FieldUnit::Tesla});
            QCOMPARE(header(C::OuterRadius), QStringLiteral("Outer radius\n(%1)").arg(c.label));
            QCOMPARE(m_editor->Points().headerData(1, Qt::Horizontal).toString(),
                     QStringLiteral("z (%1)").arg(c.label));
            QCOMPARE(Cell(1, C::OuterRadius), QStringLiteral("10"));
        }
        QVERIFY(m_editor->MagnetData() == before);
        QVERIFY(!m_editor->IsModified());
    }

    void thePagePreviewsTheMagnetsWithTheSelectedOneHighlighted()
    {
        QVERIFY(m_editor->Open(Path("MagData1.txt")));
        // The ring starts at r = 5, so this is the limit case: sharing an edge is no overlap, and
        // a radius of 6 is.
        QVERIFY(Type(0, C::OuterRadius, "5"));  // the cylinder fills the ring's hole: they touch
        QVERIFY(Label("Overlaps")->text().isEmpty());
        QVERIFY(Type(0, C::OuterRadius, "6"));
        QCOMPARE(Label("Overlaps")->text(),
                 QStringLiteral("Magnets overlap (allowed: their fields add): rows 1 and 2"));
        QVERIFY(m_editor->Save());  // a warning does not stop a save

        // The selected part is drawn in the highlight colour in place of its own. The ring is the
        // one magnet toward +z here, so selecting it takes that colour out of the picture
        // altogether.
        m_editor->MagnetView()->setCurrentIndex(Table().index(1, 0));
        auto* preview = m_editor->findChild<QWidget*>(QStringLiteral("Preview"));
        QVERIFY(preview != nullptr);
        QImage shot = m_editor->grab().toImage();
        const QString out = qEnvironmentVariable("MORVANT_EDITOR_SHOT");
        if (!out.isEmpty())
            shot.save(out);
        // Grabs the drawing alone and not the window, so that the same colours in other widgets
        // are not counted.
        const QImage picture = preview->grab().toImage();
        const auto rgb = [](Rgb c) { return qRgb(c.r, c.g, c.b); };
        // The cylinder toward -z in blue, the selected ring highlighted, nothing of +z red left.
        QVERIFY(CountColour(picture, rgb(kMinusZColour)) > 100);
        QVERIFY(CountColour(picture, rgb(kSelectedColour)) > 100);
        QCOMPARE(CountColour(picture, rgb(kPlusZColour)), 0);
        // With the cylinder selected the ring gets its own colour back, which proves that the zero
        // above came from the highlight and not from a ring that was never drawn.
        m_editor->MagnetView()->setCurrentIndex(Table().index(0, 0));
        QVERIFY(CountColour(preview->grab().toImage(), rgb(kPlusZColour)) > 100);
    }
    void aDesignFileOpensWithItsKindsAndSavesAsADesignFile()
    {
        QVERIFY(m_editor->Open(Path("PotMagnet.toml")));
        QCOMPARE(m_editor->FileFormat(), MagnetEditor::Format::Design);
        QCOMPARE(Label("FileName")->text(), QStringLiteral("PotMagnet.toml (design file, lengths in mm)"));
        // One file with three parts of two kinds: the disc is the magnet, the cup is iron given by
        // an outline, and the pole is iron with a constant permeability.
        QCOMPARE(Kinds(), QStringLiteral("axial magnet, iron, iron"));
        QCOMPARE(Table().headerData(C::OuterRadius, Qt::Horizontal).toString(), QStringLiteral("Outer radius\n(mm)"));
        // Iron given as an outline: its box shown, read-only; its kind, name and material editable.
        QCOMPARE(Cell(1, C::OuterRadius), QStringLiteral("15"));
        QCOMPARE(Cell(1, C::ZFrom), QStringLiteral("-3"));
        QCOMPARE(Cell(1, C::MaterialColumn), QStringLiteral("steel-1010"));
        QCOMPARE(Cell(2, C::MaterialColumn), QStringLiteral("\u03bcr 1000"));
        QVERIFY(Table().index(1, C::ZTo).data(Qt::ToolTipRole).toString().contains("outline of 6 points"));
        // Each column of the cup's row is compared both ways, so the test also fails when a cell
        // that should be editable is locked.
        for (int c = 0; c < C::ColumnCount; ++c)
            QCOMPARE(bool(Table().flags(Table().index(1, c)) & Qt::ItemIsEditable),
                     c == C::KindColumn || c == C::Name || c == C::MaterialColumn);
        QVERIFY(!Type(1, C::OuterRadius, "20"));
        QVERIFY(Type(2, C::Name, "pole plate"));
        // Gives the disc a temperature of its own; the optional in the part is empty until a value
        // is typed.
        QVERIFY(Type(0, C::Temperature, "60"));

        // Save keeps the format: the design reader reads back what the tables hold.
        QVERIFY(m_editor->Save());
        QVERIFY(ReadDesignFile(Path("PotMagnet.toml").toStdString()) == m_editor->Document());
        QCOMPARE(std::get<MagnetPart>(m_editor->Document().Parts[0]).Temperature, std::optional<double>(60));
        // The example's opening comment survives the save, in its place.
        QVERIFY(ReadAll(Path("PotMagnet.toml")).startsWith("# A pot magnet: an N42 disc in a low-carbon steel cup"));

        // A magnet data file cannot hold iron: Save As .txt and the export are refused, naming it.
        const QString refusal = "PotMagnet.toml: part 2 (\"cup\") is soft iron, which a magnet data file cannot hold";
        // Both calls ask for a file name and get this one. Each must refuse with the same reason,
        // so two messages are expected and no file.
        m_platform->saveAnswer = Path("Pot.txt");
        QVERIFY(!m_editor->SaveAs());
        QVERIFY(!m_editor->ExportMagnetData());
        QCOMPARE(m_platform->messages.size(), 2);
        for (const auto& m : m_platform->messages)
            QVERIFY2(m.text.contains(refusal), qPrintable(m.text));
        QVERIFY(!QFile::exists(Path("Pot.txt")));
        // A refused Save As must not move the editor to the new name or format, or the next plain
        // save would go to the wrong file.
        QCOMPARE(m_editor->FilePath(), Path("PotMagnet.toml"));
        QCOMPARE(m_editor->FileFormat(), MagnetEditor::Format::Design);

        // A new design saved under a name without a suffix is a design file.
        MagnetEditor fresh(*m_platform);
        // Uses an editor with no file behind it, so the missing suffix is filled in from the
        // format of a new design, and FilePath() has to report the completed name.
        fresh.OnAdd();
        m_platform->saveAnswer = Path("Fresh");
        QVERIFY(fresh.SaveAs());
        QCOMPARE(fresh.FilePath(), Path("Fresh.toml"));
        QVERIFY(ReadDesignFile(Path("Fresh.toml").toStdString()) == fresh.Document());
    }

    void theExampleDesignExportsAsTheExampleMagnetDataFile()
    {
        QVERIFY(m_editor->Open(Path("MagData1.toml")));
        QCOMPARE(Label("FileName")->text(), QStringLiteral("MagData1.toml (design file, lengths in cm)"));
        QCOMPARE(Cell(0, C::Name), QStringLiteral("cylinder"));
        m_platform->saveAnswer = Path("Exported");
        // Exporting writes a copy in the other format and adds the .txt ending to the name given.
        // The editor stays with its design file, which sets it apart from Save As below.
        QVERIFY(m_editor->ExportMagnetData());
        // Compared byte for byte: the two examples describe the same magnets, so the exported text
        // has to be the hand-kept data file exactly.
        QCOMPARE(ReadAll(Path("Exported.txt")), ReadAll(Path("MagData1.txt")));
        // The page's own file is still the design.
        QCOMPARE(m_editor->FilePath(), Path("MagData1.toml"));
        QVERIFY(Label("Status")->isVisible());
        QVERIFY(Label("Status")->text().startsWith("Exported Exported.txt (magnet data file, lengths in cm"));

        // Saved As a magnet data file from then on, Save keeps writing one.
        m_platform->saveAnswer = Path("Back.txt");
        // Save As does switch the current file and its format. The plain save after the edit is
        // what proves it, as the new radius turns up in Back.txt.
        QVERIFY(m_editor->SaveAs());
        QCOMPARE(m_editor->FileFormat(), MagnetEditor::Format::MagnetData);
        QVERIFY(Type(1, C::OuterRadius, "11"));
        QVERIFY(m_editor->Save());
        QCOMPARE(ReadBack(Path("Back.txt")).Coils.Coils[1].Rmax, 11.0);
        QVERIFY(Label("FileName")->text().startsWith("Back.txt (magnet data file, lengths in cm)"));
    }

    void overlapsAMagnetDataFileAllowsStopADesignFile()
    {
        QVERIFY(m_editor->Open(Path("MagData1.toml")));
        QVERIFY(Type(0, C::OuterRadius, "6"));  // the cylinder reaches into the ring
        // The same overlap is judged by the format of the current file: an error for a design
        // file, a remark for a magnet data file.
        QCOMPARE(Label("Overlaps")->text(), QStringLiteral("Parts overlap (a design file cannot hold this): rows 1 and 2"));
        const QByteArray before = ReadAll(Path("MagData1.toml"));
        // The overlap is found when the design is checked as a whole, so the message names both
        // parts. It is listed under the later of the two, row 2.
        QVERIFY(!m_editor->Save());
        QCOMPARE(m_platform->messages.size(), 1);
        QCOMPARE(m_platform->messages[0].text,
                 QStringLiteral("The magnets cannot be saved as a design file until this is fixed:\nRow 2: part 2 "
                                "(\"ring\") overlaps part 1 (\"cylinder\"): their cross-sections share an area"));
        QCOMPARE(ReadAll(Path("MagData1.toml")), before);
        // As a magnet data file it saves: the fields add.
        m_platform->saveAnswer = Path("Overlapping.txt");
        // Changing the format removes the obstacle. The geometry is the same, and the label below
        // must change its wording at once.
        QVERIFY(m_editor->SaveAs());
        QCOMPARE(Label("Overlaps")->text(), QStringLiteral("Magnets overlap (allowed: their fields add): rows 1 and 2"));
        QCOMPARE(ReadBack(Path("Overlapping.txt")).Coils.Coils[0].Rmax, 6.0);
    }

    void theKindOfARowChangesByItsColumns()
    {
        Button("AddMagnet")->click();
        const Part start = Table().At(0);
        // Each step works on the result of the one before. The sign survives the turn from radial
        // to axial, -r to -z, and typing a radial direction changes the kind by itself. A coil has
        // no direction, so a magnet made from one starts at +z even though the current was
        // negative.
        const struct {
            int column;
            const char* text;
            const char* kind;
            const char* direction;  // empty: the column does not apply
        } steps[] = {
            {C::KindColumn, "radial magnet", "radial magnet", "+r"},
            {C::DirectionColumn, "-r", "radial magnet", "\u2212r"},
            {C::KindColumn, "axial magnet", "axial magnet", "\u2212z"},
            {C::DirectionColumn, "+r", "radial magnet", "+r"},
            {C::KindColumn, "coil", "coil", ""},
            {C::Current, "-2.5", "coil", ""},
            {C::KindColumn, "axial magnet", "axial magnet", "+z"},
        };
        for (const auto& step : steps) {
            QVERIFY2(Type(0, step.column, QString::fromUtf8(step.text)), step.text);
            QCOMPARE(Cell(0, C::KindColumn), QString::fromUtf8(step.kind));
            QCOMPARE(Cell(0, C::DirectionColumn), QString::fromUtf8(step.direction));
            // The name and the section stay whatever the kind.
            QCOMPARE(Cell(0, C::OuterRadius), QStringLiteral("1"));
            // The cells fall into two groups that are never open together: those of a magnet, and
            // the turns and current of a coil. Each step checks both groups.
            const bool coil = Cell(0, C::KindColumn) == "coil";
            for (int c : {C::MaterialColumn, C::Remanence, C::DirectionColumn, C::Temperature, C::Slices})
                QCOMPARE(bool(Table().flags(Table().index(0, c)) & Qt::ItemIsEditable), !coil);
            for (int c : {C::Turns, C::Current})
                QCOMPARE(bool(Table().flags(Table().index(0, c)) & Qt::ItemIsEditable), coil);
        }
        // An unknown kind is refused and pushes no command, so the undo loop below can count on
        // one command for each step.
        const auto refused = Table().CheckText(Table().index(0, C::KindColumn), QStringLiteral("steel"));
        QVERIFY(refused && refused->Refused);
        // Back through every step, to where it began.
        for (std::size_t k = 0; k < std::size(steps); ++k)
            m_editor->UndoStack().undo();
        QVERIFY(Table().At(0) == start);

        // A coil's own check: turns above 0; flat and thin windings are fine.
        QVERIFY(Type(0, C::KindColumn, "coil"));
        // After these edits the outer radius is still 1, so an inner radius of 1 leaves a winding
        // with no thickness. The full list of problems is compared, so this holds the turns as the
        // one complaint.
        QVERIFY(Type(0, C::ZTo, "0"));
        QVERIFY(Type(0, C::InnerRadius, "1"));
        QVERIFY(Type(0, C::Turns, "0"));
        QCOMPARE(m_editor->Magnets().Problems(), QStringList{"Row 1, turns: the number of turns must be above 0"});
    }

    // A sphere's magnet cells edit its body as a magnet's: grade or Br, direction along z only,
    // temperature; its box keeps its centre and radius.
    void aSphereTakesItsMagnetCells()
    {
        Button("AddMagnet")->click();
        QVERIFY(Type(0, C::KindColumn, "sphere"));
        QCOMPARE(Cell(0, C::KindColumn), QStringLiteral("sphere"));
        for (int c : {C::MaterialColumn, C::Remanence, C::DirectionColumn, C::Temperature})
            QVERIFY(Table().flags(Table().index(0, c)) & Qt::ItemIsEditable);
        for (int c : {C::Slices, C::Turns, C::Current, C::NI})
            QVERIFY(!(Table().flags(Table().index(0, c)) & Qt::ItemIsEditable));
        // Taken before the magnet cells are edited, to show that none of them moves or resizes the
        // sphere.
        const SpherePart before = std::get<SpherePart>(Table().At(0));
        QVERIFY(Type(0, C::MaterialColumn, "N52"));
        QVERIFY(Type(0, C::DirectionColumn, "-z"));
        QVERIFY(!Type(0, C::DirectionColumn, "+r"));
        QVERIFY(Type(0, C::Temperature, "60"));
        // A copy of the part as it is now. It does not follow later edits, so it is fetched again
        // after Br is typed.
        auto s = std::get<SpherePart>(Table().At(0));
        QCOMPARE(s.Material, std::string("N52"));
        QCOMPARE(s.Magnetisation, Direction::MinusZ);
        QCOMPARE(s.Temperature, std::optional<double>(60));
        QCOMPARE(s.Z, before.Z);
        QCOMPARE(s.Radius, before.Radius);
        QVERIFY(Type(0, C::Remanence, "1.1"));
        s = std::get<SpherePart>(Table().At(0));
        // A sphere has either a grade or a Br of its own. Typing 1.1 empties the material and
        // fills the optional Br, as it does for a magnet.
        QVERIFY(s.Material.empty());
        QCOMPARE(s.Br, std::optional<double>(1.1));
        QCOMPARE(Cell(0, C::Remanence), QStringLiteral("1.1"));
    }

    void convertingTheUnitKeepsThePartsTheSameSize()
    {
        // One file with an axial magnet, a radial one, a coil and start points, so that a length
        // left out of the conversion shows up wherever it is. Values such as 7.3 have no exact
        // binary form and would show a careless factor.
        WriteText("Mixed.toml", "unit = \"cm\"\n"
                                "[[magnet]]\nr = [0, 3]\nz = [-5, 5]\nmaterial = \"N42\"\nmagnetisation = \"-z\"\n"
                                "[[magnet]]\nr = [5, 10]\nz = [-5, 5]\nbr = 1.2\nmagnetisation = \"+r\"\n"
                                "[[coil]]\nr = [12, 13.5]\nz = [-2, 2]\nturns = 200\ncurrent = 3\n"
                                "[lines]\nr = [5.5, 0.1]\nz = [0.1, 7.3]\n");
        QVERIFY(m_editor->Open(Path("Mixed.toml")));
        QCOMPARE(Kinds(), QStringLiteral("axial magnet, radial magnet, coil"));
        const Design cm = m_editor->Document();
        auto* action = m_editor->findChild<QAction*>(QStringLiteral("ConvertTo_cm"));
        // Converting to the unit the design already has would do nothing, so its menu entry is
        // disabled.
        QVERIFY(action && !action->isEnabled());  // the unit it has
        // Unlike choosing a unit in the Units menu, this rewrites the numbers: 13.5 cm becomes 135
        // mm. Turns and Br are no lengths and have to stay.
        m_editor->findChild<QAction*>(QStringLiteral("ConvertTo_mm"))->trigger();
        const Design mm = m_editor->Document();
        QCOMPARE(mm.Unit, LengthUnit::Millimetre);
        QCOMPARE(Label("DesignUnit")->text(), QStringLiteral("Lengths in mm"));
        QVERIFY(Label("FileName")->text().startsWith("Mixed.toml (design file, lengths in mm)"));
        // Ten times every length, exactly; the rest as it was.
        QCOMPARE(Cell(2, C::OuterRadius), QStringLiteral("135"));
        QCOMPARE(Cell(1, C::ZFrom), QStringLiteral("-50"));
        QCOMPARE((*mm.Lines)[1], (std::array<double, 2>{1, 73}));
        QCOMPARE(Cell(2, C::Turns), QStringLiteral("200"));
        QCOMPARE(Cell(1, C::Remanence), QStringLiteral("1.2"));

        // The same physical point has the same field: the magnets' field depends on shape
        // alone, the coil's on its size, which the unit gives.
        const FieldEvaluator before(cm, SolverKind::Exact), after(mm, SolverKind::Exact);
        for (const auto& [r, z] : {std::pair{2.0, 7.0}, std::pair{11.0, 0.5}, std::pair{20.0, -9.0}}) {
            const FieldSample a = before.At(r, z), b = after.At(10 * r, 10 * z);
            // The tolerance is a part of the whole field at the point and not of each component,
            // since one of them may be close to zero and would then fail on rounding alone.
            QVERIFY2(std::fabs(a.Br - b.Br) <= 1e-12 * a.Bmag && std::fabs(a.Bz - b.Bz) <= 1e-12 * a.Bmag,
                     qPrintable(QStringLiteral("%1 %2: %3 %4 against %5 %6").arg(r).arg(z).arg(a.Br).arg(a.Bz).arg(b.Br).arg(b.Bz)));
        }

        // One undoable step; through inches and back the lengths come within rounding.
        m_editor->UndoStack().undo();
        QVERIFY(m_editor->Document() == cm);
        m_editor->ConvertUnit(LengthUnit::Inch);
        // One inch is 2.54 cm, so the factor is 50/127: 13.5 cm becomes 675/127, about 5.315 in.
        // That is no exact double, so the way back is compared within 1e-14 and not for equality.
        QCOMPARE(Cell(2, C::OuterRadius), QString::fromStdString(RoundTripNumber(13.5 * 50 / 127)));
        m_editor->ConvertUnit(LengthUnit::Centimetre);
        QVERIFY(std::fabs(std::get<CoilPart>(m_editor->Document().Parts[2]).ROuter - 13.5) < 1e-14);
        // The conversion to mm was undone before the one to inches was pushed, and pushing drops
        // undone commands. Two remain: to inches and back to centimetres.
        QCOMPARE(m_editor->UndoStack().count(), 2);
        QVERIFY(m_editor->Save());
        QCOMPARE(ReadDesignFile(Path("Mixed.toml").toStdString()).Unit, LengthUnit::Centimetre);
    }

    void aTemperatureAboveTheGradesMaximumIsAWarningNotAnError()
    {
        Button("AddMagnet")->click();  // N42: at most 80 degrees C
        const auto at = Table().index(0, C::Temperature);
        QCOMPARE(Cell(0, C::Temperature), QStringLiteral("20"));  // the design's, in grey
        // The 20 on display is the design's temperature. The empty edit text says that the magnet
        // has none of its own, so it follows the design when that changes.
        QVERIFY(Table().index(0, C::Temperature).data(Qt::EditRole).toString().isEmpty());
        QVERIFY(Label("Warnings")->isHidden());

        auto* edit = m_editor->findChild<QLineEdit*>(QStringLiteral("DesignTemperature"));
        QVERIFY(edit != nullptr);
        // setText() does not emit editingFinished, which is the signal that makes the editor take
        // the value, so the test emits it by hand.
        edit->setText(QStringLiteral("100"));
        emit edit->editingFinished();
        QCOMPARE(m_editor->DesignTemperature(), 100.0);
        const QString warning = QStringLiteral("100 \u00b0C is above the maximum working temperature of N42 (80 \u00b0C)");
        // The same sentence appears in the cell, at the row's header and in the label. The cell's
        // yellow differs from the red of a problem, and Problems() stays empty, which is why the
        // save below goes through.
        QCOMPARE(at.data(Qt::ToolTipRole).toString(), warning);
        QCOMPARE(at.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 226, 150));
        QCOMPARE(Table().headerData(0, Qt::Vertical, Qt::ToolTipRole).toString(), warning);
        QVERIFY(Label("Warnings")->isVisible());
        QCOMPARE(Label("Warnings")->text(), "Warning: Row 1: " + warning);
        QVERIFY(m_editor->Magnets().Problems().isEmpty());
        // The grade's remanence follows the temperature: Br20 (1 + alpha (T - 20) / 100).
        QCOMPARE(NIOf(0), NIOfRemanence(1.305 * (1 + -0.12 * 80 / 100), Direction::PlusZ));

        // It saves, warning and all.
        m_platform->saveAnswer = Path("Hot.toml");
        QVERIFY(m_editor->SaveAs());
        QVERIFY(m_platform->messages.isEmpty());
        QCOMPARE(ReadDesignFile(Path("Hot.toml").toStdString()).Temperature, 100.0);

        // The row's own temperature overrides the design's.
        QVERIFY(Type(0, C::Temperature, "60"));
        // At 60 the magnet is below its 80 degrees, whatever the design says. Emptying the cell
        // hands it back to the design's 100, and the warning returns.
        QVERIFY(at.data(Qt::ToolTipRole).toString().isEmpty());
        QVERIFY(Label("Warnings")->isHidden());
        QVERIFY(Type(0, C::Temperature, ""));
        QCOMPARE(at.data(Qt::ToolTipRole).toString(), warning);

        // A temperature that is no number, or below absolute zero, is refused where it is typed.
        for (const char* bad : {"hot", "-300"}) {
            m_platform->messages.clear();
            edit->setText(QString::fromLatin1(bad));
            emit edit->editingFinished();
            QCOMPARE(m_platform->messages.size(), 1);
            QVERIFY(m_platform->messages[0].text.startsWith("Design temperature: expected a number"));
            QCOMPARE(edit->text(), QStringLiteral("100"));
        }
        // Undone, the design is back at 20 and the warning gone.
        while (m_editor->UndoStack().canUndo())
            m_editor->UndoStack().undo();
        QCOMPARE(m_editor->DesignTemperature(), 20.0);
        QCOMPARE(edit->text(), QStringLiteral("20"));
    }

    void theUnitsMenuSetsNewDesignsAndMagnetDataFilesButNotDesignFiles()
    {
        m_editor->SetUnits({LengthUnit::Millimetre, FieldUnit::Gauss});
        // An empty new design has no unit of its own yet and takes the one from the menu.
        QCOMPARE(m_editor->DesignUnit(), LengthUnit::Millimetre);
        QCOMPARE(Label("FileName")->text(), QStringLiteral("New design (lengths in mm)"));
        QVERIFY(m_editor->Open(Path("MagData1.txt")));
        QCOMPARE(Label("FileName")->text(), QStringLiteral("MagData1.txt (magnet data file, lengths in mm)"));
        m_editor->SetUnits({LengthUnit::Inch, FieldUnit::Gauss});
        QCOMPARE(Label("FileName")->text(), QStringLiteral("MagData1.txt (magnet data file, lengths in in)"));
        // Reading the same numbers in inches is a change of label; the file would not differ, so
        // the table does not count as modified.
        QVERIFY(!m_editor->IsModified());
        QVERIFY(m_editor->Open(Path("MagData1.toml")));
        // A design file states its unit, and neither opening it nor using the menu afterwards may
        // replace that.
        QCOMPARE(m_editor->DesignUnit(), LengthUnit::Centimetre);
        m_editor->SetUnits({LengthUnit::Metre, FieldUnit::Gauss});
        QCOMPARE(m_editor->DesignUnit(), LengthUnit::Centimetre);
        // Saved As a design file, a magnet data file gets the unit it was read in.
        m_editor->SetUnits({LengthUnit::Millimetre, FieldUnit::Gauss});
        // The menu's millimetres become part of the design when it is saved as one. The radius is
        // still 10, so the number is kept and the unit is now written down.
        QVERIFY(m_editor->Open(Path("MagData1.txt")));
        m_platform->saveAnswer = Path("AsDesign.toml");
        QVERIFY(m_editor->SaveAs());
        const Design saved = ReadDesignFile(Path("AsDesign.toml").toStdString());
        QCOMPARE(saved.Unit, LengthUnit::Millimetre);
        QCOMPARE(std::get<MagnetPart>(saved.Parts[1]).ROuter, 10.0);
        QCOMPARE(m_editor->FileFormat(), MagnetEditor::Format::Design);

        // A magnet data file converted to another unit says how the other pages read it.
        QVERIFY(m_editor->Open(Path("MagData1.txt")));
        m_editor->ConvertUnit(LengthUnit::Centimetre);
        // Converting does change the numbers, 10 mm to 1 cm. The file cannot record the new unit,
        // so the status line has to tell the user which one to choose elsewhere.
        QCOMPARE(Cell(1, C::OuterRadius), QStringLiteral("1"));
        QVERIFY(Label("Status")->isVisible());
        QCOMPARE(Label("Status")->text(), QStringLiteral("A magnet data file holds no unit: choose cm under Units for "
                                                         "the computing pages to read these lengths in cm"));
    }

    void ironIsAddedEditedPointByPointUndoneAndSavedExactly()
    {
        QVERIFY(m_editor->Open(Path("PotMagnet.toml")));
        const Design opened = m_editor->Document();
        Button("AddIron")->click();
        // A plate on top of the parts, as wide as they are: a rectangle whose sides are cells.
        QCOMPARE(Kinds(), QStringLiteral("axial magnet, iron, iron, iron"));
        // The new plate starts at z = 8, the top of the pole, and reaches to r = 15 like the cup,
        // so it touches the parts without sharing an area and is valid at once.
        QCOMPARE(Cell(3, C::ZFrom), QStringLiteral("8"));
        QCOMPARE(Cell(3, C::OuterRadius), QStringLiteral("15"));
        QCOMPARE(Cell(3, C::MaterialColumn), QStringLiteral("\u03bcr 1000"));
        QVERIFY(m_editor->Magnets().Problems().isEmpty());
        QVERIFY(m_editor->findChild<QGroupBox*>(QStringLiteral("IronPart"))->isVisible());
        QVERIFY(Type(3, C::OuterRadius, "20"));
        QVERIFY(Type(3, C::Name, "top"));

        // A point added halfway along the outer side and moved out: an outline, no longer a
        // rectangle, so its box is shown and not typed.
        IronPointModel& outline = m_editor->IronOutline();
        QCOMPARE(outline.rowCount(), 4);
        // Corner 1 is (20, 8) and the next is (20, 9), so the new point lands at (20, 8.5). Moving
        // it out to r = 22 turns the rectangle into an outline, and the box follows.
        outline.Insert(1);
        QCOMPARE(outline.index(2, 1).data().toString(), QStringLiteral("8.5"));
        QVERIFY(outline.setData(outline.index(2, 0), "22"));
        QCOMPARE(Cell(3, C::OuterRadius), QStringLiteral("22"));
        QVERIFY(!(Table().flags(Table().index(3, C::OuterRadius)) & Qt::ItemIsEditable));
        QVERIFY(Button("MakeRectangle")->isEnabled());
        // The two moves cancel each other, which leaves the outline as drawn but puts two more
        // steps into the history for the undo loop below.
        outline.Move(3, 2);
        outline.Move(2, 3);
        const Outline drawn{{0, 8}, {20, 8}, {22, 8.5}, {20, 9}, {0, 9}};
        QCOMPARE(std::get<IronPart>(Table().At(3)).Outline, drawn);
        // The drawing follows the points.
        auto* preview = static_cast<PreviewCanvas*>(m_editor->findChild<QWidget*>(QStringLiteral("Preview")));
        // Looks at what the drawing was given and not at its pixels; index 3 is the plate, in the
        // order of the rows.
        QCOMPARE(preview->Inputs().Magnets[3].Outline, drawn);

        // Its own B-H table, edited as a list.
        QVERIFY(Type(3, C::MaterialColumn, "B-H table"));
        IronPointModel& bh = m_editor->IronBH();
        QVERIFY(bh.Editable());
        const int points = bh.rowCount();
        // An index of -1 means no point is selected, and the new one goes to the end. Its row is
        // therefore the former number of points. Column 1 holds B, which has to increase along the
        // table, and 2.1 keeps it valid.
        bh.Insert(-1);
        QCOMPARE(bh.rowCount(), points + 1);
        QVERIFY(bh.setData(bh.index(points, 1), "2.1"));
        QVERIFY(m_editor->Magnets().Problems().isEmpty());
        // B-H Curve asks for the part's own table to be shown, naming the part.
        QSignalSpy curve(m_editor.get(), &MagnetEditor::bhCurveRequested);
        Button("ShowBHCurve")->click();
        QCOMPARE(curve.count(), 1);
        QCOMPARE(curve[0][0].toString(), QStringLiteral("Iron, row 4 \"top\""));
        QCOMPARE(curve[0][1].value<IronPart>().BH, std::get<IronPart>(Table().At(3)).BH);

        // Saved, the reader gives back the same design, to the last digit.
        QVERIFY(m_editor->Save());
        const Design saved = m_editor->Document();
        QVERIFY(ReadDesignFile(Path("PotMagnet.toml").toStdString()) == saved);

        // Every step undoes, and redoes, in order.
        const int steps = m_editor->UndoStack().count();
        while (m_editor->UndoStack().canUndo())
            m_editor->UndoStack().undo();
        QVERIFY(m_editor->Document() == opened);
        while (m_editor->UndoStack().canRedo())
            m_editor->UndoStack().redo();
        QVERIFY(m_editor->Document() == saved);
        QCOMPARE(m_editor->UndoStack().count(), steps);

        // Back to a rectangle, and a built-in curve in place of the table.
        m_editor->MagnetView()->setCurrentIndex(Table().index(3, C::Name));
        Button("MakeRectangle")->click();
        // The outline is replaced by its box, so the plate now reaches to r = 22 over its whole
        // height, the r of the point that was pulled out.
        QCOMPARE(std::get<IronPart>(Table().At(3)).Outline, RectangleOutline(0, 22, 8, 9));
        QVERIFY(Table().flags(Table().index(3, C::OuterRadius)) & Qt::ItemIsEditable);
        QVERIFY(Type(3, C::MaterialColumn, "steel-1010"));
        // A named curve replaces the part's own table. The list refuses edits and the points are
        // dropped from the part, so they cannot end up in the file beside the name.
        QVERIFY(!bh.Editable());
        QVERIFY(std::get<IronPart>(Table().At(3)).BH.empty());
    }

    // The outline's list does not move when a check's message comes or goes (the next click
    // lands on the point it aimed at); it shows several points with both columns in view; the
    // iron's material list is as wide as its longest name.
    // New: after the question about unsaved edits, an empty design in the Units menu's length
    // unit, saved as a design file.
    void newDesignIsEmptyInTheMenusUnit()
    {
        QVERIFY(m_editor->Open(Path("MagData1.txt")));
        QVERIFY(Type(0, C::OuterRadius, "4"));
        m_editor->SetUnits({LengthUnit::Millimetre, FieldUnit::Gauss});
        // Cancel has to leave the two rows alone. The same click with Discard then empties the
        // table, so the difference comes from the answer.
        m_platform->unsavedAnswer = UnsavedAnswer::Cancel;
        Button("NewDesign")->click();
        QCOMPARE(Table().rowCount(), 2);
        m_platform->unsavedAnswer = UnsavedAnswer::Discard;
        Button("NewDesign")->click();
        QCOMPARE(Table().rowCount(), 0);
        QVERIFY(m_editor->FilePath().isEmpty() && !m_editor->IsModified());
        QCOMPARE(m_editor->Document().Unit, LengthUnit::Millimetre);
        QCOMPARE(m_editor->FileFormat(), MagnetEditor::Format::Design);
        QCOMPARE(Label("FileName")->text(), QStringLiteral("New design (lengths in mm)"));
        Button("AddMagnet")->click();
        m_platform->saveAnswer = Path("New.toml");
        // The design has no file yet, so a plain Save asks for a name and takes the one prepared
        // above.
        QVERIFY(m_editor->Save());
        QCOMPARE(ReadDesignFile(Path("New.toml").toStdString()).Unit, LengthUnit::Millimetre);
    }

    void ironPointListStaysPutAndShowsItsPoints()
    {
        QVERIFY(m_editor->Open(Path("PotMagnet.toml")));
        m_editor->MagnetView()->setCurrentIndex(Table().index(1, C::Name));
        // Lets the panel appear and the layout settle, as positions are about to be compared.
        QApplication::processEvents();
        auto* view = m_editor->findChild<QTableView*>(QStringLiteral("OutlineTable"));
        QVERIFY(view && view->isVisible());
        // Measured against the editor and not the parent widget, so a shift of the whole panel
        // counts as well.
        const QPoint before = view->mapTo(m_editor.get(), QPoint(0, 0));
        QVERIFY(Type(0, C::OuterRadius, "40"));  // the disc now overlaps the cup: a message
        QApplication::processEvents();
        QVERIFY(!Label("Overlaps")->text().isEmpty() || !Label("Problems")->text().isEmpty());
        QCOMPARE(view->mapTo(m_editor.get(), QPoint(0, 0)), before);
        m_editor->UndoStack().undo();
        QApplication::processEvents();
        QCOMPARE(view->mapTo(m_editor.get(), QPoint(0, 0)), before);

        // Room for at least five points without scrolling. The width is measured with the text of
        // a long negative number in the view's own font, so it holds for whatever font the machine
        // has.
        QVERIFY2(view->viewport()->height() >= 5 * view->verticalHeader()->defaultSectionSize(),
                 qPrintable(QString::number(view->viewport()->height())));
        QVERIFY(!view->horizontalScrollBar()->isVisible());
        const int number = view->fontMetrics().horizontalAdvance(QStringLiteral("-0.0000000"));
        QVERIFY(view->columnWidth(0) >= number && view->columnWidth(1) >= number);

        const QModelIndex material = Table().index(1, C::MaterialColumn);
        m_editor->MagnetView()->setCurrentIndex(material);
        // Opens the cell's editor without a key press, which for this column is a combo box laid
        // over the cell.
        m_editor->MagnetView()->edit(material);
        auto* box = m_editor->MagnetView()->findChild<QComboBox*>(QStringLiteral("CellChoice"));
        QVERIFY(box);
        int widest = 0;
        for (int i = 0; i < box->count(); ++i)
            widest = std::max(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
        // Both the closed box and its opened list must be wider than the longest entry, since
        // either could cut off a name.
        QVERIFY2(box->width() > widest && box->view()->minimumWidth() > widest,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(box->width()).arg(box->view()->minimumWidth()).arg(widest)));
    }

    void aBadIronPartIsMarkedWithTheDesignsOwnMessage()
    {
        QVERIFY(m_editor->Open(Path("PotMagnet.toml")));
        m_editor->MagnetView()->setCurrentIndex(Table().index(2, C::Name));  // the pole: r 0 to 10, z 6 to 8
        IronPointModel& outline = m_editor->IronOutline();
        IronPointModel& bh = m_editor->IronBH();
        // Each case holds an edit, to be run later on the selected pole, and the complete list of
        // problems it must cause, joined by '|' when there are two. The pole's corners run (0, 6),
        // (10, 6), (10, 8), (0, 8), so swapping the second and third makes point 3 (10, 6) and
        // crosses two edges.
        const struct {
            const char* what;
            std::function<void()> edit;
            const char* problem;
        } cases[] = {
            {"two points", [&] { outline.Remove(0); outline.Remove(0); },
             "Row 3, outline: iron \"pole\": the outline has 2 points; it needs at least three"},
            {"crossing", [&] { outline.Move(1, 2); },
             "Row 3, outline: iron \"pole\": point 3 (10, 6): the edge from it crosses the edge from point 1; "
             "the outline must not cross itself"},
            {"r < 0", [&] { QVERIFY(outline.setData(outline.index(0, 0), "-1")); },
             "Row 3, outline: iron \"pole\": point 1 (-1, 6) lies at r < 0"},
            {"on the magnet", [&] { QVERIFY(Type(2, C::ZFrom, "5")); },
             "Row 3, outline: iron \"pole\" overlaps magnet \"disc\""},
            {"on the cup", [&] { QVERIFY(Type(2, C::OuterRadius, "13")); },
             "Row 2, outline: iron \"pole\" overlaps iron \"cup\"|Row 3, outline: iron \"pole\" overlaps iron \"cup\""},
            {"mu_r below 1", [&] { QVERIFY(Type(2, C::MaterialColumn, "0.5")); },
             "Row 3, material: iron \"pole\": mu_r must be a number >= 1"},
            {"B-H falling", [&] {
                 // The first edit gives the pole a table to work on. The second lowers the B of
                 // its second point to 0.4, which is not above the point before.
                 QVERIFY(Type(2, C::MaterialColumn, "B-H table"));
                 QVERIFY(bh.setData(bh.index(1, 1), "0.4"));
             },
             "Row 3, material: iron \"pole\": bh point 2 (300, 0.4): H and B must both increase from the point before"},
        };
        const QByteArray file = ReadAll(Path("PotMagnet.toml"));
        for (const auto& c : cases) {
            // The number of commands differs from case to case, two removals in one and a single
            // cell in another. Remembering the index lets setIndex() undo exactly what the case
            // did.
            const int before = m_editor->UndoStack().index();
            c.edit();
            // Compares the whole list, so a problem reported twice or on the wrong row fails too.
            // The overlap with the cup is expected on both rows.
            QCOMPARE(m_editor->Magnets().Problems().join(QLatin1Char('|')), QString::fromUtf8(c.problem));
            QVERIFY2(Label("Problems")->text().contains(QString::fromUtf8(c.problem).section(QLatin1Char('|'), 0, 0)), c.what);
            m_platform->messages.clear();
            QVERIFY2(!m_editor->Save(), c.what);
            QCOMPARE(m_platform->messages.size(), 1);
            // Compared after each refused save, so that no case can leave a partly written file
            // behind.
            QCOMPARE(ReadAll(Path("PotMagnet.toml")), file);
            m_editor->UndoStack().setIndex(before);
            QVERIFY(m_editor->Magnets().Problems().isEmpty());
        }
        // A rectangle keeps its sides in order: a top at or below its bottom is refused where typed.
        const auto flat = Table().CheckText(Table().index(2, C::ZTo), QStringLiteral("6"));
        // For sides typed as numbers the check is stricter than for points moved in the list: a
        // rectangle of no height is refused at the cell, while a bad outline is kept and marked.
        // With the top at 6, corners 2 and 3 both become (10, 6), which is what the reason says.
        QVERIFY(flat && flat->Refused);
        QCOMPARE(flat->Reason, QStringLiteral("iron \"pole\": point 2 (10, 6) repeats the next point"));
        const auto turned = Table().CheckText(Table().index(2, C::InnerRadius), QStringLiteral("12"));
        QVERIFY(turned && turned->Refused && turned->Reason.startsWith("the inner radius is above the outer radius"));
        QVERIFY(!Type(2, C::ZTo, "6"));
        const auto unknown = Table().CheckText(Table().index(2, C::MaterialColumn), QStringLiteral("butter"));
        // The reason lists names that would be accepted, so a wrong material also tells the user
        // what to type.
        QVERIFY(unknown && unknown->Refused && unknown->Reason.contains("steel-1010"));
    }

    void aDesignShownInAnotherUnitConvertsEveryLengthAndKeepsItsOwn()
    {
        // Lengths with decimals in centimetres, in each table that holds any: magnet, coil, iron
        // outline and start points.
        WriteText("Cm.toml", "unit = \"cm\"\n"
                             "[[magnet]]\nname = \"disc\"\nr = [0, 0.3]\nz = [0, 0.6]\nmaterial = \"N42\"\nmagnetisation = \"+z\"\n"
                             "[[coil]]\nr = [2, 2.5]\nz = [0, 1]\nturns = 10\ncurrent = 1\n"
                             "[[iron]]\nname = \"cup\"\noutline = [[0, -1], [1.5, -1], [1.5, 0.7], [1.2, 0.7], [1.2, -0.1], [0, -0.1]]\nmu_r = 500\n"
                             "[lines]\nr = [0.55]\nz = [1.2]\n");
        QVERIFY(m_editor->Open(Path("Cm.toml")));
        const Design before = ReadDesignFile(Path("Cm.toml").toStdString());
        m_editor->SetUnits({LengthUnit::Millimetre, FieldUnit::Tesla});
        // The design was opened from a file that states its unit, so the menu changes what is
        // shown and leaves the stored unit at centimetres.
        QCOMPARE(m_editor->DesignUnit(), LengthUnit::Centimetre);
        QCOMPARE(Label("DesignUnit")->text(), QStringLiteral("Lengths in cm, shown in mm"));
        QCOMPARE(Table().headerData(C::OuterRadius, Qt::Horizontal).toString(), QStringLiteral("Outer radius\n(mm)"));
        // Every length ten times, in every table and the drawing.
        QCOMPARE(Cell(0, C::OuterRadius), QStringLiteral("3"));
        QCOMPARE(Cell(0, C::ZTo), QStringLiteral("6"));
        QCOMPARE(Cell(1, C::OuterRadius), QStringLiteral("25"));
        QCOMPARE(Cell(2, C::ZTo), QStringLiteral("7"));
        QCOMPARE(m_editor->Points().index(0, 0).data().toString(), QStringLiteral("5.5"));
        m_editor->MagnetView()->setCurrentIndex(Table().index(2, C::Name));
        IronPointModel& outline = m_editor->IronOutline();
        QCOMPARE(outline.headerData(0, Qt::Horizontal).toString(), QStringLiteral("r (mm)"));
        // Point 5 of the cup has z = -0.1 cm, which must read -1 and not a long decimal left over
        // from the conversion.
        QCOMPARE(outline.index(4, 1).data().toString(), QStringLiteral("-1"));
        auto* preview = static_cast<PreviewCanvas*>(m_editor->findChild<QWidget*>(QStringLiteral("Preview")));
        QCOMPARE(preview->Inputs().LengthUnit, std::string("mm"));
        QCOMPARE(preview->Inputs().Magnets[1].Rmax, 25.0);

        // Saving now leaves the file's numbers as they were.
        QVERIFY2(m_editor->Save(), qPrintable(m_platform->messages.value(0).text));
        // The save goes through while millimetres are on display. The stored centimetres were
        // never rewritten, so they compare equal to the design as first read.
        QVERIFY(ReadDesignFile(Path("Cm.toml").toStdString()) == before);

        // Retyping what a cell shows changes nothing; a typed millimetre lands in centimetres,
        // divided by ten.
        const int steps = m_editor->UndoStack().count();
        // The cell shows 3 for a stored 0.3. Taking the same text again must neither push a step
        // nor replace the stored number by one that has been converted there and back.
        QVERIFY(Type(0, C::OuterRadius, "3"));
        QVERIFY(outline.setData(outline.index(4, 1), "-1"));
        QCOMPARE(m_editor->UndoStack().count(), steps);
        QVERIFY(Type(0, C::OuterRadius, "4.5"));
        QVERIFY(outline.setData(outline.index(2, 0), "17"));
        QVERIFY(m_editor->Points().setData(m_editor->Points().index(0, 1), "13"));
        QVERIFY(m_editor->Save());
        const Design saved = ReadDesignFile(Path("Cm.toml").toStdString());
        QCOMPARE(saved.Unit, LengthUnit::Centimetre);
        QCOMPARE(std::get<MagnetPart>(saved.Parts[0]).ROuter, 4.5 / 10);
        // Dividing gives the double nearest to 0.45, the same as the literal. Multiplying by 0.1,
        // which has no exact binary form, can miss the last digit: 3 * 0.1 is not 0.3. The typed
        // 17 and 13 have to come out as 1.7 and 1.3 in the same way.
        QCOMPARE(std::get<MagnetPart>(saved.Parts[0]).ROuter, 0.45);
        QCOMPARE(std::get<IronPart>(saved.Parts[2]).Outline[2], (std::array<double, 2>{1.7, 0.7}));
        QCOMPARE((*saved.Lines)[0], (std::array<double, 2>{0.55, 1.3}));
        // The coil was shown in millimetres but not edited, so its numbers must be untouched.
        QCOMPARE(std::get<CoilPart>(saved.Parts[1]), std::get<CoilPart>(before.Parts[1]));
    }

    void thePreviewDrawsEachKind()
    {
        WriteText("Kinds.toml", "unit = \"mm\"\n"
                                "[[magnet]]\nr = [0, 4]\nz = [0, 6]\nmaterial = \"N42\"\nmagnetisation = \"+z\"\n"
                                "[[magnet]]\nr = [6, 9]\nz = [0, 6]\nmaterial = \"N42\"\nmagnetisation = \"+r\"\n"
                                "[[coil]]\nr = [11, 14]\nz = [0, 6]\nturns = 100\ncurrent = 1\n"
                                "[[iron]]\nname = \"plate\"\nr = [0, 14]\nz = [-3, -1]\nmu_r = 1000\n");
        QVERIFY(m_editor->Open(Path("Kinds.toml")));
        // The plate is selected first, so in this picture the iron has the highlight colour; its
        // own colour is looked for at the end, after the selection has moved to the first magnet.
        m_editor->MagnetView()->setCurrentIndex(Table().index(3, C::Name));
        m_editor->resize(1200, 560);
        auto* preview = m_editor->findChild<QWidget*>(QStringLiteral("Preview"));
        const QImage picture = preview->grab().toImage();
        const QString out = qEnvironmentVariable("MORVANT_EDITOR_KINDS_SHOT");
        if (!out.isEmpty())
            m_editor->grab().save(out);
        const auto rgb = [](Rgb c) { return qRgb(c.r, c.g, c.b); };
        // The axial and the radial magnet point the positive way and share one colour, so the
        // limit is higher than for a single part. The hatching consists of thin lines and gets a
        // low one.
        QVERIFY(CountColour(picture, rgb(kPlusZColour)) > 200);      // both magnets toward +
        QVERIFY(CountColour(picture, rgb(kCoilFillColour)) > 100);   // the coil, between its hatching
        QVERIFY(CountColour(picture, rgb(kCoilHatchColour)) > 20);
        QVERIFY(CountColour(picture, rgb(kSelectedColour)) > 100);   // the selected iron
        m_editor->MagnetView()->setCurrentIndex(Table().index(0, C::Name));
        QVERIFY(CountColour(preview->grab().toImage(), rgb(kIronColour)) > 100);
    }
};

// Makes a main() with a QApplication, which the widgets need, and runs the slots. The class is
// declared in a .cpp file, so the moc output for its Q_OBJECT is included after it; without that
// the build would lack the class's meta-object.
QTEST_MAIN(EditorTest)
#include "EditorTest.moc"
