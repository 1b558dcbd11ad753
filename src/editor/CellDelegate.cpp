/*
 * Makes and commits the cell editors of a table. createEditor asks m_choices for a list and gives
 * a box when there is one, else a line whose text m_check judges at each keystroke; setEditorData
 * fills the editor and setModelData writes it back. The check runs again at the commit, so text it
 * refuses ends in the refused signal and the model keeps its value.
 */
#include "editor/CellDelegate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

QColor ProblemColour() { return QColor(255, 200, 200); }

CellDelegate::CellDelegate(Check check, Choices choices, QObject* parent)
    : QStyledItemDelegate(parent), m_check(std::move(check)), m_choices(std::move(choices))
{
}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Qt declares this method const, while emitting a signal is not; the cast lets the handlers
    // below signal from this delegate.
    auto* self = const_cast<CellDelegate*>(this);
    const QStringList choices = m_choices ? m_choices(index) : QStringList();
    if (!choices.isEmpty()) {
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("CellChoice"));
        box->addItems(choices);
        box->setEditable(index.data(kOpenChoiceRole).toBool());
        // The list opens as wide as its longest name, whatever the column's width.
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 24);
        // A choice is made when it is picked: commit at once, as a click elsewhere would.
        // A box one may type into commits as a line does (Return, or leaving it).
        if (!box->isEditable())
            connect(box, &QComboBox::activated, self, [self, box] {
                // Commit comes before close, since closing lets the view discard the box and the
                // picked name with it.
                emit self->commitData(box);
                emit self->closeEditor(box);
            });
        return box;
    }
    auto* edit = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
    if (edit == nullptr)
        return QStyledItemDelegate::createEditor(parent, option, index);
    edit->setObjectName(QStringLiteral("CellEdit"));
    // The handler outlives this call, so it holds a persistent index, which follows the cell when
    // rows are inserted or removed.
    const QPersistentModelIndex at(index);
    connect(edit, &QLineEdit::textEdited, self, [self, edit, at](const QString& text) {
        const std::optional<CellCheck> check = self->m_check ? self->m_check(at, text) : std::nullopt;
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Base, check ? ProblemColour() : edit->style()->standardPalette().color(QPalette::Base));
        edit->setPalette(pal);
        edit->setToolTip(check ? check->Reason : QString());
        emit self->typing(check ? check->Reason : QString());
    });
    return edit;
}

void CellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        QRect r = editor->geometry();
        r.setWidth(std::max(r.width(), box->sizeHint().width()));
        editor->setGeometry(r);
    }
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        const QString shown = index.data(Qt::EditRole).toString();
        const int i = box->findText(shown);
        // A value the list lacks goes into an open box as text; a closed box falls back to its
        // first entry.
        if (i < 0 && box->isEditable())
            box->setEditText(shown);
        else
            box->setCurrentIndex(i >= 0 ? i : 0);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* self = const_cast<CellDelegate*>(this);
    auto* box = qobject_cast<QComboBox*>(editor);
    if (box && !box->isEditable()) {
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (edit == nullptr && box == nullptr) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QString text = box ? box->currentText() : edit->text();
    // Unchanged text ends here, so leaving a cell as it was makes no edit and no undo step.
    if (text == index.data(Qt::EditRole).toString())
        return;
    const std::optional<CellCheck> check = m_check ? m_check(index, text) : std::nullopt;
    // A check without Refused is only a remark: the text still goes on to the model.
    if (check && check->Refused) {
        emit self->refused(index, check->Reason);
        return;
    }
    model->setData(index, text, Qt::EditRole);
}
