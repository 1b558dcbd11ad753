#pragma once
// The cell editors of the editor's tables: a line for a number, checked as the user types (the
// line turns red and names the reason), and a choice box where the cell holds one of a list.
// Text a cell refuses is not committed; the delegate says why instead.

#include "editor/CellCheck.h"

#include <QStyledItemDelegate>

#include <functional>
#include <optional>

// A cell whose data in this role is true gets a choice box the user may also type into.
inline constexpr int kOpenChoiceRole = Qt::UserRole + 1;

class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Check = std::function<std::optional<CellCheck>(const QModelIndex& index, const QString& text)>;
    using Choices = std::function<QStringList(const QModelIndex& index)>;  // empty: a line for a number

    CellDelegate(Check check, Choices choices, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // A choice box is as wide as its longest name, past a narrow cell.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    // As the user types: the reason the text would be refused or marked; empty when it is fine.
    void typing(const QString& reason);
    // Text not committed, and why.
    void refused(const QModelIndex& index, const QString& reason);

private:
    Check m_check;
    Choices m_choices;
};

// The colour of a cell or a line whose value has a problem.
QColor ProblemColour();
