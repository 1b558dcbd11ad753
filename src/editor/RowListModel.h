#pragma once
// A table model over a list of plain rows whose every change goes through the undo stack: an
// edit pushes a command, and the command's redo and undo apply the change with the model's
// insert, remove, move and change signals, so views keep their selection on the rows it follows.

#include <QAbstractTableModel>
#include <QUndoCommand>
#include <QUndoStack>

#include <functional>
#include <utility>
#include <vector>

// An undoable step made of two functions.
class FunctionCommand : public QUndoCommand {
public:
    FunctionCommand(const QString& text, std::function<void()> redo, std::function<void()> undo)
        : QUndoCommand(text), m_redo(std::move(redo)), m_undo(std::move(undo))
    {
    }
    void redo() override { m_redo(); }
    void undo() override { m_undo(); }

private:
    std::function<void()> m_redo, m_undo;
};

template <class Row>
class RowListModel : public QAbstractTableModel {
public:
    explicit RowListModel(QUndoStack& undo, QObject* parent = nullptr) : QAbstractTableModel(parent), m_undo(undo) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }

    const std::vector<Row>& Rows() const { return m_rows; }
    const Row& At(int i) const { return m_rows[static_cast<std::size_t>(i)]; }

    // Undoable edits. An edit that changes nothing pushes nothing.
    void PushSet(int i, Row row, const QString& text)
    {
        Row before = At(i);
        if (before == row)
            return;
        m_undo.push(new FunctionCommand(
            text, [this, i, row] { ApplySet(i, row); }, [this, i, before] { ApplySet(i, before); }));
    }
    void PushInsert(int i, Row row, const QString& text)
    {
        m_undo.push(new FunctionCommand(
            text, [this, i, row] { ApplyInsert(i, row); }, [this, i] { ApplyRemove(i); }));
    }
    void PushRemove(int i, const QString& text)
    {
        Row before = At(i);
        m_undo.push(new FunctionCommand(
            text, [this, i] { ApplyRemove(i); }, [this, i, before] { ApplyInsert(i, before); }));
    }
    void PushMove(int from, int to, const QString& text)
    {
        m_undo.push(new FunctionCommand(
            text, [this, from, to] { ApplyMove(from, to); }, [this, from, to] { ApplyMove(to, from); }));
    }

    // Every row replaced, outside the undo history (a file opened).
    void Reset(std::vector<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

protected:
    QUndoStack& Undo() { return m_undo; }

private:
    void ApplySet(int i, const Row& row)
    {
        m_rows[static_cast<std::size_t>(i)] = row;
        emit dataChanged(index(i, 0), index(i, columnCount() - 1));
    }
    void ApplyInsert(int i, const Row& row)
    {
        beginInsertRows(QModelIndex(), i, i);
        m_rows.insert(m_rows.begin() + i, row);
        endInsertRows();
    }
    void ApplyRemove(int i)
    {
        beginRemoveRows(QModelIndex(), i, i);
        m_rows.erase(m_rows.begin() + i);
        endRemoveRows();
    }
    // Row `from` ends up at index `to`.
    void ApplyMove(int from, int to)
    {
        if (from == to)
            return;
        // Qt's destination is the index before which the row goes, counted before the move.
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
        Row row = std::move(m_rows[static_cast<std::size_t>(from)]);
        m_rows.erase(m_rows.begin() + from);
        m_rows.insert(m_rows.begin() + to, std::move(row));
        endMoveRows();
    }

    QUndoStack& m_undo;
    std::vector<Row> m_rows;
};
