#pragma once
// What every page of the sheet shares: its title, the exchange of its fields with its controls
// (all at once, in a fixed order, in both directions), and its picture: a DisplayList painted in
// client coordinates of the whole page, kept until the next Run or plot replaces it, and saved
// as PNG or SVG from the context menu of the drawing area.

#include "drawing/DisplayList.h"
#include "render/PaintDisplayList.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Platform;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
struct RunState;

class CPropertyPage : public QWidget {
    Q_OBJECT
public:
    CPropertyPage(const QString& title, RunState& state, Platform& platform, QWidget* parent = nullptr);
    ~CPropertyPage() override;

    const QString& Title() const { return m_title; }

    // Loads every field from its control (true) or shows every field in its control (false).
    // Loading checks all number boxes first: on text that is not a number it names the box and
    // the text in a message, puts the focus on that box, changes no field and returns false.
    bool UpdateData(bool load = true);

    // The picture the page shows now (the one being drawn while a run goes on).
    const DisplayList& Picture() const { return *m_showing; }

    // Where the controls end, from the left edge of the page; pictures must stay right of it.
    int ControlsRight() const;
    // The smallest page size, at least `height` pixels high, at which the controls and every
    // frame and label of this page's pictures fit, clear of each other.
    QSize FitSize(int height) const;

    // Offers the picture for saving as PNG or SVG (the context menu's action).
    void SavePicture(const QString& format);

protected:
    RunState& State() { return m_state; }
    Platform& Plat() { return m_platform; }

    // Exchange table, in exchange order. `label` names the box in messages.
    void DdxText(QLineEdit* edit, std::string& field);
    void DdxText(QPlainTextEdit* edit, std::string& field);
    void DdxDouble(QLineEdit* edit, double& field, const QString& label);
    void DdxInt(QLineEdit* edit, int& field, const QString& label);
    void DdxRadio(QButtonGroup* group, int& field);
    void DdxCheck(QCheckBox* box, int& field);
    void DdxChoice(QComboBox* box, int& field);

    // Shows `picture` from now on and keeps it.
    void SetPicture(std::unique_ptr<DisplayList> picture);
    // Shows a picture that is still being drawn (owned elsewhere), or, with null, the kept one.
    void ShowDrawing(const DisplayList* drawing);
    ClientSize PageSize() const { return {width(), height()}; }

    // How long the last full replay of the picture took, in milliseconds: a run repaints its
    // growing picture no more often than a few times this.
    qint64 ReplayMilliseconds() const { return m_replayMs; }

    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // Whether every frame and label of the page's pictures, laid out for a page of `size`, lies
    // inside the page and right of the controls.
    virtual bool FramesFit(QSize size) const = 0;
    // The room a one-letter frame label takes, and the margin kept around the pictures.
    QSize LabelSize() const;
    static constexpr int kMargin = 6;

private:
    struct Exchange {
        QWidget* control = nullptr;
        QString label;
        std::function<std::optional<QString>()> check;  // an error text when the box is not valid
        std::function<void()> load;
        std::function<void()> show;
    };

    QString m_title;
    RunState& m_state;
    Platform& m_platform;
    std::vector<Exchange> m_exchange;
    std::unique_ptr<DisplayList> m_picture;
    const DisplayList* m_showing = nullptr;

    // The picture replayed once into an image, so that an expose, a page switch or a window
    // moving over it costs a copy, not a replay. Rebuilt when the picture, its version or the
    // page's size changes.
    QImage m_cache;
    std::uint64_t m_showingSerial = 0;  // changes whenever another picture is shown
    std::uint64_t m_cacheSerial = ~std::uint64_t(0);
    std::uint64_t m_cacheVersion = 0;
    std::size_t m_cacheCount = 0;  // the operations painted into the cache
    ReplayState m_cacheState;      // where their replay stands
    qint64 m_replayMs = 0;
};

// How the boxes show numbers: %.15g, so a value typed in survives the round trip.
QString FormatNumber(double value);
