#pragma once
// The editor's cross-section of the magnets, drawn by the drawing layer at the widget's size and
// replayed with the painter; it only shows what it was given.

#include "drawing/MagnetPreview.h"

#include <QWidget>

class PreviewCanvas : public QWidget {
public:
    explicit PreviewCanvas(QWidget* parent = nullptr);

    void SetInputs(PreviewInputs inputs);
    const PreviewInputs& Inputs() const { return m_inputs; }

    QSize sizeHint() const override { return {240, 300}; }
    QSize minimumSizeHint() const override { return {120, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PreviewInputs m_inputs;
};
